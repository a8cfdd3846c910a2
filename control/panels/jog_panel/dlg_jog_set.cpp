/*
 * Lets the operator edit the three jog speeds and three step sizes, and hands them to the profile
 * and the panel once accepted. The constructor lays out a label and a field per value and
 * registers the field with the base class; DoDataExchange ties the fields to the public arrays,
 * and the limits come from the live machine status. The four-axis dialog builds on that layout and
 * keeps a scaled copy under each field up to date. run_jog_settings_dialog chooses between the two
 * and reads the arrays back after the dialog has run.
 */
#include "control/panels/jog_panel/dlg_jog_set.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdio>

#include "control/kernel/machine/control_status.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/jog_panel/dlg_jog.h"
#include "control/panels/jog_panel/jog_settings.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/windows/centre_window.h"

namespace {

constexpr int kSpeedFields[] = {IDC_JOGSET_SLOW, IDC_JOGSET_MEDIUM, IDC_JOGSET_FAST};
constexpr int kStepFields[] = {IDC_JOGSET_STEP_A, IDC_JOGSET_STEP_B, IDC_JOGSET_STEP_C};
constexpr int kSpeedLabels[] = {1744, 1745, 1746};
constexpr int kStepLabels[] = {1169, 1170, 1214};
constexpr int kGroupLabels[] = {1174, 1176};
// The rotary copies sit under their fields.
constexpr int kCopyOffset = 5000;
constexpr int kHelpTopic = 10;

bool is_speed(int id) {
    return std::find(std::begin(kSpeedFields), std::end(kSpeedFields), id) != std::end(kSpeedFields);
}
bool is_step(int id) { return std::find(std::begin(kStepFields), std::end(kStepFields), id) != std::end(kStepFields); }

template <class T>
T* add_control(QWidget* owner, int id) {
    auto* control = new T(owner);
    ui::set_control_id(control, id);
    return control;
}

}  // namespace

CDlgJogSet::CDlgJogSet(ControlContext* ctx, const std::array<double, 3>& speedValues,
                       const std::array<double, 3>& stepValues, double maxJogDist, QWidget* parent, int templateId)
    : CDlgBase(templateId, parent, ctx), speeds(speedValues), steps(stepValues), ctx_(ctx), maxJogDist_(maxJogDist) {
    setWindowTitle("Jog Settings");
    SetHelpTopic(kHelpTopic);
    grid_ = new QGridLayout(this);
    const char* speedTexts[] = {"&Slow:", "&Medium:", "&Fast:"};
    const char* stepTexts[] = {"Step &A:", "Step &B:", "Step &C:"};
    auto* speedTitle = add_control<QLabel>(this, kGroupLabels[0]);
    speedTitle->setText("Jog Speeds");
    grid_->addWidget(speedTitle, 0, 0);
    auto* stepTitle = add_control<QLabel>(this, kGroupLabels[1]);
    stepTitle->setText("Step Sizes");
    grid_->addWidget(stepTitle, 0, 2);
    for (int i = 0; i < 3; ++i) {
        auto* speedLabel = add_control<QLabel>(this, kSpeedLabels[i]);
        speedLabel->setText(speedTexts[i]);
        auto* speed = add_control<QLineEdit>(this, kSpeedFields[i]);
        speedLabel->setBuddy(speed);
        auto* stepLabel = add_control<QLabel>(this, kStepLabels[i]);
        stepLabel->setText(stepTexts[i]);
        auto* step = add_control<QLineEdit>(this, kStepFields[i]);
        stepLabel->setBuddy(step);
        // Fields take rows 1, 3 and 5. Rows 2, 4 and 6 stay free for the copies of the four-axis
        // dialog, and the buttons sit below in row 8.
        const int row = 1 + 2 * i;
        grid_->addWidget(speedLabel, row, 0);
        grid_->addWidget(speed, row, 1);
        grid_->addWidget(stepLabel, row, 2);
        grid_->addWidget(step, row, 3);
        AddField(kSpeedFields[i], SF_EXPRESSION | SF_LENGTH, speeds[i]);
        AddField(kStepFields[i], SF_EXPRESSION | SF_LENGTH, steps[i]);
    }
    auto* ok = add_control<QPushButton>(this, 1);
    ok->setText("OK");
    ok->setDefault(true);
    auto* cancel = add_control<QPushButton>(this, 2);
    cancel->setText("Cancel");
    auto* help = add_control<QPushButton>(this, 1280);
    help->setText("&Help");
    grid_->addWidget(ok, 8, 1);
    grid_->addWidget(cancel, 8, 2);
    grid_->addWidget(help, 8, 3);
}

QLineEdit* CDlgJogSet::Edit(int id) const { return ui::find_control_as<QLineEdit>(this, id); }

// A step may be at most maxJogDist_, capped at 1 and raised to minDist so that the maximum cannot
// fall below the minimum. With a minDist of 0.001, a setting of 3 gives 1, 0.5 gives 0.5, and 0
// gives 0.001.
double CDlgJogSet::GetMaxValue(int id) {
    if (is_speed(id)) return ctl_live_status(ctx_).maxFeed;
    if (is_step(id)) return std::max(ctl_live_status(ctx_).minDist, std::min(maxJogDist_, 1.0));
    return CDlgBase::GetMaxValue(id);
}

