/*
 * Builds one grid of axis rows and shares it among the dialogs for going to a position, setting
 * the position and setting the backlash. The base class creates four rows, binds those of the
 * present axes to values and hides the rest. Derived classes add their buttons and, where needed,
 * a feed row, which they register before calling the base OnInitDialog. Each RunModal fills values
 * before exec() and acts on them after it. Positions are shown less positionShift, and Goto adds
 * the shift back to get its target.
 */
#include "control/panels/setup_dialogs/dlg_set_value.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/geometry.h"
#include "control/panels/dialogs/atc_confirm.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/dialog_core.h"
#include "control/panels/fields/display_settings.h"
#include "control/panels/setup_dialogs/goto_position.h"
#include "control/panels/setup_dialogs/setup_strings.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "control/panels/setup_dialogs/setup_values.h"
#include "control/services/common/message_box.h"
#include "control/services/common/string_table.h"
#include "ui/messages/message_ids.h"
#include "ui/controls/control_id.h"
#include "ui/text/qt_strings.h"

namespace {

// Control ids by axis index. The edits need no such table, since theirs run on from kFirstField.
constexpr int kValueLabelIds[4] = {1025, 1027, 1028, 1029};
constexpr int kValueUnitIds[4] = {1026, 1003, 1004, 1005};
constexpr const char* kValueLabelTexts[4] = {".0l", ".1l", ".2l", ".3l"};
constexpr const char* kValueUnitTexts[4] = {".0u", ".1u", ".2u", ".3d"};
constexpr int kFeedLabel = 1030, kFeedUnit = 1006;

// The feed row under the axis rows (Goto, Backlash).
void add_feed_row(QWidget* dialog, QGridLayout* rows, int fieldId) {
    // Rows 0 to 3 belong to the axes, so the feed stays below them even when some are hidden.
    const int row = 4;
    rows->addWidget(setup_ui::label(dialog, "&Feed:", kFeedLabel), row, 0);
    rows->addWidget(setup_ui::edit(dialog, fieldId), row, 1);
    rows->addWidget(setup_ui::label(dialog, ".0f", kFeedUnit), row, 2);
}

}  // namespace

// All four rows are made here, whatever the machine has; OnInitDialog hides those without an axis.
// Derived constructors run later and may add to rows_ and buttons_.
CDlgSetValue::CDlgSetValue(int templateId, QWidget* parent, ControlContext* context)
    : CDlgBase(templateId, parent, context) {
    rows_ = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        rows_->addWidget(setup_ui::label(this, kValueLabelTexts[i], kValueLabelIds[i]), i, 0);
        rows_->addWidget(setup_ui::edit(this, kFirstField + i), i, 1);
        rows_->addWidget(setup_ui::label(this, kValueUnitTexts[i], kValueUnitIds[i]), i, 2);
    }
    buttons_ = new QHBoxLayout;
    buttons_->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows_);
    layout->addLayout(buttons_);
}

// The limit of 4 matches the rows and the id tables. Without a context the count is 0, and no axis
// row is bound or shown.
int CDlgSetValue::AxisCount() const { return Context() ? std::min<int>(ctl_live_status(Context()).axisCount, 4) : 0; }

void CDlgSetValue::OnInitDialog() {
    // Only present axes are registered. DoDataExchange loops over the same count, so the two must
    // stay in step.
    for (int i = 0; i < AxisCount(); ++i) AddField(kFirstField + i, i == 3 ? 3 : 9, values[i]);
    if (!caption.empty()) setWindowTitle(ui::qt_text(caption));
    const int labels[] = {1026, 1003, 1004, 1005, 1025, 1027, 1028, 1029};
    SetAxisLabels(labels, feedUnits != 0);
    // Rows of absent axes go; the grid closes up, so the dialog is shorter.
    for (int i = AxisCount(); i < 4; ++i) {
        setup_ui::show_control(this, kValueLabelIds[i], false);
        setup_ui::show_control(this, kFirstField + i, false);
        setup_ui::show_control(this, kValueUnitIds[i], false);
    }
    CDlgBase::OnInitDialog();
    if (auto* first = ui::find_control_as<QLineEdit>(this, kFirstField)) {
        first->setFocus();
        first->selectAll();
    }
    // Comes after the absent rows are hidden, so that the window shrinks to what is left.
    adjustSize();
}

void CDlgSetValue::DoDataExchange(DataExchange& dx) {
    for (int i = 0; i < AxisCount(); ++i) DDX_Field(dx, kFirstField + i, values[i]);
}

std::vector<int> CDlgSetValue::AxisLabelIds() const {
    // With fewer than four axes the list is empty, and the derived dialogs offer just their own
    // controls for translation.
    if (AxisCount() < 4) return {};
    return {1025, 1027, 1028, 1029};
}

