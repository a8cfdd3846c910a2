#pragma once
// Programmed coordinates become machine coordinates through a fixed chain:
// polar coordinates or unit conversion, work offset and tool length,
// scaling, rotation, and the base of incremental moves. Internal unit: the
// inch; a rotary fourth axis is in degrees.

#include <cstdint>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/geometry.h"

struct InterpreterContext;
struct BlockList;

// Millimetres to inches (1/25.4).
constexpr double kInchPerMillimetre = 0.03937007874015748;

// Converts a program point (mode 0 absolute or 1 incremental) to machine
// coordinates (mode 2); axes the interpreter has but the point does not give
// come unconverted from `reference` when one is given. Other modes are left alone.
void interp_program_to_machine(InterpreterContext* ctx, AxisPoint& point, const Point4* reference);
// The same conversion for a block's words that its motion will convert again
// (the end point of a compensation end): the transforms' memories stay as they were.
void interp_preview_program_to_machine(InterpreterContext* ctx, AxisPoint& point, const Point4* reference);
// The same for arc centres and direction vectors: no polar conversion, and
// rotation about the centre reference.
void interp_centre_to_machine(InterpreterContext* ctx, AxisPoint& point, const Point4* reference);

// --- polar coordinates ---------------------------------------------------------
void interp_polar_on(InterpreterContext* ctx, int32_t plane);
void interp_polar_off(InterpreterContext* ctx);
void interp_polar_apply(InterpreterContext* ctx, AxisPoint& point);

// --- scaling --------------------------------------------------------------------
// The scaling block (group 11): 0, or an error; may append a warning.
int32_t interp_scaling(InterpreterContext* ctx, BlockList* out);
// 1043 when a factor is too small (nothing changes then).
int32_t interp_set_scaling(InterpreterContext* ctx, const Point4& centre, const double factors[4]);
void interp_scaling_off(InterpreterContext* ctx);
void interp_scale_point(InterpreterContext* ctx, AxisPoint& point);
uint8_t interp_scaled_axes(const InterpreterContext* ctx);
double interp_scale_factor(const InterpreterContext* ctx, int axis);
bool interp_plane_nonuniform(const InterpreterContext* ctx, int32_t plane);
bool interp_plane_mirrored(const InterpreterContext* ctx, int32_t plane);

// --- rotation -------------------------------------------------------------------
// The rotation block (group 16): 0, or an error.
int32_t interp_rotation(InterpreterContext* ctx, BlockList* out);
void interp_set_rotation(InterpreterContext* ctx, const AxisPoint& centre, double degrees, int32_t plane);
void interp_rotation_off(InterpreterContext* ctx);
void interp_rotate_point(InterpreterContext* ctx, AxisPoint& point, Point4& reference);

// --- work offsets and tool length ---------------------------------------------------
// False (nothing changes) for an index outside the work-system table.
bool interp_select_work_system(InterpreterContext* ctx, int32_t index);
// Set position: the point (converted, absolute) names where the machine
// position is in program coordinates; its values become the new shift.
void interp_apply_g92(InterpreterContext* ctx, AxisPoint& point, const Point4& machinePosition);
void interp_set_length_offset(InterpreterContext* ctx, int32_t mode, double value, uint8_t axisMask);
const Point4& interp_work_offset(const InterpreterContext* ctx);
const Point4& interp_g92_shift(const InterpreterContext* ctx);
