#pragma once
// Joins the conveyors, the production line and the view overlays to the
// render windows: the mode-3 timer step, the overlays painted after each
// frame, and their text commands.

namespace ko3d {

void InstallLineHooks();

}  // namespace ko3d
