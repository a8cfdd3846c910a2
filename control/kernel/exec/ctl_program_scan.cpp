// What renumbering asks of the loaded program: its labels as a run would
// find them, and the characters that open its comments. The label table
// and its search are the program flow's, so these calls live beside it.

#include "control/kernel/core/control_context.h"
#include "control/kernel/exec/program_flow.h"
#include "control/kernel/machine/ctl_functions.h"

int ctl_prescan_subprograms(ControlContext* ctx) { return subprog_prescan(ctx); }

int32_t ctl_label_line(ControlContext* ctx, int32_t label) {
    const int32_t line = subprog_lookup(ctx, label, 'N');
    if (line >= 0) return line;
    int32_t number = label;
    const uint8_t stop = ctx->stopCode;
    if (label_find_n(ctx, number)) return number;
    ctx->stopCode = stop;  // a missing label is a question, not a stop
    return -1;
}

std::string ctl_comment_chars(const ControlContext* ctx) { return ctx && ctx->commentChars ? ctx->commentChars : "(;"; }
