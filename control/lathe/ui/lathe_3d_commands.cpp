/*
 * Replaces two 3D commands of the main frame with the lathe's behaviour. Both share one enabling
 * test, which combines the state of the view, the machine, the turret and the spindle. The first
 * command moves the tool at once, while the second switches a click mode of the view on or off.
 */
#include "control/lathe/ui/lathe_3d_commands.h"

#include "control/frame/frame_host.h"
#include "control/frame/machine_3d_port.h"
#include "control/frame/main_frame.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/panels/common/frame_command_ids.h"

namespace lathe {

namespace {

constexpr int kSpindleOutput = 0;

// The frame's test for its 3D commands: the 3D window shown, not
// minimised, and the active child.
bool view_shown(const Machine3DPort* view) {
    return view && view->IsVisible() && !view->IsMinimised() && view->IsActiveChild();
}

// The null tests come first because the later lines dereference the view and the context. One
// failed condition is enough to disable both commands.
bool tool_may_move(const CMainFrame& frame, const FrameHost& host) {
    const ControlContext* ctx = host.Context();
    if (!frame.Frame3D() || !ctx || ctx->kind != KIND_SIMULATION) return false;
    if (!atc_is_active() || !view_shown(frame.Frame3D())) return false;
    return !ctx->HasRunFlags(RUN_RUNNING) && !ctl_output_is_on(ctx, kSpindleOutput);
}

}  // namespace

void install_lathe_3d_commands(CMainFrame& frame, FrameHost& host) {
    // The stored handlers outlive this call, so they copy pointers; the frame and the host must
    // live as long as the commands can be used.
    CMainFrame* f = &frame;
    FrameHost* h = &host;
    auto enabled = [f, h] { return tool_may_move(*f, *h); };
    frame.SetCommand(ID_TOOL_TO_CORNER, {[f] {
                                             if (Machine3DPort* view = f->Frame3D()) view->SendToolToOrigin();
                                         },
                                         enabled,
                                         {}});
    frame.SetCommand(ID_TOOL_TO_POINT, {[f] {
                                            Machine3DPort* view = f->Frame3D();
                                            if (!view) return;
                                            // Choosing the command again while it waits for a
                                            // click cancels the wait.
                                            if (view->GetNextClick() == CLICK_TOOL_TO_POINT)
                                                view->Escape();
                                            else
                                                view->SetNextClick(CLICK_TOOL_TO_POINT);
                                        },
                                        enabled,
                                        {}});
}

}  // namespace lathe
