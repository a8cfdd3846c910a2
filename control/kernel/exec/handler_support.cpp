/*
 * Holds the steps that several command handlers share: the queue barrier, edits to the engine's
 * block lists, and texts for the operator. The list edits first ask exec_list_holding which list
 * holds the block; an insert that finds none falls back to the parse list. format_text gets its
 * wording through translated and compares the conversions of both texts before it formats.
 */
#include "control/kernel/exec/handler_support.h"

#include <cstdarg>
#include <string_view>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/lookahead.h"

namespace {

// The conversions of a format text, in order ("%d", "%4.1lf" ...), with "%%" skipped.
std::string conversions(std::string_view format) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        std::size_t j = i + 1;
        if (j < format.size() && format[j] == '%') {
            i = j;
            continue;
        }
        // Flags, width, precision and length letters are passed over, so "%4.1lf" adds "f," and a
        // wording may change the width without counting as different.
        while (j < format.size() &&
               std::string_view("-+ #0123456789.hlLqjzt").find(format[j]) != std::string_view::npos)
            ++j;
        if (j < format.size()) out += format[j];
        out += ',';
        i = j;
    }
    return out;
}

}  // namespace

void handler_set_barrier(ControlContext* ctx, bool on) {
    if (ctx) ctl_set_run_flags(ctx, RUN_QUEUE_BARRIER, on ? 1 : 0);
}

void handler_raise_barrier_for(ExecEngine* engine, const CommandBlock* block) {
    if (engine && exec_is_executable(engine, block)) handler_set_barrier(engine->ctx, true);
}

void handler_show_status(ControlContext* ctx, const std::string& text) { kernel_services().runStatus(ctx, text, 0); }

void handler_drop_block(ExecEngine* engine, CommandBlock* block) {
    // Unlinked before it is freed, or the list would keep a pointer to released memory; a block in
    // no list is still freed, so the caller must not touch it afterwards.
    if (BlockList* list = exec_list_holding(engine, block)) blist_remove(list, block);
    block_free(block);
}

void handler_insert_before(ExecEngine* engine, CommandBlock* before, CommandBlock* block) {
    if (!block) return;
    BlockList* list = exec_list_holding(engine, before);
    blist_insert_before(list ? list : &engine->parseList, before, block);
}

void handler_insert_after(ExecEngine* engine, CommandBlock* after, CommandBlock* block) {
    if (!block) return;
    BlockList* list = exec_list_holding(engine, after);
    blist_insert_before(list ? list : &engine->parseList, list ? after->next : nullptr, block);
}

std::string translated(const char* english) { return kernel_services().translate(english); }

std::string format_text(const char* english, ...) {
    const std::string local = translated(english);
    const char* format = conversions(local) == conversions(english) ? local.c_str() : english;
    char buffer[512];
    va_list args;
    va_start(args, english);
    // vsnprintf cuts a longer text to 511 characters plus the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}
