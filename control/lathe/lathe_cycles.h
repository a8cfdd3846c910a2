#pragma once
// The lathe's canned cycles (group 9): drilling along Z (codes 4, 6, 7), arc
// roughing (13 counter-clockwise, 14 clockwise), multi-pass turning (15),
// facing (16) and threading (17) with an optional taper. The group step keeps
// the modal words and appends one CMD_CANNED_CYCLE per block; its transform
// checks the words and sets the cycle up into a LatheCycleState; the
// generator then emits one move per call until the repetitions are done.

#include <cstdint>

#include "control/kernel/core/block_list.h"
#include "control/kernel/core/command_records.h"

struct ExecEngine;
struct InterpreterContext;
struct KernelServices;

namespace lathe {

enum LatheCycleCode : int32_t {
    LATHE_DRILL = 4,
    LATHE_PECK = 6,
    LATHE_DRILL_FEED_OUT = 7,
    LATHE_ARC_CCW = 13,
    LATHE_ARC_CW = 14,
    LATHE_TURN = 15,  // also the straight pass routine once set up
    LATHE_FACE = 16,  // also the reverse-taper pass routine once set up
    LATHE_THREAD = 17,
};

// The axis the lathe drills along: Z, its first.
constexpr int kLatheCycleAxis = 0;
// The lathe's tolerance, in inches.
constexpr double kLatheTolerance = 1e-6;
// The smallest peck of code 6.
constexpr double kLatheMinimumPeck = 0.001;

struct LatheCycleState {
    CommandBlock* command = nullptr;  // the CMD_CANNED_CYCLE, owned
    bool finalPass = false;
    // Passes (15-17): taper R, signed depth per pass Q, current depth c,
    // total depth T, and d = end - start on both axes.
    double taper = 0, perPass = 0, depth = 0, totalDepth = 0;
    double delta[2] = {};
    // Arcs (13, 14): corner vector v, current radius t, arc radius a, step.
    double corner[2] = {};
    double radius = 0, arcRadius = 0, step = 0;
    bool negativeStepSide = false, negativeOtherSide = false;
    int depthAxis = 1, feedAxis = 0;  // arcs: the stepping axis and the other
    int pass = 1;
    bool thread = false;
    // The state a repetition starts from.
    double startRadius = 0;
    // This repetition has moved on by the incremental end point.
    bool movedOn = false;
};

// The group-9 step of a block: 0 or an InterpError.
int32_t lathe_canned_cycle_group(InterpreterContext* ctx, BlockList* out);
// The transform of CMD_CANNED_CYCLE: a sequence running the generator, or
// an error command with the code and its text.
CommandBlock* lathe_cycle_transform(ExecEngine* engine, CommandBlock* cycle);
// The sequence generator; without an engine it frees the state and the
// cycle command and returns 1.
int32_t lathe_cycle_generator(ExecEngine* engine, CommandBlock* sequence);

// The check of a cycle's required words (Z; R for 4, 6, 7; Q for 6, 13, 14,
// 17): 0 or the InterpError of the first missing word.
int32_t lathe_cycle_check_words(int32_t code, const InterpreterContext* interp);

// The set-ups of the transform: 0 or an InterpError.
int32_t lathe_arc_setup(LatheCycleState& state, const Point4& current);
int32_t lathe_pass_setup(LatheCycleState& state, const InterpreterContext* interp, const Point4& current);

// One step of a routine: emits at most one move and advances the step.
int32_t lathe_step_drill(LatheCycleState& state, ExecEngine* engine);
int32_t lathe_step_peck(LatheCycleState& state, ExecEngine* engine);
int32_t lathe_step_arc(LatheCycleState& state, ExecEngine* engine);
int32_t lathe_step_straight(LatheCycleState& state, ExecEngine* engine);
int32_t lathe_step_reverse_taper(LatheCycleState& state, ExecEngine* engine);

// Makes the kernel interpret group 9 the lathe's way (from the next engine).
void install_lathe_cycles(KernelServices& services);

}  // namespace lathe
