#pragma once
// The actions of the main frame's set-up commands: goto, set position,
// backlash, set axis to zero, tool offsets, coordinate systems, soft limits,
// spindle and tool selection. Their state rules stay the frame's.

#include <functional>

class CMainFrame;
class FrameHost;

void install_setup_dialog_commands(CMainFrame& frame, FrameHost& host);

// The edition's own builds of the set-up dialogs, installed over the shared
// ones (the lathe's show Z and X); empty: the shared ones.
using EditionSetupCommands = std::function<void(CMainFrame& frame, FrameHost& host)>;
void set_edition_setup_commands(EditionSetupCommands install);
// The edition's set-up commands installed so far (to add to them).
EditionSetupCommands edition_setup_commands();
