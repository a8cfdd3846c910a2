#pragma once
// The lathe edition's "Tool Library" command: the tool library server's
// set-up, opened at the machine's current position on tool 0. What the
// operator confirmed reaches the machine: an invalid current tool becomes
// tool 0, an automatic changer checks its stations, the tool offset is
// published again. Whatever the answer, the 3D machine takes its tools
// again from the library. A server fault ends the command with a message,
// never the program.

#include <functional>

class QWidget;
struct ControlContext;

namespace lathe {

class CTToolLibrary;

// 1 when the operator confirmed, 0 for cancel, no library or a fault.
// resetToolTable is the 3D machine's (none without a 3D window).
int run_lathe_tool_library(QWidget* frame, ControlContext* ctx, CTToolLibrary& library,
                           const std::function<void()>& resetToolTable = {});
// The same on the running edition's library.
int run_lathe_tool_library_command(QWidget* frame, ControlContext* ctx);

// Installs the command and the server's set-up dialogs (start-up).
void install_lathe_tool_library_command();

}  // namespace lathe
