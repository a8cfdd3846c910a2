/*
 * Edits the work coordinate offsets on a copy in records, where list row, record index and active
 * all use the same numbering. run_coord_systems fills that copy from the control's status, runs
 * the dialog and writes the result back unless it was rejected, so records and active must be set
 * before exec. While the dialog is open, selected_ names the record bound to the fields; Refresh
 * saves the fields there and then loads the chosen row. Code that changes a record directly must
 * load the fields before calling Refresh, or the old field values are saved over the change.
 */
#include "control/panels/setup_dialogs/dlg_setup_cs.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/kernel/machine/control.h"
#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/dialogs/atc_confirm.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/dialog_core.h"
#include "control/panels/setup_dialogs/cs_views.h"
#include "control/panels/setup_dialogs/dlg_set_value.h"
#include "control/panels/setup_dialogs/setup_rules.h"
#include "control/panels/setup_dialogs/setup_strings.h"
#include "control/panels/setup_dialogs/setup_values.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "control/services/common/string_table.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"

namespace {

constexpr int kSystemsListLabel = 1744, kOffsetsGroup = 1745, kPreviewGroup = 1747;
constexpr int kFieldLabels[4] = {1758, 1759, 1760, 1362};
constexpr const char* kFieldTexts[4] = {"&X:", "&Y:", "&Z:", "&A:"};
constexpr int kRulerEnds[6] = {1249, 1248, 1247, 1245, 1244, 1246};  // x0 x1 y0 y1 z0 z1

QString fmt_g(double v) { return QString::asprintf("%g", v); }

}  // namespace

