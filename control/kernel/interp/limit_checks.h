#pragma once
// Soft-limit tests of a straight move (with optional clipping) and of an arc
// against a limit box. Only the first three axes take part, those whose bits
// are set in the low three bits of the flags.

#include <array>
#include <cstdint>

struct AxisLimits {
    double low = 0;
    double high = 0;
};
using LimitBox = std::array<AxisLimits, 4>;

constexpr uint32_t LIMIT_AXES_MASK = 0x7;
constexpr uint32_t LIMIT_CLIP = 0x10;          // pull the end back into the box
constexpr uint32_t LIMIT_GIVEN_RADIUS = 0x20;  // arcs: use the given radius

// 1 when the move from start to end leaves the box. With LIMIT_CLIP the end
// point of a violating move is pulled back along the move onto the box.
int limits_check_move(const double* start, double* end, const LimitBox& limits, uint32_t flags);

// 1 when the arc leaves the box. The arc lies in the plane of coordinates 0
// and 1 of the points (and of the box); centreOffset is the centre relative
// to the start.
int arc_limits_check(const double* start, const double* end, const double* centreOffset, double radius,
                     bool counterClockwise, const LimitBox& box, uint32_t flags);
