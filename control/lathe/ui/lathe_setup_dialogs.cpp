/*
 * Adapts the shared set-up dialogs to a two-axis lathe and puts them behind the frame's commands.
 * The dialog classes choose which controls are translated and hide what a lathe lacks, while the
 * base classes do the common work. The command functions test their preconditions, build a dialog
 * on the stack and run it modally. The install function registers a callback that, given the frame
 * and its host, binds these functions to the menu items, the spindle service and the lathe's other
 * frame commands.
 */
#include "control/lathe/ui/lathe_setup_dialogs.h"

#include <QApplication>

#include "control/frame/frame_host.h"
#include "control/frame/main_frame.h"
#include "control/frame/setup_dialog_commands.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/lathe/ui/lathe_3d_commands.h"
#include "control/lathe/ui/lathe_frame_commands.h"
#include "control/panels/common/frame_command_ids.h"
#include "control/panels/dialogs/atc_confirm.h"
#include "control/panels/dialogs/dialog_core.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"

namespace lathe {

namespace {

constexpr int kFirstAxisLabel = 1025, kSecondAxisLabel = 1027, kFeedLabel = 1030;
constexpr int kTurretUnconfigured = 2149;
constexpr const char* kTurretUnconfiguredText =
    "Warning: You haven't configured the Turret yet. The result of this action depends on knowing which tool is "
    "selected. Do you want to perform this action anyway?";
// The controls of the mill's third and fourth axes in the coordinate systems dialog.
constexpr int kCsMillOnly[] = {CDlgSetupCS::kFieldX + 2, CDlgSetupCS::kFieldX + 3, 1760, 1362,
                               CDlgSetupCS::kSideView,   CDlgSetupCS::kRulerZ,     1244, 1246};
// Limits the loop over axes when the current position is taken: index 0 is Z and index 1 is X.
constexpr int kLatheAxes = 2;

}  // namespace

std::vector<int> CLatheDlgGoto::TranslatedControls() const {
    return {kFirstAxisLabel, kSecondAxisLabel, kFeedLabel, kRapidButton};
}

std::vector<int> CLatheDlgSetPosition::TranslatedControls() const { return {kFirstAxisLabel, kSecondAxisLabel}; }

std::vector<int> CLatheDlgSetBacklash::TranslatedControls() const {
    return {kFirstAxisLabel, kSecondAxisLabel, kFeedLabel};
}

std::vector<int> CLatheDlgSoftLimits::TranslatedControls() const {
    return {1744, 1745, kFirstAxisLabel, kSecondAxisLabel, kEnableBox, 1750};
}

CLatheDlgSpindle::CLatheDlgSpindle(QWidget* parent, ControlContext* context)
    : CDlgSpindle(kStandardTemplate, parent, context) {}

// The shared initialisation runs first, so that it cannot bring the three controls back after they
// are hidden and disabled here.
void CLatheDlgSpindle::OnInitDialog() {
    CDlgSpindle::OnInitDialog();
    for (int id : {kReverse, kDisable, kResetFault}) {
        setup_ui::show_control(this, id, false);
        setup_ui::enable_control(this, id, false);
    }
}

std::vector<int> CLatheDlgSpindle::TranslatedControls() const {
    return {1744, 1745, kResetOverride, kNotice, kOn, kOff, kDone};
}

// The first two offset fields are relabelled Z and X to match the lathe's axis order. A label that
// is not found is skipped.
CLatheDlgSetupCS::CLatheDlgSetupCS(ControlContext* context, QWidget* parent) : CDlgSetupCS(context, parent) {
    if (QWidget* z = ui::find_control(this, kLabelZ)) z->setProperty("text", "&Z:");
    if (QWidget* x = ui::find_control(this, kLabelX)) x->setProperty("text", "&X:");
    for (int id : kCsMillOnly) setup_ui::show_control(this, id, false);
}

void CLatheDlgSetupCS::OnInitDialog() {
    CDlgSetupCS::OnInitDialog();
    // The shared build shows every axis it finds; a lathe has two.
    for (int id : kCsMillOnly) {
        setup_ui::show_control(this, id, false);
        setup_ui::enable_control(this, id, false);
    }
}

bool CLatheDlgSetupCS::OnControlCommand(int id, unsigned notification) {
    // This click is consumed here and does not reach the shared handler, because the lathe takes
    // tool offsets off both axes.
    if (notification == ui::BN_CLICKED && id == kCurrentPos) {
        TakeCurrentPosition();
        return true;
    }
    // The shared handler runs before the button is enabled again, so a disabling done there does
    // not last. Its answer is still what the caller gets.
    const bool handled = CDlgSetupCS::OnControlCommand(id, notification);
    // The lathe lets the operator press Make Active again.
    if (notification == ui::BN_CLICKED && id == kMakeActive) setup_ui::enable_control(this, kMakeActive, true);
    return handled;
}

// Stores the machine position, less the current tool's offsets, as the origin of the selected
// coordinate system. The change goes to the dialog's record and its fields; the other rows keep
// their values.
void CLatheDlgSetupCS::TakeCurrentPosition() {
    ControlContext* ctx = Context();
    const int row = SelectedRow();
    // The tests run from left to right: without a selected row the operator is not asked, and
    // after a refusal the positions are not updated. Each failure leaves the record as it was.
    if (row < 0 || !confirm_atc_unconfigured(ctx) || !ctl_update_positions(ctx)) return;
    // Starts at zero, so an axis for which no offset is filled in keeps its plain position.
    double offsets[4] = {};
    ctl_tool_length_point(ctx, ctl_live_status(ctx).currentTool, offsets);
    Values& r = records[static_cast<size_t>(row)];
    const ControlStatus status = ctl_status(ctx);
    // With Z at 12.5 and a tool offset of 2.0, r[0] becomes 10.5. A machine reporting a single
    // axis changes r[0] alone, and a third or fourth axis is left untouched.
    for (int i = 0; i < std::min<int>(kLatheAxes, status.axisCount); ++i) r[i] = status.axes[i].position - offsets[i];
    // Shown first, so that the reselection reads these values back.
    UpdateData(false);
    SelectCoordSys(row);
}

std::vector<int> CLatheDlgSetupCS::TranslatedControls() const {
    return {1744,    1745,        1747,  kMakeActive, kCopy,       kPaste,       kLabelZ,
            kLabelX, kCurrentPos, kZero, kApply,      kGotoOffset, IDOK_CONTROL, IDCANCEL_CONTROL};
}

// The null shift means a plain move to a position; the coordinate systems dialog passes a shift
// instead.
int lathe_goto_command(QWidget* parent, ControlContext* ctx) {
    if (ctx == nullptr) return 0;
    CLatheDlgGoto dialog(parent, ctx);
    return dialog.RunModal(ctx, nullptr);
}

int lathe_set_position_command(QWidget* parent, ControlContext* ctx) {
    // The null test must stay first, since the confirmation works on the context. A refusal
    // returns 0 before the dialog is built.
    if (ctx == nullptr || !confirm_atc_unconfigured(ctx)) return 0;
    CLatheDlgSetPosition dialog(parent, ctx);
    return dialog.RunModal(ctx);
}

int lathe_backlash_command(QWidget* parent, ControlContext* ctx) {
    // The start check comes before the dialog is built, so a refused start shows no backlash
    // dialog from here.
    if (ctx == nullptr || !backlash_may_start(ctx)) return 0;
    CLatheDlgSetBacklash dialog(parent, ctx);
    return dialog.RunModal(ctx);
}

int lathe_soft_limits_command(QWidget* parent, ControlContext* ctx) {
    if (ctx == nullptr) return 0;
    CLatheDlgSoftLimits dialog(parent, ctx);
    return dialog.RunModal(ctx);
}

int lathe_coord_systems_command(QWidget* parent, ControlContext* ctx, CControl* control) {
    if (ctx == nullptr || control == nullptr) return 0;
    CLatheDlgSetupCS dialog(ctx, parent);
    // Opens the go-to dialog from within the coordinate systems dialog, with the position shift of
    // the status read at that moment. The pointer stays valid through RunModal, because even a
    // temporary status lives until the statement ends.
    return run_coord_systems(dialog, ctx, control, [parent, ctx] {
        CLatheDlgGoto go(parent, ctx);
        go.RunModal(ctx, ctl_status(ctx).positionShift.data());
    });
}

int lathe_spindle_dialog(ControlContext* ctx, QWidget* parent) {
    if (ctx == nullptr) return 0;
    // Without a parent the active window is used, which may itself be null.
    CLatheDlgSpindle dialog(parent ? parent : QApplication::activeWindow(), ctx);
    return dialog.RunModal(ctx);
}

void install_lathe_setup_commands() {
    use_changer_warning(kTurretUnconfigured, kTurretUnconfiguredText);
    // The callback receives the frame and host later, so start-up can register it before either
    // exists.
    set_edition_setup_commands([](CMainFrame& frame, FrameHost& host) {
        CMainFrame* parent = &frame;
        FrameHost* h = &host;
        // The context is asked from the host on each use, not stored, so a null or replaced
        // context is seen at that moment. The command functions return 0 for a null one.
        frame.SetAction(ID_GOTO_POSITION, [parent, h] { lathe_goto_command(parent, h->Context()); });
        frame.SetAction(ID_SET_POSITION, [parent, h] { lathe_set_position_command(parent, h->Context()); });
        frame.SetAction(ID_BACKLASH, [parent, h] { lathe_backlash_command(parent, h->Context()); });
        frame.SetAction(ID_SOFT_LIMITS, [parent, h] { lathe_soft_limits_command(parent, h->Context()); });
        frame.SetAction(ID_COORD_SYSTEMS,
                        [parent, h] { lathe_coord_systems_command(parent, h->Context(), h->Controller()); });
        // The service keeps the frame pointer, so the frame must outlive its use. Callers of the
        // service supply just the context.
        kernel_services().spindleDialog = [parent](ControlContext* ctx) { return lathe_spindle_dialog(ctx, parent); };
        install_lathe_3d_commands(frame, host);
        install_lathe_frame_commands(frame);
    });
}

}  // namespace lathe
