#include "control/lathe/ui/lathe_frame_commands.h"

#include "control/frame/app_strings.h"
#include "control/frame/main_frame.h"
#include "control/panels/common/frame_command_ids.h"

namespace lathe {

void install_lathe_frame_commands(CMainFrame& frame) {
    frame.SetCommand(ID_DRAWBAR, {[] {}, [] { return false; }, {}});
    frame.SetCommand(ID_TOOL_WIZARD, {[] {}, {}, {}});
    frame.SetCommand(ID_SET_AXIS_TO_ZERO, {[] {}, {}, {}});
    // No handler at all: the item stays disabled.
    frame.SetCommand(ID_TOOL_PROBE, {});
}

}  // namespace lathe
