#pragma once
// The tool changer's calls into the 3D machine (station tools, the station
// at the spindle, the platter) reach the program's machine model through
// this view. On the user-interface thread they run at once; from another
// thread (a tool change on the run thread) they are posted to it, so a
// changer never waits for the window.

namespace machine3d {

// Installs the view in the kernel once; the model it serves is the one
// the 3D window holds at the time of each call.
void install_changer_view();

}  // namespace machine3d
