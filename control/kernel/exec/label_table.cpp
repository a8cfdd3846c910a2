// The label table (open addressing over MaxSubs entries), the search for N
// labels in the main program, and jumps.
#include <cctype>
#include <cstdlib>

#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/exec/program_flow.h"
#include "control/kernel/parse/program_text.h"

namespace {

// Keeps labels, identified by number and kind together, in a fixed-size hash table within the
// interpreter's flow state, and resolves jumps with it. label_insert and subprog_lookup probe the
// same slots in the same order, so a number of -1 marks both a free slot and the end of a search;
// clearing a single entry would hide those stored beyond it. label_find_n reads the program text
// when the table has no match and stores what it finds, so the next jump to that label needs no
// scan. exec_jump makes the line found the next one to read.
SubCallState* flow_state(ControlContext* ctx) {
    return ctx && ctx->engine && ctx->engine->interp ? &ctx->engine->interp->sub : nullptr;
}

const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// "N<number>" at the start of the line, the number read whole.
bool labels_line(const char* text, int32_t number) {
    const char* p = skip_blanks(text);
    if (std::toupper(static_cast<unsigned char>(*p)) != 'N' || !std::isdigit(static_cast<unsigned char>(p[1])))
        return false;
    // Reading all the digits keeps N100 from matching label 10, while N0010 does match it.
    return std::strtol(p + 1, nullptr, 10) == number;
}

bool starts_sub_program(const char* text) {
    return std::toupper(static_cast<unsigned char>(*skip_blanks(text))) == 'O';
}

}  // namespace

void label_table_reset(ExecEngine* engine) {
    if (!engine || !engine->interp) return;
    SubCallState& s = engine->interp->sub;
    for (LabelEntry& e : s.labels) e = LabelEntry{};
    s.depth = 0;
    s.currentLine = 0;
    s.nextLine = 0;
    s.pass = 1;
    s.inSub = 0;
}

int label_insert(int32_t number, ControlContext* ctx, int32_t line, uint8_t kind) {
    SubCallState* s = flow_state(ctx);
    if (!s || s->labels.empty()) return 0;
    if (number < 0) {
        ctx->stopCode = STOP_SUB_INVALID;
        return 0;
    }
    const std::size_t size = s->labels.size();
    // With 100 entries, number 250 starts at slot 50 and tries 51, 52 and so on, going from 99
    // back to 0, until each slot has been tried once.
    const std::size_t home = static_cast<std::size_t>(number) % size;
    for (std::size_t i = 0; i < size; ++i) {
        LabelEntry& e = s->labels[(home + i) % size];
        if (e.number == -1) {
            e = LabelEntry{number, line, kind};
            return 1;
        }
        // The same number may be stored once for each kind; only a repeat of both is a duplicate.
        if (e.number == number && e.kind == kind) {
            ctx->stopCode = STOP_SUB_DUPLICATE;
            return 0;
        }
    }
    ctx->stopCode = STOP_SUB_TOO_MANY;
    return 0;
}

int32_t subprog_lookup(ControlContext* ctx, int32_t number, uint8_t kind) {
    SubCallState* s = flow_state(ctx);
    if (!s || s->labels.empty() || number < 0) return -1;
    const std::size_t size = s->labels.size();
    const std::size_t home = static_cast<std::size_t>(number) % size;
    for (std::size_t i = 0; i < size; ++i) {
        const LabelEntry& e = s->labels[(home + i) % size];
        if (e.number == -1) return -1;
        if (e.number == number && e.kind == kind) return e.line;
    }
    return -1;
}

// The number goes in as a label and comes back as a line index counted from 0. On failure it is
// left unchanged.
int label_find_n(ControlContext* ctx, int32_t& number) {
    const int32_t known = subprog_lookup(ctx, number, 'N');
    if (known >= 0) {
        number = known;
        return 1;
    }
    const int32_t count = program_text_line_count(ctx->program);
    char text[kProgramLineSize];
    for (int32_t line = 0; line < count; ++line) {
        program_text_read_line(ctx->program, line, text);
        // The main program ends at the first O line, so an N label inside a subprogram is not
        // found by this scan.
        if (starts_sub_program(text)) {
            ctx->stopCode = STOP_SUB_RETURN_MAIN;
            return 0;
        }
        if (!labels_line(text, number)) continue;
        // The label is stored before number is overwritten with the line, since it is the key.
        if (!label_insert(number, ctx, line, 'N')) return 0;
        number = line;
        return 1;
    }
    ctx->stopCode = STOP_GOTO_NOT_FOUND;
    return 0;
}

int exec_jump(ExecEngine* engine, int32_t number, bool search) {
    SubCallState& s = engine->interp->sub;
    // A jump abandons the subprogram calls in progress, and does so before the label is looked up.
    s.depth = 0;
    int32_t line = number;
    if (search) {
        if (!label_find_n(engine->ctx, line)) return 1;
    } else {
        // Without a search only labels already in the table count; the program text is not read
        // and no stop code is set here.
        line = subprog_lookup(engine->ctx, number, 'N');
        if (line < 0) return 1;
    }
    exec_set_next_line(engine, line);
    s.pass = 1;
    s.inSub = 0;
    return 0;
}

void subcall_clear(ExecEngine* engine) {
    if (engine && engine->interp) engine->interp->sub.depth = 0;
}
