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

// Puts the set-up into new interpreters and the transform into the default table.
void canned_cycles_install();
