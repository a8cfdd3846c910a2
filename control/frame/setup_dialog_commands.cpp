/*
 * Binds the set-up command ids to the functions that open their dialogs, and keeps the edition's
 * own installer in one shared slot. The frame actions fetch the control context from the host when
 * a command runs, not when it is installed, so a context that appears or changes later is picked
 * up. The edition's installer runs after the shared bindings, so it has to be set before
 * install_setup_dialog_commands is called.
 */
#include "control/frame/setup_dialog_commands.h"

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/panels/common/frame_command_ids.h"
#include "control/panels/setup_dialogs/dlg_axis_to_zero.h"
#include "control/panels/setup_dialogs/dlg_offsets.h"
#include "control/panels/setup_dialogs/dlg_sel_tool.h"
#include "control/panels/setup_dialogs/dlg_set_value.h"
#include "control/panels/setup_dialogs/dlg_setup_cs.h"
#include "control/panels/setup_dialogs/dlg_soft_limits.h"
#include "control/panels/setup_dialogs/dlg_spindle.h"
#include "control/panels/setup_dialogs/setup_values.h"
#include "control/frame/frame_host.h"
#include "control/frame/main_frame.h"
#include "control/tooling/app_tool_library.h"
#include "control/verify/machine3d/ui/cnc3d_frame.h"

namespace {
// A function-local static is built on first use, so the slot is ready even for a caller that runs
// during static initialization.
EditionSetupCommands& edition_commands() {
    static EditionSetupCommands install;
    return install;
}
}  // namespace

void set_edition_setup_commands(EditionSetupCommands install) { edition_commands() = std::move(install); }

// Returns a copy, so a caller can wrap the installer in a new function and set that one without
// the wrapper calling itself.
EditionSetupCommands edition_setup_commands() { return edition_commands(); }

// The lambdas keep bare pointers to frame and host; both must outlive the actions and the spindle
// service set below.
void install_setup_dialog_commands(CMainFrame& frame, FrameHost& host) {
    CMainFrame* parent = &frame;
    FrameHost* h = &host;
    // The goto feed, the drag resolution and the axis-to-zero choices live in
    // the application profile (the display decimals in the user's App.ini,
    // named at start-up).
    set_setup_profile_file(host.ProfilePath());
    // Goto is built here from the context, so without one the command does nothing; the other
    // actions pass the context on as it is.
    frame.SetAction(ID_GOTO_POSITION, [parent, h] {
        if (ControlContext* ctx = h->Context()) {
            CDlgGoto dialog(parent, ctx);
            dialog.RunModal(ctx, nullptr);
        }
    });
    frame.SetAction(ID_SET_POSITION, [parent, h] { set_position_command(parent, h->Context()); });
    frame.SetAction(ID_BACKLASH, [parent, h] { backlash_command(parent, h->Context()); });
    frame.SetAction(ID_SET_AXIS_TO_ZERO, [parent, h] { axis_to_zero_command(parent, h->Context()); });
    frame.SetAction(ID_SETUP_OFFSETS, [parent, h] { offsets_command(parent, h->Context()); });
    frame.SetAction(ID_SOFT_LIMITS, [parent, h] { soft_limits_command(parent, h->Context()); });
    frame.SetAction(ID_COORD_SYSTEMS, [parent, h] { coord_systems_command(parent, h->Context(), h->Controller()); });
    // Select Tool has no frame command yet: it comes with its rule here.
    frame.SetCommand(ID_SELECT_TOOL, {[parent, h] {
                                          SelectToolHost tools;
                                          tools.library = app_tool_library();
                                          tools.resetToolTable = [] {
                                              // Without a 3D machine model there is no table to
                                              // reset.
                                              if (auto model = machine3d::program_machine_model())
                                                  model->ResetToolTable();
                                          };
                                          select_tool_command(parent, h->Context(), tools);
                                      },
                                      [parent] { return parent->RuleAllows(ID_SELECT_TOOL); },
                                      {}});
    kernel_services().spindleDialog = [parent](ControlContext* ctx) { return spindle_dialog(ctx, parent); };
    // An empty std::function throws when called, hence the test.
    if (edition_commands()) edition_commands()(frame, host);
}
