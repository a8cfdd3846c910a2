#pragma once
// Canned drilling cycles. The interpreter keeps a cycle's levels and words
// in its context, positions over each hole with a rapid and appends one
// CMD_CANNED_CYCLE per hole block; the transform of that record checks the
// words the cycle needs and replaces it by a sequence that emits the
// cycle's third-axis moves one step per call, hole after hole.
//
// Rigid tapping moves the spindle and the feed axis together, which only a
// back-end can do: it plugs in through RigidTapper.

#include <cstdint>

#include "control/kernel/core/block_list.h"
#include "control/kernel/core/command_records.h"

struct InterpreterContext;
struct ExecEngine;

// Cycle kinds (first-set group 9 values).
enum CycleKind : int32_t {
    CYCLE_NONE = 0,
    CYCLE_DRILL = 4,
    CYCLE_DRILL_DWELL = 5,
    CYCLE_PECK = 6,
    CYCLE_FEED_OUT_FAST = 7,
    CYCLE_FEED_OUT = 8,
    CYCLE_BORE_SPINDLE_STOP = 9,
    CYCLE_BORE_DWELL = 12,
    CYCLE_RIGID_TAP = 13,
};

// Words a cycle kind needs (checked in this order: Z, R, Q, P).
enum CycleRequired : uint8_t {
    CYCLE_NEEDS_Z = 0x1,
    CYCLE_NEEDS_R = 0x2,
    CYCLE_NEEDS_Q = 0x4,
    CYCLE_NEEDS_P = 0x8,
};

// Clearance above the previous peck when the drill goes back down.
constexpr double kPeckClearance = 0.0005;
// The feed out of kind 7 runs this much faster than the cycle's feed.
constexpr double kFastFeedOutFactor = 1.6;

// --- set-up (interpreter) ------------------------------------------------------
// The block's cycle step: 0 or an InterpError.
int32_t interp_canned_cycle(InterpreterContext* ctx, BlockList* out);

// The pieces of a cycle set-up on the cycle's own axis (the mill drills along
// its third axis, the lathe along its first), for every edition's set-up.
// The R word, read like a program value of `axis` beside the initial level,
// becomes the R level.
void interp_cycle_set_r_level(InterpreterContext* ctx, double word, int axis);
// The bottom from the end point's value on `axis`; an incremental value is a
// depth below the R level when `depthFromR`, else a move from the block start.
void interp_cycle_take_bottom(InterpreterContext* ctx, const AxisPoint& end, int axis, bool depthFromR);
// The rapid over the hole from its words beside the cycle axis: 0 or an
// InterpError.
int32_t interp_cycle_position_over_hole(InterpreterContext* ctx, const AxisPoint& hole, BlockList* out);

// --- execution (look-ahead) -----------------------------------------------------
CommandBlock* transform_canned_cycle(ExecEngine* engine, CommandBlock* cycle);
// 0, or the error of the first missing word.
int32_t cycle_check_words(uint8_t required, const InterpreterContext* interp);
uint8_t cycle_required_words(int32_t kind);
// The sequence generator; a null engine frees the cycle block.
int32_t cycle_step(ExecEngine* engine, CommandBlock* sequence);

// Step functions: each emits the next move(s) of the current hole and
// advances cycle->cycle.holeStep (-1 when the hole is done). 1.
int32_t cycle_step_drill(CommandBlock* cycle, ExecEngine* engine);
int32_t cycle_step_peck(CommandBlock* cycle, ExecEngine* engine);
int32_t cycle_step_bore_spindle_stop(CommandBlock* cycle, ExecEngine* engine);

// The back-end's rigid tapping: one step per call like the step functions
// above (the same holeStep protocol).
class RigidTapper {
public:
    virtual ~RigidTapper() = default;
    virtual int32_t TapStep(CommandBlock* cycle, ExecEngine* engine) = 0;
};
// Null: the machine cannot tap; a tapping cycle stops the run with
// "Error: Tapping Cycle Not Supported".
void cycle_set_rigid_tapper(RigidTapper* tapper);

// Emits a third-axis move of a cycle step to `target` (machine coordinates)
// from the interpreter's block start; the interpreter's third axis follows.
void cycle_emit_z(ExecEngine* engine, uint32_t type, double target, double feed);
// The same on any axis of the cycle.
void cycle_emit_axis(ExecEngine* engine, uint32_t type, int axis, double target, double feed);

// Later repetitions of an incremental hole move on by the hole's distance,
// from where the last step left the machine, in a call of their own.
void cycle_move_to_next_hole(ExecEngine* engine, const CannedCycleData& c);

// The drilling and pecking steps along `axis`, for the editions whose cycles
// drill along another axis than the third; a peck ends at the bottom once
// within `tolerance` of it.
int32_t cycle_step_drill_on(CommandBlock* cycle, ExecEngine* engine, int axis);
int32_t cycle_step_peck_on(CommandBlock* cycle, ExecEngine* engine, int axis, double tolerance);

// Puts the set-up into new interpreters and the transform into the default table.
void canned_cycles_install();
