// The main frame's commands of the 3D machine window: showing it, the
// camera and click modes of the 3D control, the workpiece, and the cell and
// machine set-up. Without a 3D window they are all disabled. While the
// emulation is shown, the click modes and the camera are those of its 3D
// pane.

#include "control/emulation/ui/emul_3d_toolbar.h"
#include "control/emulation/ui/emul_session.h"
#include "control/kernel/core/control_context.h"
#include "control/panels/common/frame_command_ids.h"
#include "control/frame/frame_host.h"
#include "control/frame/machine_3d_port.h"
#include "control/frame/main_frame.h"

namespace {

// One row of the click-mode table. Add3DCommands turns each row into a command whose action
// toggles mode, whose enabled test depends on sendsTool, and whose pressed state compares the
// current mode with this one.
struct ClickCommand {
    unsigned id;
    short mode;
    bool sendsTool;  // only on the simulated machine, idle, with the model ready
};

// A new click mode needs only a row here, because the loop in Add3DCommands registers whatever the
// table holds. The two rows marked true get the stricter enabled test.
constexpr ClickCommand kClickCommands[] = {
    {ID_REDIRECT_CAMERA, CLICK_REDIRECT_CAMERA, false}, {ID_FOLLOW_ME, CLICK_FOLLOW_ME, false},
    {ID_DRAG_IMAGE, CLICK_DRAG_IMAGE, false},           {ID_TOOL_TO_CORNER, CLICK_TOOL_TO_CORNER, true},
    {ID_TOOL_TO_POINT, CLICK_TOOL_TO_POINT, true},
};

}  // namespace

// The null test comes first, so callers may ask without a 3D window and get false. Being visible
// is not enough: a window that is minimised or behind another child counts as unusable, which
// disables the commands built on this test.
bool CMainFrame::View3DUsable() const {
    // The emulation's own 3D screen comes with the emulation.
    return frame3d_ && frame3d_->IsVisible() && !frame3d_->IsMinimised() && frame3d_->IsActiveChild();
}

// Gives the toolbar that takes over the click and camera commands, or null when there is no
// emulation, the edition is not 1, or the emulation has no frame or 3D pane yet. Callers read null
// as "use frame3d_ instead", so it is looked up afresh on each call and never kept.
emul::CDlgEmul3DToolBar* CMainFrame::EmulationToolBar3D() const {
    if (!emulation_ || host_.Edition() != 1 || !emulation_->Frame()) return nullptr;
    emul::CEmulView3D* pane = emulation_->Frame()->GetView3D();
    return pane ? pane->ToolBar() : nullptr;
}

// Choosing the mode that is already active cancels it; choosing another replaces it. With an
// emulation toolbar the whole decision is left to the toolbar and frame3d_ is not touched.
void CMainFrame::ToggleClickMode(short mode) {
    if (emul::CDlgEmul3DToolBar* bar = EmulationToolBar3D()) {
        bar->ToggleClickMode(mode);
        return;
    }
    if (!frame3d_) return;
    // For example, with CLICK_FOLLOW_ME pending, a second press of Follow Me calls Escape, while a
    // press of Drag Image goes straight to CLICK_DRAG_IMAGE without an Escape between.
    if (frame3d_->GetNextClick() == mode)
        frame3d_->Escape();
    else
        frame3d_->SetNextClick(mode);
}

