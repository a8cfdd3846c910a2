/*
 * Picks a plane's coordinates out of axis arrays and does small arithmetic on points. The ZX plane
 * puts Z first, so projecting {1, 2, 3} onto plane 1 gives {3, 1}.
 */
#include "control/kernel/core/plane_tables.h"

void plane_project(int p, const double* values, double out[2]) {
    out[0] = values[plane_detail::plane(p).first];
    out[1] = values[plane_detail::plane(p).second];
}

void vec3_sub(double out[3], const double a[3], const double b[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

void point_make(AxisPoint& out, const double values[4], uint8_t mask, uint32_t mode) {
    for (int i = 0; i < 4; ++i) out.v[i] = values[i];
    // A mode of 0x35 given 0x2 becomes 0x32.
    out.mode = (out.mode & ~0xFu) | (mode & 0xFu);
    out.mask = static_cast<uint8_t>((out.mask & ~0xFu) | (mask & 0xFu));
}

void point_midpoint(const AxisPoint& p, AxisPoint& q, uint8_t mask) {
    for (int i = 0; i < 4; ++i)
        if (mask & (1u << i)) q.v[i] = (p.v[i] + q.v[i]) / 2;
}
