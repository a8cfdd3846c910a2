// The changer's part of the program: the T word, and an M6 that a run from a
// line skipped while it positioned to its start line.
#include <string>

#include "control/kernel/core/block_list.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/exec/tool_change_words.h"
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
// One NC line through the engine's parser and interpreter into its list.
int32_t interpret_text(ExecEngine* e, const char* text) {
    // Errors left over from earlier text are cleared first, so the list holds only what this text
    // causes. A parse error is returned at once, before the interpreter sees the line.
    std::string line = text;
    if (e->errors) error_list_clear(e->errors);
    if (const int32_t parsed = parse_line(e->codeTable.get(), e->customCodeTable.get(), e->parse, line, e->errors))
        return parsed;
    return interp_block(e->interp, &e->parseList);
}

}  // namespace

// With an active automatic changer outside verification and estimates, the T word makes no block
// and is not checked by SelectsTool. The number waits in pendingTool until an M6 takes it, so T5
// followed by a later bare M6 plans tool 5. Otherwise the tool is checked and selected at once.
int32_t CATC::OnToolWord(int32_t phase, InterpreterContext* interp, BlockList* output) {
    ParseContext* parse = interp->parse;
    if (phase == 0) {
        parse->addressPresent |= 1u << kToolWordT;
        return 0;
    }
    ControlContext* ctx = ctx_;
    const bool planning = ctx && !ctx->HasRunFlags(RUN_VERIFY) && !ctx->estimating;
    if (planning && active && !manualChange) {
        if (parse_has_address(parse, kToolWordT)) {
            interp->pendingTool = tool_word_whole(parse_address(parse, kToolWordT));
            interp->toolPending = true;
        }
        return IERR_HOOK_FINISHED;
    }
    const int32_t tool = tool_word_whole(parse_address(parse, kToolWordT));
    if (!ctx || !SelectsTool(tool)) return IERR_INVALID_T;
    // A nonzero length code on the line is kept; a missing or zero one becomes
    // kToolLengthFromTable.
    if (!(parse_has_group(parse, kToolLengthGroup) && parse->groups[kToolLengthGroup] != 0))
        parse_set_group(parse, kToolLengthGroup, kToolLengthFromTable);
    CommandBlock* select = block_new_select_tool(tool);
    if (!select) return IERR_OUT_OF_MEMORY;
    // currentTool changes only once the block is in the output, so a failed allocation leaves it
    // as it was.
    blist_push_back(output, select);
    interp->currentTool = tool;
    return IERR_HOOK_FINISHED;
}

bool CATC::SelectsTool(int tool) { return ctx_ && ctl_tool_valid(ctx_, tool); }

// atc_m6_action sets m06Skipped when it meets an M6 while the engine is skipping. With the flag
// clear, the call passes to the saved handler, or gives 0 when there is none.
int CATC::OnStartPosition(ControlContext* ctx, int32_t* result) {
    if (!m06Skipped) return saved_.ops_start_position ? saved_.ops_start_position(ctx, result) : 0;
    m06Skipped = 0;
    ExecEngine* engine = ctx->engine;
    if (!engine) return 1;
    const std::string text = kernel_services().translate(kSkippedM6);
    // Without the message the M6 is not interpreted either. *result is written only on failure.
    CommandBlock* message = block_new_message(false, true, text.c_str(), kToolChangeMessageDisplay);
    if (!message) {
        *result = IERR_NO_MEMORY;
    } else {
        blist_push_back(&engine->parseList, message);
        if (const int32_t parsed = interpret_text(engine, "M6")) *result = parsed;
    }
    engine->flags &= ~ENGINE_SKIPPING;
    return 1;
}