CDlgSetupCS::CDlgSetupCS(ControlContext* context, QWidget* parent) : CDlgBase(kTemplateId, parent, context) {
    setWindowTitle("Setup Coordinate Systems");
    SetHelpTopic(kHelpIndex);
    // Without a context, or with a negative count, there are no user systems and records holds
    // just the work shift; with six systems it holds seven entries.
    const int count = context ? std::max(0, ctl_live_status(context).coordSystemCount) : 0;
    records.assign(static_cast<size_t>(count) + 1, Values{});

    list_ = new QListWidget(this);
    ui::set_control_id(list_, kList);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row != selected_) Refresh();
    });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        if (auto* x = ui::find_control_as<QLineEdit>(this, kFieldX)) {
            x->setFocus();
            x->selectAll();
        }
    });

    auto* offsets = new QGroupBox("Offsets:", this);
    ui::set_control_id(offsets, kOffsetsGroup);
    auto* fields = new QGridLayout(offsets);
    for (int i = 0; i < 4; ++i) {
        fields->addWidget(setup_ui::label(offsets, kFieldTexts[i], kFieldLabels[i]), i, 0);
        fields->addWidget(setup_ui::edit(offsets, kFieldX + i), i, 1);
    }
    auto* actions = new QVBoxLayout;
    for (auto [id, text] :
         {std::pair{kCurrentPos, "Cu&rrent Pos"}, std::pair{kZero, "Z&ero"}, std::pair{kMakeActive, "&Make Active"},
          std::pair{kCopy, "&Copy Offsets"}, std::pair{kPaste, "&Paste Offsets"}, std::pair{kApply, "App&ly"},
          std::pair{kGotoOffset, "&Goto Offset"}})
        actions->addWidget(setup_ui::button(this, text, id));
    setup_ui::show_control(this, kGotoOffset, false);  // hidden, as the dialog has always had it

    auto* preview = new QGroupBox("Preview - Offset from Reference Point:", this);
    ui::set_control_id(preview, kPreviewGroup);
    auto* grid = new QGridLayout(preview);
    top_ = new CBtnCSXY(*this, preview);
    ui::set_control_id(top_, kTopView);
    side_ = new CBtnCSZ(*this, preview);
    ui::set_control_id(side_, kSideView);
    const int rulerIds[3] = {kRulerX, kRulerY, kRulerZ};
    for (int i = 0; i < 3; ++i) {
        rulers_[i] = new CBtnCSLabel(preview);
        ui::set_control_id(rulers_[i], rulerIds[i]);
    }
    grid->addWidget(setup_ui::label(preview, "", kRulerEnds[3]), 0, 0);  // y1
    grid->addWidget(rulers_[1], 1, 0);
    grid->addWidget(setup_ui::label(preview, "", kRulerEnds[2]), 2, 0);  // y0
    grid->addWidget(top_, 0, 1, 3, 1);
    grid->addWidget(setup_ui::label(preview, "", kRulerEnds[5]), 0, 2);  // z1
    grid->addWidget(rulers_[2], 1, 2);
    grid->addWidget(setup_ui::label(preview, "", kRulerEnds[4]), 2, 2);  // z0
    grid->addWidget(side_, 0, 3, 3, 1);
    auto* xRow = new QHBoxLayout;
    xRow->addWidget(setup_ui::label(preview, "", kRulerEnds[0]));
    xRow->addWidget(rulers_[0], 1);
    xRow->addWidget(setup_ui::label(preview, "", kRulerEnds[1]));
    grid->addLayout(xRow, 3, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(setup_ui::label(this, "&System:", kSystemsListLabel));
    left->addWidget(list_, 1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addWidget(offsets);
    middle->addLayout(actions);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    setup_ui::ok_cancel(this, buttons, true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(middle);
    layout->addWidget(preview, 1);
    layout->addLayout(buttons);
}

int CDlgSetupCS::Axes() const { return Context() ? std::min<int>(ctl_live_status(Context()).axisCount, 4) : 0; }

double CDlgSetupCS::Travel(int axis) const {
    const ControlContext* ctx = Context();
    return ctx && axis < ctl_live_status(ctx).axisCount ? ctl_status(ctx).axes[axis].stroke : 0.0;
}

double CDlgSetupCS::TravelZ() const { return Travel(2); }

// The field ids run on from kFieldX in axis order, so 1136 is axis 2. Together with GetMinValue
// this lets an offset reach the full stroke either way: a stroke of 20 allows -20 to 20.
double CDlgSetupCS::GetMaxValue(int id) {
    if (id >= kFieldX && id < kFieldX + 4) return Travel(id - kFieldX);
    return CDlgBase::GetMaxValue(id);
}

double CDlgSetupCS::GetMinValue(int id) {
    if (id >= kFieldX && id < kFieldX + 4) return -Travel(id - kFieldX);
    return CDlgBase::GetMinValue(id);
}

void CDlgSetupCS::OnInitDialog() {
    for (int i = 0; i < 4; ++i) AddField(kFieldX + i, i == 3 ? 3 : 9, 0);
    if (Axes() < 4) {
        setup_ui::show_control(this, kFieldX + 3, false);
        setup_ui::show_control(this, kFieldLabels[3], false);
    }
    CDlgBase::OnInitDialog();
    top_->SetMapping(Travel(0), Travel(1), cs_drag_resolution_setting());
    FillList();
    SetRulers();
    // Comes last because it loads the active system's record into fields that must already be
    // registered, and picks a row the list must already have.
    SelectCoordSys(active);
}

void CDlgSetupCS::FillList() {
    setup_strings::register_setup_strings();
    const std::string format = shell::res_string_raw(setup_strings::IDS_USER_CS);
    for (int i = 0; i < UserSystemCount(); ++i) {
        const std::string name = ctl_coord_system_name(i);
        list_->addItem(QString::asprintf(format.c_str(), name.c_str(), i + 1));
    }
    list_->addItem(QString::fromStdString(shell::res_string_raw(setup_strings::IDS_WORK_CS)));
    MarkActive();
}

void CDlgSetupCS::MarkActive() {
    for (int row = 0; row < list_->count(); ++row) {
        // Each row starts again from the list's own font, so the row that was active before loses
        // its emphasis. The weight is capped at 900: 400 becomes 600, and 800 becomes 900 rather
        // than 1000.
        QFont font = list_->font();
        if (row == active) font.setWeight(static_cast<QFont::Weight>(std::min(900, font.weight() + 200)));
        list_->item(row)->setFont(font);
    }
}

void CDlgSetupCS::SetRulers() {
    const bool metric = Context() && ctl_live_status(Context()).metric;
    // Internal lengths are in inches, so a stroke of 10 on a metric machine gives a ruler from
    // -254 to 254 with a tick of 10.
    const double k = metric ? 25.4 : 1.0, tick = metric ? 10.0 : 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double t = Travel(axis) * k;
        rulers_[axis]->SetRange(-t, t, tick, axis != 0);
        if (auto* low = ui::find_control_as<QLabel>(this, kRulerEnds[2 * axis])) low->setText(fmt_g(-t));
        if (auto* high = ui::find_control_as<QLabel>(this, kRulerEnds[2 * axis + 1])) high->setText(fmt_g(t));
    }
}

// Binds the fields to the record selected_ names, not to the list's current row, since the two
// differ while Refresh is saving.
void CDlgSetupCS::DoDataExchange(DataExchange& dx) {
    if (selected_ < 0) return;
    Values& r = records[static_cast<size_t>(selected_)];
    for (int i = 0; i < Axes(); ++i) DDX_Field(dx, kFieldX + i, r[i]);
}

// Moving from row 0 to row 2 saves the fields into record 0, switches selected_, then loads record
// 2. Switching first would write the old system's numbers into the new record. With selected_ at
// -1 nothing is saved.
void CDlgSetupCS::Refresh() {
    UpdateData(true);
    selected_ = list_->currentRow();
    UpdateData(false);
    top_->update();
    side_->update();
    setup_ui::enable_control(this, kMakeActive, selected_ != active);
    setup_ui::enable_control(this, kPaste, clipboardValid_);
}

void CDlgSetupCS::SelectCoordSys(int row) {
    {
        // With the signal blocked, Refresh runs exactly once below, also when the row was already
        // current and the list would send no signal at all.
        const QSignalBlocker quiet(list_);
        list_->setCurrentRow(row);
    }
    Refresh();
}

void CDlgSetupCS::SetDraggedXY(double x, double y) {
    if (selected_ < 0) return;
    records[static_cast<size_t>(selected_)][0] = x;
    records[static_cast<size_t>(selected_)][1] = y;
    // Loading the fields at once keeps them equal to the record; otherwise the next Refresh would
    // save the numbers from before the drag over it.
    UpdateData(false);
    top_->update();
}

void CDlgSetupCS::TakeCurrentPosition() {
    ControlContext* ctx = Context();
    if (selected_ < 0 || !confirm_atc_unconfigured(ctx) || !ctl_update_positions(ctx)) return;
    Values& r = records[static_cast<size_t>(selected_)];
    for (int i = 0; i < Axes(); ++i) r[i] = ctl_status(ctx).axes[i].position;
    double length[4] = {};
    ctl_tool_length_point(ctx, ctl_live_status(ctx).currentTool, length);
    // The tool length is taken off Z, so the offset describes the place without the tool: a
    // position of -3 with a length of 2 gives -5.
    r[2] -= length[2];
    UpdateData(false);
    Refresh();
}

bool CDlgSetupCS::OnControlCommand(int id, unsigned notification) {
    if (notification != ui::BN_CLICKED) return CDlgBase::OnControlCommand(id, notification);
    switch (id) {
    case kCopy:
        // Saves the fields first, so that the copy includes numbers typed but not yet stored. The
        // clipboard holds values of its own, and later edits to this system don't change it.
        UpdateData(true);
        if (selected_ >= 0) {
            clipboard_ = records[static_cast<size_t>(selected_)];
            clipboardValid_ = true;
        }
        setup_ui::enable_control(this, kPaste, clipboardValid_);
        return true;
    case kPaste:
        if (selected_ >= 0 && clipboardValid_) {
            records[static_cast<size_t>(selected_)] = clipboard_;
            UpdateData(false);  // the pasted values, not the fields', are kept
        }
        Refresh();
        return true;
    case kZero:
        if (selected_ >= 0)
            for (int i = 0; i < Axes(); ++i) records[static_cast<size_t>(selected_)][i] = 0;
        // Needed before Refresh, which begins by saving the fields and would put the old numbers
        // back over the zeros.
        UpdateData(false);
        Refresh();
        return true;
    case kCurrentPos: TakeCurrentPosition(); return true;
    case kMakeActive:
        active = selected_;
        setup_ui::enable_control(this, kMakeActive, false);
        MarkActive();
        return true;
    case kApply: Refresh(); return true;
    case kGotoOffset:
        active = selected_;
        MarkActive();
        Refresh();
        // Ends with the button's own id as the result, which is not Rejected, so run_coord_systems
        // stores everything and then starts the goto step. If the fields fail the exchange, the
        // dialog stays open.
        if (UpdateData(true)) done(kGotoOffset);
        return true;
    default: return CDlgBase::OnControlCommand(id, notification);
    }
}

std::vector<int> CDlgSetupCS::TranslatedControls() const {
    return {kSystemsListLabel,
            kOffsetsGroup,
            kPreviewGroup,
            kMakeActive,
            kCopy,
            kPaste,
            1758,
            1759,
            1760,
            1362,
            kCurrentPos,
            kZero,
            kApply,
            kGotoOffset,
            IDOK_CONTROL,
            IDCANCEL_CONTROL};
}

int coord_systems_command(QWidget* parent, ControlContext* ctx, CControl* control) {
    if (ctx == nullptr || control == nullptr) return 0;
    CDlgSetupCS dialog(ctx, parent);
    return run_coord_systems(dialog, ctx, control, [parent, ctx] {
        // The shift is read when this callback runs, after the new offsets and active system have
        // been set, and not when the dialog opened.
        CDlgGoto go(parent, ctx);
        go.RunModal(ctx, ctl_status(ctx).positionShift.data());
    });
}

int run_coord_systems(CDlgSetupCS& dialog, ControlContext* ctx, CControl* control,
                      const std::function<void()>& goToOffset) {
    if (ctx == nullptr || control == nullptr) return 0;
    const int count = dialog.UserSystemCount();
    const ControlStatus status = ctl_status(ctx);
    const int axes = std::min<int>(status.axisCount, 4);
    for (int i = 0; i < count; ++i) {
        // User systems start at entry 1 of workOffsets, so record 0 comes from entry 1. A record
        // with no matching entry keeps its present values.
        const size_t entry = static_cast<size_t>(i) + 1;
        if (entry < status.workOffsets.size())
            for (int a = 0; a < axes; ++a) dialog.records[static_cast<size_t>(i)][a] = status.workOffsets[entry][a];
    }
    for (int a = 0; a < axes; ++a) dialog.records[static_cast<size_t>(count)][a] = status.g92Offset[a];
    const int system = status.activeSystem;
    // System 0 is the work shift, shown on the last row. With six user systems, system 0 becomes
    // row 6 and system 3 becomes row 2; SetActiveCoordSystem below gets the reverse mapping.
    dialog.active = system == 0 ? count : system - 1;
    const int result = dialog.exec();
    if (result == QDialog::Rejected) return result;
    // Offsets are stored before the system is activated, so the control switches to values that
    // are already up to date. The goto step depends on both and so comes last.
    for (int i = 0; i < count; ++i)
        ctl_set_work_offset(ctx, static_cast<size_t>(i) + 1, dialog.records[static_cast<size_t>(i)].data(), axes);
    ctl_set_g92_offset(ctx, dialog.records[static_cast<size_t>(count)].data(), axes);
    control->SetActiveCoordSystem(dialog.active == count ? 0 : dialog.active + 1);
    if (result == CDlgSetupCS::kGotoOffset && goToOffset) goToOffset();
    return result;
}
