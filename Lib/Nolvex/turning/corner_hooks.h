#pragma once
// Where the chamfer, corner and angle stage and the contour capture join the
// executor. They resolve nothing yet: an angle request passes, a corner
// request reports "no corner", and no contour is captured.

namespace nolvex::turning {

// 0, or an error code.
int ResolveAngleMove(char* path, int kind, const double* start);
// -1 when there is no corner to insert; 0 when one was set up; else an error.
int ResolveCorner(char* path);

}  // namespace nolvex::turning
