#pragma once
// The machining planes (0 XY, 1 ZX, 2 YZ, the interpreter's plane numbers)
// and the axes each one uses, and small operations on axis points.

#include <cstdint>

#include "control/kernel/core/command_records.h"

int plane_axis_mask(int plane);    // 3, 5, 6
int plane_first_axis(int plane);   // 0, 2, 1
int plane_second_axis(int plane);  // 1, 0, 2
int plane_first_axis_bit(int plane);
int plane_second_axis_bit(int plane);

// out[0] := values[first axis], out[1] := values[second axis].
void plane_project(int plane, const double* values, double out[2]);

// Copies four values and sets the low four bits of the mode word and of the
// axis mask, keeping their upper bits.
void point_make(AxisPoint& out, const double values[4], uint8_t mask, uint32_t mode);
// For each axis of the mask (at most four): q[i] := (p[i] + q[i]) / 2.
void point_midpoint(const AxisPoint& p, AxisPoint& q, uint8_t mask);

// out := a - b for three coordinates.
void vec3_sub(double out[3], const double a[3], const double b[3]);
