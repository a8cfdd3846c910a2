#pragma once
// The mill commands a lathe does not have: no drawbar (also not through an
// output mapped to it), no tool wizard, no set-axis-to-zero dialog and no
// tool-height sensor. Their items are hidden; a key or a message that still
// sends one does nothing, so a turret never loses its tool to a drawbar.

class CMainFrame;

namespace lathe {

void install_lathe_frame_commands(CMainFrame& frame);

}  // namespace lathe
