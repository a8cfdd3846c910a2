// One unit of look-ahead work: the stall breaker, the stages back to front,
// and, when every stage is idle, reading, parsing and interpreting the next
// program line.
#include <string>

#include "control/kernel/exec/comp_stage.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/interp/interpreter.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/parse/line_parser.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/parse/parse_context.h"

namespace {

constexpr uint32_t kStallFreeBlocks = 10;
constexpr int kStallRetries = 16;
constexpr const char* kLineTooLongText = "Line longer than 127 characters";
constexpr const char* kCompStallWarning = "Cutter Comp Warning: Too many Non-Motion events.";

int g_stallRetries = 0;

bool nothing_in_flight(const ExecEngine* e) {
    const ControlContext* ctx = e->ctx;
    return !exec_holds_blocks(e) && (!ctx || (!ctx->pending.count && !ctx->sent.count && !ctx->current));
}

// Compensation holding the pool: hand it a warning to keep, then cancel and
// restart it so that it lets its records go.
void break_compensation_stall(ExecEngine* e) {
    e->stallWarned = true;
    comp_keep_block(block_new_message(true, true, kCompStallWarning, 2));
    blist_push_back(&e->parseList, block_alloc(CMD_COMP_CANCEL));
    blist_push_back(&e->parseList, block_new_comp_mode(e->interp->compState));
}

enum class Stall { Work, Wait, Starved };

// Step 1: with fewer than 10 free blocks the pipeline waits (16 idle calls)
// for execution to free some before it concludes that compensation holds
// them. With nothing in flight no block will ever come free: starved.
Stall stall_breaker(ExecEngine* e) {
    if (pool_free_count() >= kStallFreeBlocks) {
        g_stallRetries = 0;
        e->stallWarned = false;
        return Stall::Work;
    }
    if (g_stallRetries < kStallRetries) {
        ++g_stallRetries;
        return Stall::Wait;
    }
    g_stallRetries = 0;
    if (e->stallWarned) return Stall::Work;
    const ControlContext* ctx = e->ctx;
    const bool queueEmpty = !ctx || (!ctx->pending.count && !ctx->sent.count);
    if (comp_active() && !e->interpretList.count && !e->compList.count && queueEmpty) {
        break_compensation_stall(e);
        return Stall::Work;
    }
    return nothing_in_flight(e) ? Stall::Starved : Stall::Wait;
}

// Nothing is left that could still run before the error: the run ends with
// it at once, as when its error block's turn had come.
void end_run_with_error(ExecEngine* e, int32_t code) {
    ControlContext* ctx = e->ctx;
    if (!ctx || ctx->stopCode != STOP_NONE) return;
    if (!ctx->errorRecord) {
        ctx->errorRecord = error_record_new(code, 0);
        if (ctx->errorRecord) ctx->errorRecord->line = ctx->line;
    }
    ctx->stopCode = ctx->errorRecord ? STOP_PARSE_ERROR : STOP_END;
}

// An end or error block that must follow the last line. When the pool has
// no block for it, it is remembered and made later; and when nothing is left
// in flight that could free a block, the run is ended directly with it.
int32_t append_final(ExecEngine* e, uint32_t type, int32_t code) {
    CommandBlock* b = type == CMD_END ? block_alloc(CMD_END) : exec_new_error(code);
    if (b) {
        blist_push_back(&e->parseList, b);
        return 0;
    }
    e->deferredType = type;
    e->deferredCode = code;
    return IERR_NO_MEMORY;
}

// Tries again to make a deferred end or error block. The stages go on
// meanwhile, so that what is still in flight can run and free blocks; with
// nothing in flight the run ends here.
void retry_deferred(ExecEngine* e) {
    if (!e->deferredType) return;
    const uint32_t type = e->deferredType;
    const int32_t code = e->deferredCode;
    e->deferredType = 0;
    if (append_final(e, type, code) == 0) return;
    ControlContext* ctx = e->ctx;
    if (!ctx || !nothing_in_flight(e)) return;
    if (type != CMD_END)
        end_run_with_error(e, code);
    else if (ctx->stopCode == STOP_NONE)
        ctx->stopCode = STOP_NORMAL;
}

int32_t fail_line(ExecEngine* e, int32_t code) {
    e->flags |= ENGINE_END_OF_INPUT;
    return append_final(e, CMD_ERROR, code);
}

// The parser's records: every one gets the line; the first travels in one
// error-list block.
int32_t report_parse_error(ExecEngine* e, int32_t code, int32_t line) {
    e->flags |= ENGINE_END_OF_INPUT;
    if (!e->errors || !e->errors->count) return append_final(e, CMD_ERROR, code);
    for (ListNode* n = e->errors->first; n; n = n->next) static_cast<ErrorRecord*>(n->data)->line = line;
    auto* first = static_cast<ErrorRecord*>(list_first_data(e->errors));
    CommandBlock* b = block_new_error_list(first, code, first->text.c_str());
    if (!b) return append_final(e, CMD_ERROR, code);
    list_remove_first(e->errors);
    blist_push_back(&e->parseList, b);
    return 0;
}

// Running the first 127 characters of a longer line would run a different
// block (a cut number moves the tool elsewhere): the run stops on the line.
int32_t refuse_long_line(ExecEngine* e, int32_t line) {
    if (e->errors) {
        error_list_clear(e->errors);
        if (error_list_append(e->errors, IERR_INVALID_SYNTAX, static_cast<int32_t>(kLineMaxLength) + 1)) {
            static_cast<ErrorRecord*>(list_first_data(e->errors))->text = kLineTooLongText;
        }
    }
    return report_parse_error(e, IERR_INVALID_SYNTAX, line);
}

bool at_start_line(const ExecEngine* e, int32_t line) {
    return line == e->interp->sub.startLine && (e->positioning || (e->flags & ENGINE_SKIPPING));
}

int32_t position_for_start_line(ExecEngine* e, int32_t line, CommandBlock* lineBlock) {
    const int32_t result = exec_run_from_line(e);
    exec_set_next_line(e, line);  // read again, now parsed (or the positioning retried)
    if (result != 0 && blist_remove(&e->parseList, lineBlock)) block_free(lineBlock);
    return result;
}

int32_t interpret_line(ExecEngine* e, std::string& text, int32_t line, CommandBlock* lineBlock) {
    if (e->errors) error_list_clear(e->errors);  // the records are the current line's
    const int32_t parsed = parse_line(e->codeTable.get(), e->customCodeTable.get(), e->parse, text, e->errors);
    if (parsed) return report_parse_error(e, parsed, line);
    if (e->parse->blockFlags & BLOCK_SKIPPED) {
        if (blist_remove(&e->parseList, lineBlock)) block_free(lineBlock);
        return 0;
    }
    interp_set_line_text(e->interp, text.c_str(), line);
    if (const int32_t result = interp_block(e->interp, &e->parseList)) return fail_line(e, result);
    return 0;
}

int32_t read_next_line(ExecEngine* e) {
    SubCallState& cursor = e->interp->sub;
    const int32_t line = exec_next_line(e);
    KernelServices& services = kernel_services();
    ProgramText* program = e->ctx ? e->ctx->program : nullptr;
    if (line >= services.programLineCount(program)) {
        e->flags |= ENGINE_END_OF_INPUT;
        return append_final(e, CMD_END, 0);
    }
    cursor.currentLine = line;
    std::string& text = e->lineText;
    services.programReadLine(program, line, text);
    const bool tooLong = text.size() > kLineMaxLength;
    if (tooLong) text.resize(kLineMaxLength);
    CommandBlock* lineBlock = block_new_line(text.c_str(), line, cursor.pass, cursor.inSub);
    if (!lineBlock) return IERR_NO_MEMORY;
    blist_push_back(&e->parseList, lineBlock);
    if (tooLong) return refuse_long_line(e, line);
    if (at_start_line(e, line)) return position_for_start_line(e, line, lineBlock);
    return interpret_line(e, text, line, lineBlock);
}

// The barrier stands until its block has run; held by the compensation,
// that block would wait for ever for a move that cannot be read.
int32_t release_barrier_block(ExecEngine* e) {
    if (!(e->flags & ENGINE_COMP_HOLDS_BARRIER)) return 0;
    e->flags &= ~ENGINE_COMP_HOLDS_BARRIER;
    comp_release_for_barrier(&e->compList, &e->compHoldList);
    return 0;
}

int32_t step_once(ExecEngine* e) {
    retry_deferred(e);
    switch (stall_breaker(e)) {
    case Stall::Wait: return 0;
    case Stall::Starved:
        end_run_with_error(e, e->deferredType == CMD_ERROR ? e->deferredCode : IERR_NO_MEMORY);
        return IERR_NO_MEMORY;
    case Stall::Work: break;
    }
    if (!(e->flags & ENGINE_INTERPRET_DONE) && e->interpretList.count) return exec_stage_interpret(e);
    if (!(e->flags & ENGINE_COMP_DONE) && e->compList.count) return exec_stage_comp_out(e);
    if (e->parseList.count) return exec_stage_comp(e);
    if (e->flags & ENGINE_END_OF_INPUT) return 0;
    if (e->ctx && e->ctx->HasRunFlags(RUN_QUEUE_BARRIER)) return release_barrier_block(e);
    // A barrier block that left the compensation some other way (a G40
    // behind it) has run and dropped the barrier: its mark goes with it, so
    // a later barrier does not cut a path short.
    e->flags &= ~ENGINE_COMP_HOLDS_BARRIER;
    return read_next_line(e);
}

// A unit of a direct run, as step_once does it. Nearly always no end or
// error waits to be made and blocks are plenty, so that the stall breaker
// only resets its count: the stages are then called from here, and the
// rest goes the general way.
int32_t step_once_in_direct_run(ExecEngine* e) {
    if (e->deferredType || pool_free_count() < kStallFreeBlocks) return step_once(e);
    g_stallRetries = 0;
    e->stallWarned = false;
    if (!(e->flags & ENGINE_INTERPRET_DONE) && e->interpretList.count) return exec_stage_interpret(e);
    if (!(e->flags & ENGINE_COMP_DONE) && e->compList.count) return exec_stage_comp_out(e);
    if (e->parseList.count) return exec_stage_comp(e);
    return step_once(e);
}

}  // namespace

void exec_reset_stall_breaker() { g_stallRetries = 0; }

void exec_defer_error(ExecEngine* e, int32_t code) {
    e->flags |= ENGINE_END_OF_INPUT;
    if (e->deferredType) return;  // the first error stands
    e->deferredType = CMD_ERROR;
    e->deferredCode = code;
}

int32_t exec_next_line(ExecEngine* e) { return e->interp->sub.nextLine++; }

void exec_set_next_line(ExecEngine* e, int32_t line) { e->interp->sub.nextLine = line; }

int32_t exec_step(ExecEngine* e) {
    if (!e || !e->interp) return IERR_UNKNOWN;
    return step_once(e);
}

int exec_steps_until_ready(ExecEngine* e, int budget) {
    if (!e || !e->interp) {
        exec_step(e);
        return 1;
    }
    // Between two of these units the fill step would find the PENDING
    // buffer empty and the run not starting, and so only step again: the
    // same units in the same order, without a fill step around each.
    int units = 0;
    do {
        ++units;
        if (step_once_in_direct_run(e) != 0) break;
    } while (units < budget && !e->pendingList.first && !(e->ctx && e->ctx->HasRunFlags(RUN_STARTING)));
    return units;
}