// ---- Goto ------------------------------------------------------------------

CDlgGoto::CDlgGoto(QWidget* parent, ControlContext* context) : CDlgSetValue(kTemplateId, parent, context) {
    setWindowTitle("Goto Position");
    add_feed_row(this, rows_, kFeedField);
    auto* go = setup_ui::button(this, "&GO", IDOK_CONTROL);
    go->setDefault(true);
    buttons_->addWidget(go);
    buttons_->addWidget(setup_ui::button(this, "Go &Rapid", kRapidButton));
    buttons_->addWidget(setup_ui::button(this, "Cancel", IDCANCEL_CONTROL));
}

// The feed field and its labels are registered before the base version runs, because that one goes
// on to the common dialog initialisation.
void CDlgGoto::OnInitDialog() {
    const int feedLabels[] = {kFeedUnit, kFeedLabel};
    SetAxisLabels(feedLabels, true);
    AddField(kFeedField, SF_LENGTH, feed);
    CDlgSetValue::OnInitDialog();
}

void CDlgGoto::DoDataExchange(DataExchange& dx) {
    CDlgSetValue::DoDataExchange(dx);
    DDX_Field(dx, kFeedField, feed);
    // Tested only when the field is read, so a remembered feed outside the range can still be
    // shown. The limits themselves are accepted; anything beyond them shows the range and fails
    // the exchange at the feed field.
    if (dx.saving && (feed < kMinFeed || feed > kMaxFeed)) {
        shell::show_message(range_message(kMinFeed, kMaxFeed), shell::MB_OK | shell::MB_ICONWARNING);
        dx.Fail(ui::find_control(this, kFeedField));
    }
}

bool CDlgGoto::OnControlCommand(int id, unsigned notification) {
    if (notification == ui::BN_CLICKED && (id == kRapidButton || id == IDOK_CONTROL)) {
        // Both buttons leave through the same accept(); rapid tells RunModal which one was pressed
        // and is therefore set first.
        rapid = id == kRapidButton ? 1 : 0;
        accept();
        return true;
    }
    return CDlgSetValue::OnControlCommand(id, notification);
}

std::vector<int> CDlgGoto::TranslatedControls() const {
    std::vector<int> ids = AxisLabelIds();
    for (int id : {kFeedLabel, kRapidButton, IDOK_CONTROL, IDCANCEL_CONTROL}) ids.push_back(id);
    return ids;
}

int CDlgGoto::RunModal(ControlContext* ctx, const double* position) {
    // A caller's position is taken as the starting value; without one the axes are refreshed and
    // read.
    if (position == nullptr) ctl_update_positions(ctx);
    // An axis at 5 with a shift of 2 shows 3. If 4 is entered, the target below is 4 + 2 = 6.
    for (int i = 0; i < AxisCount(); ++i)
        values[i] = (position ? position[i] : ctl_status(ctx).axes[i].position) - ctl_status(ctx).positionShift[i];
    feed = goto_feed_setting(ctl_live_status(ctx).linearFeed);
    if (exec() != QDialog::Accepted) return 0;
    // The feed is remembered once OK is given, whatever the move then returns; Cancel leaves the
    // old setting.
    write_goto_feed_setting(feed);
    // Absent axes keep a target of 0.
    double target[4] = {};
    for (int i = 0; i < AxisCount(); ++i) target[i] = values[i] + ctl_status(ctx).positionShift[i];
    return goto_position(ctx, target, feed, rapid != 0);
}

// ---- Set Position ------------------------------------------------------------

CDlgSetPosition::CDlgSetPosition(QWidget* parent, ControlContext* context)
    : CDlgSetValue(kTemplateId, parent, context) {
    setWindowTitle("Set Position");
    setup_ui::ok_cancel(this, buttons_, false);
}

std::vector<int> CDlgSetPosition::TranslatedControls() const {
    std::vector<int> ids = AxisLabelIds();
    ids.push_back(IDOK_CONTROL);
    ids.push_back(IDCANCEL_CONTROL);
    return ids;
}

// The axes are marked changed and published only when the control took the new position, so a
// refusal leaves the display alone.
bool apply_position(ControlContext* ctx, const double values[4]) {
    if (ctl_set_position(ctx, values) != 1) return false;
    ctl_mark_axes_changed(ctx, 0xFF);
    ctl_publish_positions(ctx, 0xFF);
    return true;
}

