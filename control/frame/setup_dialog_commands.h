#pragma once
// The actions of the main frame's set-up commands: goto, set position,
// backlash, set axis to zero, tool offsets, coordinate systems, soft limits,
// spindle and tool selection. Their state rules stay the frame's.

class CMainFrame;
class FrameHost;

void install_setup_dialog_commands(CMainFrame& frame, FrameHost& host);
