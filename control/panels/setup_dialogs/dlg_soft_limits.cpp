/*
 * Edits the lower and upper soft limit of up to three axes and the switch that puts them in force.
 * RunModal copies the present limits and flag into the members, the exchange moves them to and
 * from the fields, and an accepted dialog is written back to the control. The range of one field
 * depends on the axis stroke, its home end and the number in the opposite field. On OK, accept
 * keeps the dialog open if enabled limits would leave a homed machine outside them.
 */
#include "control/panels/setup_dialogs/dlg_soft_limits.h"

#include <QLabel>
#include <QRadioButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/dialog_core.h"
#include "control/panels/setup_dialogs/setup_rules.h"
#include "control/panels/setup_dialogs/setup_strings.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "control/services/common/message_box.h"
#include "ui/controls/control_id.h"

namespace {
constexpr int kLimitLabelIds[3] = {1025, 1027, 1028};
constexpr int kLimitUnitIds[3] = {1026, 1003, 1004};
constexpr const char* kLimitLabelTexts[3] = {".0l", ".1l", ".2l"};
constexpr const char* kLimitUnitTexts[3] = {".0u", ".1u", ".2u"};
constexpr int kNegativeTitle = 1744, kPositiveTitle = 1745, kNote = 1750;
}  // namespace

CDlgSoftLimits::CDlgSoftLimits(QWidget* parent, ControlContext* context) : CDlgBase(kTemplateId, parent, context) {
    setWindowTitle("Setup Soft Limits");
    SetHelpTopic(kHelpIndex);
    auto* grid = new QGridLayout;
    grid->addWidget(setup_ui::label(this, "Negative:", kNegativeTitle), 0, 1);
    grid->addWidget(setup_ui::label(this, "Positive:", kPositiveTitle), 0, 2);
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(setup_ui::label(this, kLimitLabelTexts[i], kLimitLabelIds[i]), i + 1, 0);
        grid->addWidget(setup_ui::edit(this, kNegativeFields[i]), i + 1, 1);
        grid->addWidget(setup_ui::edit(this, kPositiveFields[i]), i + 1, 2);
        grid->addWidget(setup_ui::label(this, kLimitUnitTexts[i], kLimitUnitIds[i]), i + 1, 3);
    }
    auto* note =
        setup_ui::label(this, "NOTE: Soft Limits will not be in effect until the machine has been Homed.", kNote);
    note->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    setup_ui::ok_cancel(this, buttons, true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(setup_ui::check(this, "&Enable Soft Limits", kEnableBox));
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addLayout(buttons);
}

int CDlgSoftLimits::Axes() const { return Context() ? std::min<int>(ctl_live_status(Context()).axisCount, 3) : 0; }

int CDlgSoftLimits::AxisOf(const int (&ids)[3], int id) {
    for (int i = 0; i < 3; ++i)
        if (ids[i] == id) return i;
    return -1;
}

// Reads the field's own value rather than negative or positive, which may lag behind it until the
// next exchange. A field that was not registered counts as 0.
double CDlgSoftLimits::FieldValue(int id) {
    SmartField* field = FindField(id);
    return field ? field->value : 0;
}

// For the second negative field neg is 1 and pos is -1, so the range is worked out against the
// second positive field. Other ids and rows of absent axes go to the base class before the axis is
// used as an index.
double CDlgSoftLimits::GetMaxValue(int id) {
    const int neg = AxisOf(kNegativeFields, id), pos = AxisOf(kPositiveFields, id);
    const int axis = neg >= 0 ? neg : pos;
    if (axis < 0 || axis >= Axes()) return CDlgBase::GetMaxValue(id);
    const AxisStatus a = ctl_status(Context()).axes[axis];
    if (neg >= 0)
        return soft_limit_negative_range(a.stroke, a.homeNegative != 0, FieldValue(kPositiveFields[axis])).high;
    return soft_limit_positive_range(a.stroke, a.homeNegative != 0, FieldValue(kNegativeFields[axis])).high;
}