int CDlgSetPosition::RunModal(ControlContext* ctx) {
    // Refreshed first, so the fields open with the present position.
    ctl_update_positions(ctx);
    for (int i = 0; i < AxisCount(); ++i)
        values[i] = ctl_status(ctx).axes[i].position - ctl_status(ctx).positionShift[i];
    setup_strings::register_setup_strings();
    // OnInitDialog uses a non-empty caption in place of the title set by the constructor. The
    // strings must be registered before this lookup.
    caption = shell::res_string_raw(setup_strings::IDS_SET_POSITION);
    if (exec() == QDialog::Accepted) apply_position(ctx, values.data());
    return 0;
}

// ---- Backlash -------------------------------------------------------------------

CDlgSetBacklash::CDlgSetBacklash(QWidget* parent, ControlContext* context)
    : CDlgSetValue(kTemplateId, parent, context) {
    setWindowTitle("Setup Backlash");
    SetHelpTopic(kHelpIndex);
    add_feed_row(this, rows_, kFeedField);
    setup_ui::ok_cancel(this, buttons_, true);
}

void CDlgSetBacklash::OnInitDialog() {
    const int feedLabels[] = {kFeedUnit, kFeedLabel};
    SetAxisLabels(feedLabels, true);
    AddField(kFeedField, SF_LENGTH, feed);
    // The limits are read at each opening, before the base initialisation, and are then handed out
    // by GetMinValue and GetMaxValue.
    const BacklashLimits limits = read_backlash_limits();
    minFeed = limits.minFeed;
    maxFeed = limits.maxFeed;
    minDist = limits.minDist;
    maxDist = limits.maxDist;
    CDlgSetValue::OnInitDialog();
}

// The four axis fields share one distance limit and the feed has its own; any other id is left to
// the base class. GetMinValue follows the same pattern.
double CDlgSetBacklash::GetMaxValue(int id) {
    if (id >= kFirstField && id < kFirstField + 4) return maxDist;
    if (id == kFeedField) return maxFeed;
    return CDlgSetValue::GetMaxValue(id);
}

double CDlgSetBacklash::GetMinValue(int id) {
    if (id >= kFirstField && id < kFirstField + 4) return minDist;
    if (id == kFeedField) return minFeed;
    return CDlgSetValue::GetMinValue(id);
}

void CDlgSetBacklash::DoDataExchange(DataExchange& dx) {
    CDlgSetValue::DoDataExchange(dx);
    DDX_Field(dx, kFeedField, feed);
}

std::vector<int> CDlgSetBacklash::TranslatedControls() const {
    std::vector<int> ids = AxisLabelIds();
    for (int id : {kFeedLabel, IDOK_CONTROL, IDCANCEL_CONTROL}) ids.push_back(id);
    return ids;
}

int CDlgSetBacklash::RunModal(ControlContext* ctx) {
    // All four values are loaded, not just AxisCount(), because the whole array goes back to
    // ctl_set_backlash: on a three-axis machine the fourth entry returns as it was.
    for (int i = 0; i < 4; ++i) values[i] = ctl_status(ctx).backlash[i];
    feed = ctl_status(ctx).backlashFeed;
    if (exec() != QDialog::Accepted) return 0;
    // Asked after OK; any answer but Yes drops the entries.
    if (shell::show_message("Are you sure you want to update backlash distances?", shell::MB_YESNO) != shell::IDYES)
        return 0;
    bool changed = false;
    for (int i = 0; i < AxisCount(); ++i)
        changed |= std::fabs(values[i] - ctl_status(ctx).backlash[i]) > geo_tolerance();
    // A changed distance takes away the homed state before the new values are set. A change of the
    // feed alone, or one within the tolerance, keeps the machine homed.
    if (changed) ctl_set_homed(ctx, 0);
    ctl_set_backlash(ctx, values.data(), feed);
    return 1;
}

bool backlash_may_start(ControlContext* ctx) {
    // The tests run from left to right, so the question appears only on a homed machine that is
    // not networked. In the other cases the dialog may open at once.
    return ctl_live_status(ctx).kind == KIND_NETWORKED || !ctl_live_status(ctx).HasRunFlags(RUN_HOMED) ||
           setup_strings::ask(setup_strings::IDS_BACKLASH_REHOME, shell::MB_YESNO | shell::MB_ICONQUESTION) ==
               shell::IDYES;
}

int backlash_command(QWidget* parent, ControlContext* ctx) {
    // The null test comes first, since backlash_may_start reads the status through the context.
    if (ctx == nullptr || !backlash_may_start(ctx)) return 0;
    CDlgSetBacklash dialog(parent, ctx);
    return dialog.RunModal(ctx);
}

int set_position_command(QWidget* parent, ControlContext* ctx) {
    // A declined confirmation ends the command before the dialog is built.
    if (ctx == nullptr || !confirm_atc_unconfigured(ctx)) return 0;
    CDlgSetPosition dialog(parent, ctx);
    return dialog.RunModal(ctx);
}
