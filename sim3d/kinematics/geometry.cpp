/*
 * Small geometry helpers for robot and machine code: plane angles, distances, headings, extents
 * and access to parts of a clump. The functions that need world positions fetch the clump's world
 * matrix into a matrix object they create and destroy themselves, so every path has to reach the
 * destroy call.
 */
#include "sim3d/kinematics/geometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ko3d {

// Divides the smaller component by the larger, so the ratio stays within 1 and the zero vector
// gives 0 without a division. For (-1, 1) the base is about 0.785 and the result kPi - 0.785,
// about 2.356. The negative x axis gives -kPi, not kPi.
float AngleOfVector(float x, float y) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    float base = 0;
    if (ay < ax) {
        base = std::atan(ay / ax);
    } else if (y != 0) {
        base = kHalfPi - std::atan(ax / ay);
    }
    if (x >= 0) return y >= 0 ? base : -base;
    return y > 0 ? kPi - base : base - kPi;
}

void SinCos(float angle, float& sine, float& cosine) {
    sine = std::sin(angle);
    cosine = std::cos(angle);
}

void RotateInXZ(float& x, float& z, float angle) {
    float s = 0, c = 0;
    SinCos(angle, s, c);
    const float nx = x * c + z * s;
    // Needs the old x, which is why the new one waits in nx.
    z = z * c - x * s;
    x = nx;
}

float PointDistance(const RwV3d& a, const RwV3d& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// 725 goes to 365 and then 5, -30 becomes 330, and -360 becomes 0.
float NormalizeDegrees(float a) {
    while (a > 360) a -= 360;
    while (a < -360) a += 360;
    if (a < 0) a += 360;
    return a;
}

float ClumpHeading(RwClump clump) {
    // The world matrix: objects are placed through their joints, parts turn
    // with the objects they hang on, so neither the own matrix nor the joint
    // alone says which way a clump faces. Its own matrix object keeps the
    // callers' scratch matrix untouched.
    const RwMatrix m = RwCreateMatrix();
    RwGetClumpLTM(clump, m);
    const double heading = RowHeadingRadians(RwGetMatrixElement(m, 0, 0), RwGetMatrixElement(m, 0, 2));
    RwDestroyMatrix(m);
    return static_cast<float>(heading / (kPi / 180));
}

// The absolute value keeps atan2 within 0..pi, and the sign is then set from m02 alone. A row of
// (0, ., -1) gives +pi/2. With m02 at 0 the second branch applies, so a row along -x reads -pi.
double RowHeadingRadians(double m00, double m02) {
    const double turn = std::atan2(std::fabs(m02), m00);
    return m02 < 0 ? turn : -turn;
}

RwV3d WorldPointInFrameOf(RwClump frame, const RwV3d& world) {
    const RwMatrix ltm = RwCreateMatrix(), inverse = RwCreateMatrix();
    RwGetClumpLTM(frame, ltm);
    RwInvertMatrix(ltm, inverse);
    RwV3d local{};
    RwTransformPoint(&world, inverse, &local);
    RwDestroyMatrix(ltm);
    RwDestroyMatrix(inverse);
    return local;
}

float ClumpExtent(RwClump clump, int what, RwV3d* min, RwV3d* max) {
    RwV3d origin;
    RwGetClumpOrigin(clump, &origin);
    // Starting from the origin gives a clump without vertices a box of one point.
    RwV3d lo = origin, hi = origin;
    const RwMatrix ltm = RwCreateMatrix();
    RwGetClumpLTM(clump, ltm);
    const int count = RwGetClumpNumVertices(clump);
    // The library numbers vertices from 1.
    for (int n = 1; n <= count; ++n) {
        RwV3d own, world;
        RwGetClumpVertex(clump, n, &own);
        RwTransformPoint(&own, ltm, &world);
        lo = {std::min(lo.x, world.x), std::min(lo.y, world.y), std::min(lo.z, world.z)};
        hi = {std::max(hi.x, world.x), std::max(hi.y, world.y), std::max(hi.z, world.z)};
    }
    RwDestroyMatrix(ltm);
    switch (what) {
    case kExtentBox:
        if (min) *min = lo;
        if (max) *max = hi;
        return 0;
    case kMaxX: return hi.x;
    case kMinX: return lo.x;
    case kMaxY: return hi.y;
    case kMinY: return lo.y;
    case kMaxZ: return hi.z;
    case kMinZ: return lo.z;
    default: return 0;
    }
}

// Falls back to the clump itself when the library names no root, so callers get back a usable
// handle for any clump they had.
RwClump GetRootClump(RwClump clump) {
    const RwClump root = RwGetClumpRoot(clump);
    return root ? root : clump;
}

void SetTaggedClumpsState(RwClump clump, int state, std::initializer_list<int> tags) {
    for (int tag : tags) {
        // A 0 ends the list early, so rows with unused tag places can be passed as they are.
        if (tag == 0) return;
        const RwClump part = RwFindTaggedClump(clump, tag);
        if (!part) return;
        RwSetClumpState(part, state);
    }
}

std::string CutRwxName(std::string text) {
    // The library works on a writable, NUL-terminated buffer, so the text is copied out of the
    // string first.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    RwPrepareShapeName(buffer.data());
    std::string prepared(buffer.data());
    const std::size_t cut = prepared.find(';');
    if (cut != std::string::npos) prepared.resize(cut);
    return prepared;
}

}  // namespace ko3d
