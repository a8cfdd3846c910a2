#pragma once
// The machining planes (0 XY, 1 ZX, 2 YZ, the interpreter's plane numbers)
// and the axes each one uses, and small operations on axis points.

#include <cstdint>

#include "control/kernel/core/command_records.h"

namespace plane_detail {
struct PlaneEntry {
    int mask;
    int first;
    int second;
};
inline constexpr PlaneEntry kPlanes[3] = {{3, 0, 1}, {5, 2, 0}, {6, 1, 2}};
// Plane numbers outside 0..2 fall back to XY rather than read past the table.
constexpr const PlaneEntry& plane(int index) { return kPlanes[(index >= 0 && index < 3) ? index : 0]; }
}  // namespace plane_detail

// Inline: every arc asks for its plane's axes several times.
constexpr int plane_axis_mask(int p) { return plane_detail::plane(p).mask; }      // 3, 5, 6
constexpr int plane_first_axis(int p) { return plane_detail::plane(p).first; }    // 0, 2, 1
constexpr int plane_second_axis(int p) { return plane_detail::plane(p).second; }  // 1, 0, 2
constexpr int plane_first_axis_bit(int p) { return 1 << plane_detail::plane(p).first; }
constexpr int plane_second_axis_bit(int p) { return 1 << plane_detail::plane(p).second; }

// out[0] := values[first axis], out[1] := values[second axis].
void plane_project(int plane, const double* values, double out[2]);

// Copies four values and sets the low four bits of the mode word and of the
// axis mask, keeping their upper bits.
void point_make(AxisPoint& out, const double values[4], uint8_t mask, uint32_t mode);
// For each axis of the mask (at most four): q[i] := (p[i] + q[i]) / 2.
void point_midpoint(const AxisPoint& p, AxisPoint& q, uint8_t mask);

// out := a - b for three coordinates.
void vec3_sub(double out[3], const double a[3], const double b[3]);
