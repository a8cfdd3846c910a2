#pragma once
// The main frame's tool dialogs: the tool library (32789), the tool set-up
// wizard (32886) and the tool-height sensor window (32984).

#include <functional>

class CControl;
class CMainFrame;
struct ControlContext;

// `wizardOpen` sets or clears the application's open-wizard flag.
void install_tool_dialog_commands(CMainFrame& frame, ControlContext* ctx, CControl* control,
                                  std::function<void(bool)> wizardOpen);
