/*
 * Connects the tool library command to its dialog and enables it by the frame's rule.
 */
#include "control/shell/app/tool_dialog_commands.h"

#include "control/shell/app/main_frame.h"
#include "control/tooling/ui/dlg_tools.h"

namespace {
enum : unsigned { ID_TOOL_LIBRARY = 32789 };
}  // namespace

void install_tool_dialog_commands(CMainFrame& frame, ControlContext* ctx, std::function<void(bool)> wizardOpen) {
    (void)wizardOpen;
    // The functions keep a reference to frame and the bare ctx pointer, so both must outlive the
    // command.
    frame.SetCommand(ID_TOOL_LIBRARY, {[&frame, ctx] { run_tool_library_dialog(&frame, ctx); },
                                       [&frame] { return frame.RuleAllows(ID_TOOL_LIBRARY); },
                                       {}});
}
