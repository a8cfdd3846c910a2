#pragma once
// Scene files, navigation and demonstration scripts joined to the render
// windows: the loader of Open3D, Esc, the scroll bar, the mouse and the
// script step of the timer.

namespace ko3d {

void InstallSceneServices();

}  // namespace ko3d
