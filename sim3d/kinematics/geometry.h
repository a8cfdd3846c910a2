#pragma once
// The small angle and geometry functions the robot and machine code share.
// Angles use the subsystem's own constants (pi as 3.141592), so results
// match the joint values hosts have always been sent.

#include <initializer_list>
#include <string>

#include "sim3d/render/rwl.h"

namespace ko3d {

inline constexpr float kPi = 3.141592f;
inline constexpr float kHalfPi = 1.570796f;
inline constexpr float kDegToRad = 0.017453289f;

// The angle of the vector (x, y) in radians, -kPi..kPi.
float AngleOfVector(float x, float y);
void SinCos(float angle, float& sine, float& cosine);
// x' = x cos a + z sin a, z' = z cos a - x sin a.
void RotateInXZ(float& x, float& z, float angle);
float PointDistance(const RwV3d& a, const RwV3d& b);
// Into 0..360 (360 itself stays), from any number of turns.
float NormalizeDegrees(float a);
// The turn about y of a matrix whose first row is (m00, ., m02), radians:
// the direction of that row in the ground plane, so a scale does not change
// it. Turning towards -z counts as positive; a row on the x axis reads 0 or -pi.
double RowHeadingRadians(double m00, double m02);
// Which way a clump faces in the world: its rotation about y, degrees.
float ClumpHeading(RwClump clump);
// A world point in the frame of a clump (its world matrix undone).
RwV3d WorldPointInFrameOf(RwClump frame, const RwV3d& world);

// What ClumpExtent returns: the box (0) or one coordinate of it.
enum ExtentWhat : int { kExtentBox = 0, kMaxX, kMinX, kMaxY, kMinY, kMaxZ, kMinZ };
// The world extent of a clump's origin and vertices; what 0 fills min and max.
float ClumpExtent(RwClump clump, int what, RwV3d* min, RwV3d* max);
RwClump GetRootClump(RwClump clump);
// Sets the render state of the part of each tag in turn, stopping at the
// first tag without a part (1 hides, 2 shows).
void SetTaggedClumpsState(RwClump clump, int state, std::initializer_list<int> tags);
// The library's name preparation, cut at the first ';'.
std::string CutRwxName(std::string text);

}  // namespace ko3d
