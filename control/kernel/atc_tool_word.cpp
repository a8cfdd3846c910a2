// The changer's part of the program: the T word, and an M6 that a run from a
// line skipped while it positioned to its start line.
#include <string>

#include "control/kernel/machine/atc.h"
#include "control/kernel/core/block_list.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/interp/interpreter.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/parse/line_parser.h"
#include "control/kernel/parse/parse_context.h"

namespace {

constexpr const char* kSkippedM6 =
    "An M06 was skipped.  It will be performed now. The tool change will also correct any position difference.";
constexpr int kLetterT = 'T' - 'A';
constexpr int kToolLengthGroup = 8;
constexpr int32_t kLengthFromToolTable = 3;
constexpr int32_t kMessageDisplayKind = 2;

// A word's value as a whole number, held in range.
int32_t whole(double value) {
    // The negated test makes NaN fail too. Values out of range give 0, not the nearest limit: 3e9
    // becomes 0, while 5.9 is cut to 5.
    if (!(value > -2147483648.0 && value < 2147483647.0)) return 0;
    return static_cast<int32_t>(value);
}

// One NC line through the engine's parser and interpreter into its list.
int32_t interpret_text(ExecEngine* e, const char* text) {
    std::string line = text;
    if (e->errors) error_list_clear(e->errors);
    // A nonzero parse result is returned as the error, and the line is then not interpreted.
    if (const int32_t parsed = parse_line(e->codeTable.get(), e->customCodeTable.get(), e->parse, line, e->errors))
        return parsed;
    return interp_block(e->interp, &e->parseList);
}

}  // namespace

// Phase 0 only marks the T word as present (bit 19). After that, a planning run with an active
// automatic changer notes T5 as pendingTool 5 and adds no block. When verifying or estimating, or
// with a manual or inactive changer, a valid T5 adds a select-tool block and sets currentTool to 5
// at once.
int32_t CATC::OnToolWord(int32_t phase, InterpreterContext* interp, BlockList* output) {
    ParseContext* parse = interp->parse;
    if (phase == 0) {
        parse->addressPresent |= 1u << kLetterT;
        return 0;
    }
    ControlContext* ctx = ctx_;
    const bool planning = ctx && !ctx->HasRunFlags(RUN_VERIFY) && !ctx->estimating;
    if (planning && active && !manualChange) {
        if (parse_has_address(parse, kLetterT)) {
            interp->pendingTool = whole(parse_address(parse, kLetterT));
            interp->toolPending = true;
        }
        return IERR_HOOK_FINISHED;
    }
    const int32_t tool = whole(parse_address(parse, kLetterT));
    if (!ctx || !ctl_tool_valid(ctx, tool)) return IERR_INVALID_T;
    // A nonzero value already set in group 8 is kept; a missing or zero one becomes 3.
    if (!(parse_has_group(parse, kToolLengthGroup) && parse->groups[kToolLengthGroup] != 0))
        parse_set_group(parse, kToolLengthGroup, kLengthFromToolTable);
    CommandBlock* select = block_new_select_tool(tool);
    if (!select) return IERR_OUT_OF_MEMORY;
    blist_push_back(output, select);
    // Changed last, so a refused tool or a failed allocation leaves currentTool as it was.
    interp->currentTool = tool;
    return IERR_HOOK_FINISHED;
}

// With a skipped M6 the result is 1 even on failure; errors show only in *result, which is not
// written on success. Otherwise the saved operation's answer is passed on, or 0 if there is none.
int CATC::OnStartPosition(ControlContext* ctx, int32_t* result) {
    if (!m06Skipped) return saved_.ops_start_position ? saved_.ops_start_position(ctx, result) : 0;
    // Cleared before anything can fail, so the M6 is attempted once; left set, the next call would
    // repeat it.
    m06Skipped = 0;
    ExecEngine* engine = ctx->engine;
    if (!engine) return 1;
    const std::string text = kernel_services().translate(kSkippedM6);
    CommandBlock* message = block_new_message(false, true, text.c_str(), kMessageDisplayKind);
    if (!message) {
        *result = IERR_NO_MEMORY;
    } else {
        // Queued ahead of the M6's own blocks, so the notice precedes the change it announces.
        blist_push_back(&engine->parseList, message);
        if (const int32_t parsed = interpret_text(engine, "M6")) *result = parsed;
    }
    // Skipping ends on the error paths above as well.
    engine->flags &= ~ENGINE_SKIPPING;
    return 1;
}
