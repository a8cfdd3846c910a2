// Before a run: every O label is entered, and every M99 P target is found,
// so that calls and returns need no search while the program runs.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/program_flow.h"
#include "control/kernel/parse/program_text.h"
#include "control/kernel/run/run_host.h"

namespace {

constexpr const char* kParsingSubPrograms = "Parsing for sub-programs (M98, M99)...";
// The letters that start a label (O) or a return (M99), in both cases.
constexpr const char* kScanLetters = "OoMm";

struct ScanFailure {
    int32_t column = 0;  // 0-based position in the line
};

// What the scan asks of a character, looked up in one table instead of a
// library call per character.
enum CharBits : uint8_t { CHAR_LINE_END = 1, CHAR_O = 2, CHAR_M = 4, CHAR_P = 8 };

struct CharTable {
    uint8_t bits[256] = {};
    bool Is(char c, CharBits what) const { return bits[static_cast<unsigned char>(c)] & what; }
};

CharTable make_table(const ControlContext* ctx) {
    CharTable t;
    for (int c = 0; c <= 13; ++c) t.bits[c] |= CHAR_LINE_END;
    if (ctx->commentChars)
        for (const char* p = ctx->commentChars; *p; ++p) t.bits[static_cast<unsigned char>(*p)] |= CHAR_LINE_END;
    for (const auto& [letter, bit] : {std::pair{'O', CHAR_O}, std::pair{'M', CHAR_M}, std::pair{'P', CHAR_P}}) {
        t.bits[static_cast<unsigned char>(letter)] |= bit;
        t.bits[static_cast<unsigned char>(letter - 'A' + 'a')] |= bit;
    }
    return t;
}

// The M99 P target, searched from the line's first character.
bool check_return_target(ControlContext* ctx, const CharTable& t, const char* text, int32_t& column) {
    for (const char* p = text; !t.Is(*p, CHAR_LINE_END); ++p) {
        if (!t.Is(*p, CHAR_P)) continue;
        column = static_cast<int32_t>(p - text);
        char* end = nullptr;
        const long value = std::strtol(p + 1, &end, 10);
        if (end == p + 1) continue;  // a P without a number names nothing
        if (value < 0) {
            ctx->stopCode = STOP_SUB_INVALID;
            return false;
        }
        int32_t label = static_cast<int32_t>(value);
        return label_find_n(ctx, label) != 0;
    }
    return true;
}

bool scan_line(ControlContext* ctx, const CharTable& t, int32_t line, const char* text, int32_t& column) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (t.Is(*p, CHAR_O)) {
        column = static_cast<int32_t>(p - text);
        char* end = nullptr;
        const long number = std::strtol(p + 1, &end, 10);
        if (number < 0) {
            ctx->stopCode = STOP_SUB_INVALID;
            return false;
        }
        if (!label_insert(static_cast<int32_t>(number), ctx, line, 'O')) return false;
        p = end;
    }
    for (; !t.Is(*p, CHAR_LINE_END); ++p) {
        if (!t.Is(*p, CHAR_M)) continue;
        char* end = nullptr;
        if (std::strtol(p + 1, &end, 10) != 99 || end == p + 1) continue;
        column = static_cast<int32_t>(p - text);
        return check_return_target(ctx, t, text, column);
    }
    return true;
}

// 1 when the operator stopped the scan in the progress window: the run
// does not start.
int report_progress(ControlContext* ctx, RunHost& host, int32_t linesDone, int32_t count) {
    host.ProgressUpdate(static_cast<int>(linesDone * 100.0 / count + 0.5));
    if (!host.ProgressShown() || !host.ProgressCancelled()) return 0;
    ctx->stopCode = STOP_OPERATOR;
    return 1;
}

void empty_labels(ControlContext* ctx) {
    if (ctx->engine && ctx->engine->interp)
        for (LabelEntry& e : ctx->engine->interp->sub.labels) e = LabelEntry{};
}

}  // namespace

int subprog_prescan(ControlContext* ctx) {
    RunHost& host = run_host();
    host.ProgressBegin(kernel_services().translate(kParsingSubPrograms), false);
    empty_labels(ctx);
    const int32_t count = program_text_line_count(ctx->program);
    char text[kProgramLineSize];
    const CharTable table = make_table(ctx);
    int failed = 0;
    for (int32_t line = 0; line < count && !failed;) {
        // Lines without these letters hold no label and no M99: the text
        // server passes over whole stretches of them without cutting lines.
        const int32_t plain = program_text_lines_without_any(ctx->program, line, kScanLetters);
        if (plain > 0) {
            line += plain;
        } else {
            program_text_read_line(ctx->program, line, text);
            int32_t column = 0;
            if (!scan_line(ctx, table, line, text, column)) {
                ctx->line = line;
                ctx->errorColumn = column + 1;
                failed = 1;
                break;
            }
            ++line;
        }
        failed = report_progress(ctx, host, line, count);
    }
    host.ProgressEnd();
    return failed;
}
