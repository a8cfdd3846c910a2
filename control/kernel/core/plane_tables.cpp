#include "control/kernel/core/plane_tables.h"

namespace {

struct PlaneEntry {
    int mask;
    int first;
    int second;
};

constexpr PlaneEntry kPlanes[3] = {{3, 0, 1}, {5, 2, 0}, {6, 1, 2}};

// Plane numbers outside 0..2 fall back to XY rather than read past the table.
const PlaneEntry& plane(int index) { return kPlanes[(index >= 0 && index < 3) ? index : 0]; }

}  // namespace

int plane_axis_mask(int p) { return plane(p).mask; }
int plane_first_axis(int p) { return plane(p).first; }
int plane_second_axis(int p) { return plane(p).second; }
int plane_first_axis_bit(int p) { return 1 << plane(p).first; }
int plane_second_axis_bit(int p) { return 1 << plane(p).second; }

void plane_project(int p, const double* values, double out[2]) {
    out[0] = values[plane(p).first];
    out[1] = values[plane(p).second];
}

void vec3_sub(double out[3], const double a[3], const double b[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

void point_make(AxisPoint& out, const double values[4], uint8_t mask, uint32_t mode) {
    for (int i = 0; i < 4; ++i) out.v[i] = values[i];
    out.mode = (out.mode & ~0xFu) | (mode & 0xFu);
    out.mask = static_cast<uint8_t>((out.mask & ~0xFu) | (mask & 0xFu));
}

void point_midpoint(const AxisPoint& p, AxisPoint& q, uint8_t mask) {
    for (int i = 0; i < 4; ++i)
        if (mask & (1u << i)) q.v[i] = (p.v[i] + q.v[i]) / 2;
}
