#include "Lib/Nolvex/milling/mill_transforms.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Lib/Nolvex/milling/mill_state.h"

namespace nolvex::milling {

namespace {

using turning::DecodedBlock;
using turning::kAxes;
using turning::kMotion;

bool is_arc(const DecodedBlock& d) { return d.moveKind == 2 || d.moveKind == 3; }

void swap_arc_direction(DecodedBlock& d) {
    if (!is_arc(d)) return;
    d.moveKind = d.moveKind == 2 ? 3 : 2;
    d.group[kMotion] = d.moveKind;
}

// The two axes of the plane, in turning order (counter-clockwise from the
// first to the second).
std::pair<int, int> plane_axes(int plane) {
    if (plane == 18) return {kZ, kX};
    if (plane == 19) return {kY, kZ};
    return {kX, kY};
}

void mirror(DecodedBlock& d) {
    const Transforms& t = mill().transforms;
    for (int a = 0; a < kAxes; ++a) {
        if (!t.mirror[a]) continue;
        if (a >= 3 || InPlane(d.plane, a)) swap_arc_direction(d);
        d.axisValue[a] = d.axisAbsolute[a] ? 2 * t.mirrorCentre[a] - d.axisValue[a] : -d.axisValue[a];
        if (is_arc(d) && a < 3) d.arcCentre[a] = -d.arcCentre[a];
    }
}

void scale(DecodedBlock& d) {
    const Transforms& t = mill().transforms;
    for (int a = 0; a < kAxes; ++a) {
        const double f = t.scaleFactor[a];
        if (f < 0 && (a >= 3 || InPlane(d.plane, a))) swap_arc_direction(d);
        const double centre = a < 3 ? t.scaleCentre[a] : 0;
        d.axisValue[a] = d.axisAbsolute[a] ? centre + f * (d.axisValue[a] - centre) : f * d.axisValue[a];
    }
    if (!is_arc(d)) return;
    for (int k = 0; k < 3; ++k) d.arcCentre[k] *= t.scaleFactor[k];
    const auto [p, q] = plane_axes(d.plane);
    d.arcRadius *= std::max(std::fabs(t.scaleFactor[p]), std::fabs(t.scaleFactor[q]));
}

void turn(double& u, double& v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double x = u * c - v * s, y = u * s + v * c;
    u = x;
    v = y;
}

}  // namespace

// The last programmed point becomes the point of the rotated frame that the
// tool stands on, so that the first move after G68 starts where the tool is.
void SetUpRotation(int plane) {
    Transforms& t = mill().transforms;
    const auto [p, q] = plane_axes(plane);
    double u = t.rotatedPoint[p] - t.rotationCentre[p], v = t.rotatedPoint[q] - t.rotationCentre[q];
    turn(u, v, -t.rotationAngle);
    t.lastPoint[p] = t.rotationCentre[p] + u;
    t.lastPoint[q] = t.rotationCentre[q] + v;
}

// Each plane word becomes the increment it asks for in the rotated frame
// (an unwritten word asks for none); that increment, turned, is the move.
void RotateBlockPoint(DecodedBlock& d) {
    Transforms& t = mill().transforms;
    const auto [p, q] = plane_axes(d.plane);
    double step[2];
    const int axes[2] = {p, q};
    for (int k = 0; k < 2; ++k) {
        const int a = axes[k];
        step[k] = d.axisAbsolute[a] ? d.axisValue[a] - t.lastPoint[a] : d.axisValue[a];
        t.lastPoint[a] += step[k];
    }
    turn(step[0], step[1], t.rotationAngle);
    for (int k = 0; k < 2; ++k) {
        const int a = axes[k];
        d.axisAbsolute[a] = 0;
        d.axisValue[a] = step[k];
        t.rotatedPoint[a] += step[k];
    }
    if (is_arc(d)) turn(d.arcCentre[p], d.arcCentre[q], t.rotationAngle);
}

void ApplyBlockTransforms(DecodedBlock& d) {
    const int kind = d.moveKind;
    const bool moves =
        kind == 0 || kind == 1 || kind == 2 || kind == 3 || kind == 31 || kind == 32 || kind == 74 || kind == 84;
    if (!moves) return;
    Transforms& t = mill().transforms;
    double programmed[3];
    for (int a = 0; a < 3; ++a) programmed[a] = d.axisAbsolute[a] ? d.axisValue[a] : t.lastPoint[a] + d.axisValue[a];
    mirror(d);
    if (d.group[kScalingSlot] == 51) scale(d);
    const bool rotated = d.group[kRotationSlot] == 68;
    if (rotated) RotateBlockPoint(d);
    // The rotation keeps its own point of the plane axes.
    for (int a = 0; a < 3; ++a)
        if (!rotated || !InPlane(d.plane, a)) t.lastPoint[a] = programmed[a];
}

}  // namespace nolvex::milling
