#pragma once
// Capture of a compound cycle's finishing contour: the blocks from N<P> to
// N<Q> are found in the program file, executed, and kept as the list of
// `ContourNode`s that the cycle steps walk.

namespace nolvex::turning {

// Runs in place of reading a line while a capture is requested; 0 or an
// error code (the list is then empty).
int CaptureContour(char* path);
void FreeContourList();

}  // namespace nolvex::turning
