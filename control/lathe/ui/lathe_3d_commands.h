#pragma once
// The lathe's "Send Tool to Corner" and "Send Tool to Point" in the main
// frame: the corner is the lathe model's own move of the tool to the
// workpiece's origin, not a click mode, and both are offered only while the
// simulated machine stands idle with its turret ready, the spindle off and
// the 3D view shown. Neither item is ever checked.

class CMainFrame;
class FrameHost;

namespace lathe {

// Replaces the frame's mill versions of commands 33014 and 33015.
void install_lathe_3d_commands(CMainFrame& frame, FrameHost& host);

}  // namespace lathe