double CDlgJogSet::GetMinValue(int id) {
    if (is_speed(id)) return ctl_live_status(ctx_).minFeed;
    if (is_step(id)) return ctl_live_status(ctx_).minDist;
    return CDlgBase::GetMinValue(id);
}

std::vector<int> CDlgJogSet::TranslatedControls() const {
    // The ids of the label arrays above plus OK and Cancel, written out by hand: a label added to
    // those arrays has to be added here as well.
    return {1744, 1745, 1746, 1169, 1170, 1214, 1174, 1176, 1, 2};
}

void CDlgJogSet::DoDataExchange(DataExchange& dx) {
    for (int i = 0; i < 3; ++i) {
        DDX_Field(dx, kSpeedFields[i], speeds[i]);
        DDX_Field(dx, kStepFields[i], steps[i]);
    }
}

void CDlgJogSet::OnInitDialog() {
    CDlgBase::OnInitDialog();
    ui::centre_over_owner(this, parentWidget());
    // Starts in the first speed with its text selected, so typing replaces the value.
    if (QLineEdit* slow = Edit(IDC_JOGSET_SLOW)) {
        slow->setFocus(Qt::OtherFocusReason);
        slow->selectAll();
    }
}

CDlgJogSet4Ax::CDlgJogSet4Ax(ControlContext* ctx, const std::array<double, 3>& speedValues,
                             const std::array<double, 3>& stepValues, double maxJogDist, QWidget* parent)
    : CDlgJogSet(ctx, speedValues, stepValues, maxJogDist, parent, 854) {
    // Uses the rows the base constructor left free. Each copy's id is its field's id plus 5000, so
    // the slow speed 1168 has its copy at 6168; the labels stay empty until OnInitDialog.
    for (int i = 0; i < 3; ++i) {
        const int row = 2 + 2 * i;
        grid_->addWidget(add_control<QLabel>(this, kSpeedFields[i] + kCopyOffset), row, 1);
        grid_->addWidget(add_control<QLabel>(this, kStepFields[i] + kCopyOffset), row, 3);
    }
}

// Takes the id of the field, not of the copy, and gives an empty string where no copy exists.
QString CDlgJogSet4Ax::CopyText(int id) const {
    const auto* copy = ui::find_control_as<QLabel>(this, id + kCopyOffset);
    return copy ? copy->text() : QString();
}

void CDlgJogSet4Ax::RefreshCopy(int id) {
    SmartField* field = FindField(id);
    auto* copy = ui::find_control_as<QLabel>(this, id + kCopyOffset);
    if (!field || !copy) return;
    // Parsed in a copy of the field, so working out the preview does not alter the registered one
    // while the operator is still typing.
    SmartField typed = *field;
    if (ParseFieldValue(typed) != 0) return;  // an unfinished expression keeps the last copy
    char text[64];
    // Speeds get two decimals and steps three: a parsed speed of 30 shows 750.00, a step of 0.1
    // shows 2.500.
    std::snprintf(text, sizeof text, is_speed(id) ? "%.2f" : "%.3f", typed.value * kRotaryFactor);
    copy->setText(text);
}

void CDlgJogSet4Ax::OnInitDialog() {
    CDlgJogSet::OnInitDialog();
    // Fills the copies for the first time; later changes reach them through EN_CHANGE.
    for (int id : kSpeedFields) RefreshCopy(id);
    for (int id : kStepFields) RefreshCopy(id);
}

bool CDlgJogSet4Ax::OnControlCommand(int id, unsigned notification) {
    // Edits of these six fields end here and are not passed on to the base class.
    if (notification == ui::EN_CHANGE && (is_speed(id) || is_step(id))) {
        RefreshCopy(id);
        return true;
    }
    return CDlgJogSet::OnControlCommand(id, notification);
}

// Returns 0 without a panel. The dialog stays alive until its arrays have been read, and any
// result but Accepted leaves profile and panel as they were.
int run_jog_settings_dialog(CDlgJog* panel, const std::function<int(CDlgJogSet&)>& runModal) {
    if (!panel) return 0;
    ControlContext* ctx = panel->Ctx();
    std::unique_ptr<CDlgJogSet> dialog;
    // The count is read anew for each run, so the choice follows the machine's current axis setup.
    if (ctl_live_status(ctx).axisCount > 3)
        dialog =
            std::make_unique<CDlgJogSet4Ax>(ctx, panel->Speeds(), panel->Steps(), panel->MaxJogDist(), panel->window());
    else
        dialog =
            std::make_unique<CDlgJogSet>(ctx, panel->Speeds(), panel->Steps(), panel->MaxJogDist(), panel->window());
    const int result = runModal ? runModal(*dialog) : dialog->exec();
    if (result != QDialog::Accepted) return 0;
    JogSettings values;
    values.speeds = dialog->speeds;
    values.steps = dialog->steps;
    save_jog_values(panel->Profile(), values);
    panel->SetValues(values.speeds, values.steps);
    return 1;
}