void CMainFrame::Add3DCommands() {
    auto usable = [this] { return View3DUsable(); };
    // A missing context counts as idle here, since there is no run to disturb. A caller that needs
    // a real context must test for it separately.
    auto idle = [this] {
        const ControlContext* ctx = host_.Context();
        return !(ctx && ctx->HasRunFlags(RUN_RUNNING));
    };
    SetCommand(ID_SHOW_3D, {[this] {
                                if (!frame3d_) return;
                                // The order of the cases matters: each press takes one step
                                // towards having the window in front, and only a window already
                                // there is hidden. A visible window behind another child is
                                // therefore activated by the first press and hidden by the second.
                                if (frame3d_->IsMinimised())
                                    frame3d_->Restore();
                                else if (!frame3d_->IsVisible())
                                    frame3d_->ShowAndActivate();
                                else if (!frame3d_->IsActiveChild())
                                    frame3d_->Activate();
                                else
                                    frame3d_->Hide();
                            },
                            [this] { return frame3d_ != nullptr; },
                            [this] {
                                // Checked under the same conditions that lead the action to its
                                // Hide branch, so a checked item means the next press hides the
                                // window.
                                return frame3d_ && frame3d_->IsVisible() && !frame3d_->IsMinimised() &&
                                       frame3d_->IsActiveChild();
                            }});
    for (const ClickCommand& c : kClickCommands) {
        // Copied out of the row so that the lambdas, which outlive this loop, hold plain values
        // and no reference to c.
        const short mode = c.mode;
        const bool sendsTool = c.sendsTool;
        SetCommand(c.id, {[this, mode] { ToggleClickMode(mode); },
                          [this, usable, idle, sendsTool] {
                              // With the emulation shown, its toolbar alone decides. The window,
                              // context and idle tests below apply only to the main 3D window.
                              if (emul::CDlgEmul3DToolBar* bar = EmulationToolBar3D())
                                  return bar->HasControl() && (!sendsTool || bar->SendToolAllowed());
                              if (!usable()) return false;
                              if (!sendsTool) return true;
                              const ControlContext* ctx = host_.Context();
                              // The context is tested explicitly because idle() answers true
                              // without one. Sending a tool then needs all of: the simulation
                              // kind, no run in progress, and a machine model in the ready state.
                              return ctx && ctx->kind == KIND_SIMULATION && idle() &&
                                     frame3d_->MachineState() == kMachine3DReady;
                          },
                          [this, mode] {
                              if (emul::CDlgEmul3DToolBar* bar = EmulationToolBar3D()) return bar->ModePressed(mode);
                              return frame3d_ && frame3d_->GetNextClick() == mode;
                          }});
    }
    // The emulation's camera commands need only its 3D window's camera.
    auto cameraUsable = [this, usable] {
        // Shared by saving and restoring the camera, so both are enabled and disabled together.
        emul::CDlgEmul3DToolBar* bar = EmulationToolBar3D();
        return bar ? bar->HasControl() : usable();
    };
    SetCommand(ID_SAVE_CAMERA, {[this] {
                                    if (emul::CDlgEmul3DToolBar* bar = EmulationToolBar3D()) {
                                        bar->SaveCamera();
                                        return;
                                    }
                                    if (!frame3d_) return;
                                    frame3d_->SaveCameraPos();
                                    // Keeps the position in the window's stored camera, the same
                                    // place ID_RESTORE_CAMERA reads from.
                                    frame3d_->GetCameraPos(frame3d_->StoredCamera());
                                },
                                cameraUsable,
                                {}});
    SetCommand(ID_RESTORE_CAMERA, {[this] {
                                       if (emul::CDlgEmul3DToolBar* bar = EmulationToolBar3D()) {
                                           bar->RestoreCamera();
                                           return;
                                       }
                                       if (frame3d_) frame3d_->SetCameraPos(frame3d_->StoredCamera());
                                   },
                                   cameraUsable,
                                   {}});
    SetCommand(ID_WORKPIECE, {[this] {
                                  if (!frame3d_) return;
                                  // A reference to the window's own flag, so the flip is stored at
                                  // once and the checked state below, which reads the same flag,
                                  // follows it.
                                  bool& shown = frame3d_->WorkpieceShown();
                                  shown = !shown;
                                  frame3d_->SetWorkpieceVisible(shown);
                              },
                              usable, [this] { return frame3d_ && frame3d_->WorkpieceShown(); }});
    // For workpiece and machine commands that must not act during a run. Plain usable is kept for
    // those allowed while running, such as showing the workpiece or setting up the cell.
    auto usableIdle = [usable, idle] { return usable() && idle(); };
    SetCommand(ID_SAVE_WORKPIECE, {[this] {
                                       if (frame3d_) frame3d_->SaveWorkpiece();
                                   },
                                   usableIdle,
                                   {}});
    SetCommand(ID_RESET_WORKPIECE, {[this] {
                                        if (frame3d_) frame3d_->Render();
                                    },
                                    usableIdle,
                                    {}});
    SetCommand(ID_RELOAD_MACHINE, {[this] {
                                       if (!frame3d_) return;
                                       frame3d_->UpdateWindow();
                                       frame3d_->Initialize();
                                   },
                                   usableIdle,
                                   {}});
    SetCommand(ID_SETUP_CELL, {[this] {
                                   if (!frame3d_) return;
                                   const std::string path = frame3d_->GetResourcePath();
                                   // The dialog edits this copy. If it is cancelled, the window's
                                   // cells stay as they were and nothing is written.
                                   CellTexts texts = frame3d_->Cells();
                                   if (!frame3d_->RunCellDialog(path, texts)) return;
                                   // The edited texts must be put back before SerializeEnvironment
                                   // is called, or it would work with the old cells.
                                   frame3d_->Cells() = texts;
                                   frame3d_->SerializeEnvironment(true);
                                   frame3d_->SetTableVisible();
                               },
                               usable,
                               {}});
    SetCommand(ID_SETUP_MACHINE, {[this] {
                                      // Accepting the dialog goes through the reload command, so
                                      // the machine is rebuilt by the same steps as when the
                                      // operator asks for a reload.
                                      if (frame3d_ && frame3d_->RunMachineDialog()) OnCommand(ID_RELOAD_MACHINE);
                                  },
                                  usableIdle,
                                  {}});
}
