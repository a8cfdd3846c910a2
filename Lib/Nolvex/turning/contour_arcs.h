#pragma once
// Arc rules of a compound cycle's contour. They differ from the output
// stage's on purpose: the contour accepts a chord along the second plane axis
// that its radius falls short of by up to 2, and its start/end radius check
// has no zero-tolerance exemption.

namespace nolvex::turning {

enum NodeArcResult { kNodeArcOk = 0, kNodeArcUnreachable = 1, kNodeArcNoChord = 2 };

// Direction angle of (x, y) in [0, 2π); -999999.999 for the null vector.
double VectorAngle(double x, double y);

// Centre (relative to the start) of an arc of `motion` 2 or 3 with `radius`
// over `increment`, in `plane`; a negative radius takes the larger arc.
NodeArcResult NodeArcCentreFromRadius(double* centre, int motion, int plane, double radius, const double* increment,
                                      double tolerance);

// True when start and end radius differ by the tolerance or more.
bool CheckNodeArcRadius(int plane, const double* centre, const double* increment, double tolerance);

}  // namespace nolvex::turning