double CDlgSoftLimits::GetMinValue(int id) {
    const int neg = AxisOf(kNegativeFields, id), pos = AxisOf(kPositiveFields, id);
    const int axis = neg >= 0 ? neg : pos;
    if (axis < 0 || axis >= Axes()) return CDlgBase::GetMinValue(id);
    const AxisStatus a = ctl_status(Context()).axes[axis];
    if (neg >= 0)
        return soft_limit_negative_range(a.stroke, a.homeNegative != 0, FieldValue(kPositiveFields[axis])).low;
    return soft_limit_positive_range(a.stroke, a.homeNegative != 0, FieldValue(kNegativeFields[axis])).low;
}

void CDlgSoftLimits::OnInitDialog() {
    for (int i = 0; i < Axes(); ++i) {
        AddField(kNegativeFields[i], 9, negative[i]);
        AddField(kPositiveFields[i], 9, positive[i]);
    }
    // Rows of absent axes are hidden and not registered, and the exchange passes them by.
    for (int i = Axes(); i < 3; ++i) {
        setup_ui::show_control(this, kNegativeFields[i], false);
        setup_ui::show_control(this, kPositiveFields[i], false);
    }
    CDlgBase::OnInitDialog();
    const int labels[] = {1025, 1027, 1028, 1026, 1003, 1004};
    SetAxisLabels(labels, false);
}

void CDlgSoftLimits::DoDataExchange(DataExchange& dx) {
    DDX_Check(dx, kEnableBox, enable);
    for (int i = 0; i < Axes(); ++i) {
        DDX_Field(dx, kNegativeFields[i], negative[i]);
        DDX_Field(dx, kPositiveFields[i], positive[i]);
    }
}

std::vector<int> CDlgSoftLimits::TranslatedControls() const {
    return {kNegativeTitle, kPositiveTitle, 1025, 1027, 1028, kEnableBox, kNote, IDOK_CONTROL, IDCANCEL_CONTROL};
}

void CDlgSoftLimits::accept() {
    // The exchange comes first, so the check below sees the numbers just typed; if it fails, the
    // dialog stays open.
    if (!UpdateData(true)) return;
    ControlContext* ctx = Context();
    // The position is tested only on a homed machine with the box ticked, which is when the limits
    // would take effect.
    if (enable && ctx && ctl_live_status(ctx).HasRunFlags(RUN_HOMED)) {
        ctl_update_positions(ctx);
        for (int i = 0; i < Axes(); ++i) {
            const double at = ctl_status(ctx).axes[i].position;
            // Both ends count as inside: with limits -10 and 0, a position of 0 passes and 0.1 is
            // refused. The first axis outside ends the check, and focus goes to the enable box
            // because clearing it skips this test.
            if (at >= negative[i] && at <= positive[i]) continue;
            setup_strings::ask(setup_strings::IDS_SOFT_LIMITS_OUTSIDE, shell::MB_OK);
            if (QWidget* box = ui::find_control(this, kEnableBox)) box->setFocus();
            return;
        }
    }
    QDialog::accept();
}

int CDlgSoftLimits::RunModal(ControlContext* ctx) {
    const ControlStatus status = ctl_status(ctx);
    enable = status.HasRunFlags(RUN_SOFT_LIMITS) ? 1 : 0;
    for (int i = 0; i < Axes(); ++i) {
        negative[i] = status.axes[i].softLimitNeg;
        positive[i] = status.axes[i].softLimitPos;
    }
    const int result = exec();
    if (result != QDialog::Accepted) return result;
    // Limits are stored even when the box is clear, and before the flag, so that enabling acts on
    // the new numbers.
    for (int i = 0; i < Axes(); ++i) ctl_set_soft_limits(ctx, i, negative[i], positive[i]);
    ctl_set_run_flags(ctx, RUN_SOFT_LIMITS, enable);
    return result;
}

int soft_limits_command(QWidget* parent, ControlContext* ctx) {
    // RunModal reads the status through ctx at once, so a null context must stop here; 0 is also
    // the value of QDialog::Rejected.
    if (ctx == nullptr) return 0;
    CDlgSoftLimits dialog(parent, ctx);
    return dialog.RunModal(ctx);
}
