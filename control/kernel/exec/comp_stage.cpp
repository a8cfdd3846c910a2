/*
 * Holds the one compensation state of the program and forwards blocks to whichever compensator is
 * installed. The look-ahead sets side, plane and register through comp_begin, then passes blocks
 * to comp_step, which calls the installed step or the built-in pass-through. Both work on the same
 * shared state, so the phase they leave decides how the next block is treated.
 */
#include "control/kernel/exec/comp_stage.h"

#include "control/kernel/core/plane_tables.h"

namespace {

CutterCompState g_state;

// Without a compensator every block passes on in order: what waited behind
// the compensation first, then the block. A cancel also releases the kept
// record, and the phase follows the end and cancel blocks.
int32_t pass_through(ExecEngine*, CommandBlock* block, BlockList* out, BlockList* hold) {
    // Held blocks were programmed earlier, so they must leave before this one.
    blist_append_list(out, hold);
    switch (block->type) {
    case CMD_COMP_CANCEL:
        if (g_state.kept) blist_push_back(out, g_state.kept);
        // The output list owns the record now; a pointer left here would let comp_reset free it a
        // second time.
        g_state.kept = nullptr;
        g_state.phase = COMP_PHASE_CANCELLED;
        break;
    case CMD_COMP_END: g_state.phase = COMP_PHASE_ENDING; break;
    case CMD_COMP_OFFSET: g_state.reg = block->intValue; break;
    case CMD_FEED_MOVE:
    case CMD_RAPID:
    case CMD_ARC_CW:
    case CMD_ARC_CCW:
        // The first move after the end block completes the exit.
        if (g_state.phase == COMP_PHASE_ENDING) g_state.phase = COMP_PHASE_OFF;
        break;
    default: break;
    }
    blist_push_back(out, block);
    return 0;
}

// Without a compensator nothing waits but the held blocks themselves.
void release_held(BlockList* out, BlockList* hold) { blist_append_list(out, hold); }

CompStep g_step = pass_through;
void (*g_clear)() = nullptr;
CompRelease g_release = release_held;
CompResume g_resume = nullptr;

}  // namespace

CutterCompState& comp_state() { return g_state; }

// Relies on the numeric order of the phases: 1 to 3 count as active, 0 and 4 do not.
bool comp_active() { return g_state.phase >= COMP_PHASE_LEFT && g_state.phase <= COMP_PHASE_ENDING; }

void comp_begin(const CommandBlock* start) {
    const CompStartData& data = start->compStart;
    // A change of side while compensation is on keeps the plane it was started in.
    if (g_state.phase == COMP_PHASE_OFF) {
        g_state.plane = data.plane;
        g_state.first = plane_first_axis(data.plane);
        g_state.second = plane_second_axis(data.plane);
        g_state.mask = static_cast<uint8_t>(plane_axis_mask(data.plane));
    }
    g_state.reg = data.reg;
    g_state.phase = start->type == CMD_COMP_START_LEFT ? COMP_PHASE_LEFT : COMP_PHASE_RIGHT;
    g_state.directionGiven = data.directionGiven != 0;
    if (g_state.directionGiven) g_state.direction = data.direction;
}

void comp_set_mode(int32_t mode) {
    g_state.phase = mode;
    g_state.directionGiven = false;
}

void comp_keep_block(CommandBlock* block) {
    // Keeping the same block again must not free it.
    if (g_state.kept && g_state.kept != block) block_free(g_state.kept);
    g_state.kept = block;
}

void comp_reset() {
    if (g_clear) g_clear();
    block_free(g_state.kept);
    g_state.kept = nullptr;
    g_state.phase = COMP_PHASE_OFF;
    g_state.directionGiven = false;
}

bool comp_set_depth(int depth) {
    // A depth out of range leaves the former one in force.
    if (depth < 1 || depth > 32) return false;
    g_state.depth = depth;
    return true;
}

int comp_depth() { return g_state.depth; }

void comp_set_step(CompStep step, void (*clear)(), CompRelease release, CompResume resume) {
    // The other three functions count only together with a step, so parts of two compensators are
    // never mixed. A step without a release function gets the plain release of held blocks.
    g_step = step ? step : pass_through;
    g_clear = step ? clear : nullptr;
    g_release = step && release ? release : release_held;
    g_resume = step ? resume : nullptr;
}

int32_t comp_step(ExecEngine* engine, CommandBlock* block, BlockList* out, BlockList* hold) {
    return g_step(engine, block, out, hold);
}

void comp_release_for_barrier(BlockList* out, BlockList* hold) { g_release(out, hold); }

void comp_resume_at(Point4& position, const Point4& programmed) {
    // Without a resume function the position stays as it was read.
    if (g_resume) g_resume(position, programmed);
}
