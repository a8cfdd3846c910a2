#pragma once
// Cutter compensation as the look-ahead sees it: the state that the
// look-ahead sets up from compensation start and mode blocks, the records
// the compensation holds, and the compensation step itself. The step is
// installed by the compensator; until one is installed, moves pass through
// unchanged (the tool centre follows the programmed path) and the blocks
// held back behind them keep their order.

#include <cstdint>

#include "control/kernel/core/block_list.h"
#include "control/kernel/core/command_records.h"

struct ExecEngine;

enum CompPhase : int32_t {
    COMP_PHASE_OFF = 0,
    COMP_PHASE_LEFT = 1,
    COMP_PHASE_RIGHT = 2,
    COMP_PHASE_ENDING = 3,
    COMP_PHASE_CANCELLED = 4,
};

struct CutterCompState {
    int32_t phase = COMP_PHASE_OFF;
    int32_t plane = 0;
    int first = 0, second = 1;  // the plane's axes
    uint8_t mask = 0x3;
    int32_t reg = 0;  // offset register (D)
    bool directionGiven = false;
    AxisPoint direction{};
    int depth = 1;                 // look-ahead depth, 1..32
    CommandBlock* kept = nullptr;  // released with the next cancel
};

// The compensation step: takes one block while the phase is 1..3; released
// blocks go to `out`, blocks waiting behind the compensation are in `hold`.
// 0 or an InterpError.
using CompStep = int32_t (*)(ExecEngine* engine, CommandBlock* block, BlockList* out, BlockList* hold);
// Lets go of everything the compensator holds (see comp_release_for_barrier).
using CompRelease = void (*)(BlockList* out, BlockList* hold);
// Turns a re-read tool position into the programmed point (see comp_resume_at).
using CompResume = void (*)(Point4& position, const Point4& programmed);

CutterCompState& comp_state();
// Phases 1 to 3: compensation is on or ending.
bool comp_active();
// A start block (left or right): the plane on a fresh start, then the
// register, the side and the start direction.
void comp_begin(const CommandBlock* start);
void comp_set_mode(int32_t mode);
// Replaces the kept record (freeing the one before).
void comp_keep_block(CommandBlock* block);
// Frees the kept record and what the compensator holds, and returns to
// phase 0 (the depth stays).
void comp_reset();
// True and the depth set for 1..32.
bool comp_set_depth(int depth);
int comp_depth();

// Installs the compensator's step, what comp_reset must also forget of it,
// and its answers to a barrier; null restores the pass-through.
void comp_set_step(CompStep step, void (*clear)() = nullptr, CompRelease release = nullptr,
                   CompResume resume = nullptr);
int32_t comp_step(ExecEngine* engine, CommandBlock* block, BlockList* out, BlockList* hold);

// The look-ahead reads no further line until a block that the compensation
// holds has run (a pause that lets the operator jog, an input jump): no
// further move can come to place the corner of the path held so far. The
// path ends there, as at the end of a program, and everything held goes to
// `out`; compensation stays on.
void comp_release_for_barrier(BlockList* out, BlockList* hold);
// The machine position re-read into the interpreter after such a release
// (the operator may have jogged): the tool stands beside the programmed
// path by its offset, so the interpreter takes `position` less that offset
// (`programmed` is the interpreter's point before the re-read), and the
// path goes on from where the tool stands.
void comp_resume_at(Point4& position, const Point4& programmed);
