// Second-set groups 3 (chain, data output, text) and 7 (part radius,
// message, sound): commands that take their argument from the line's text.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "control/kernel/interp/interp_block_state.h"
#include "control/kernel/core/interp_errors.h"

namespace {

constexpr std::size_t kMessageMax = 159;

std::string_view line_of(const InterpreterContext* ctx) { return ctx->lineText; }

// Runs in a fixed order: compensation is cancelled without a warning text, the chain block gets
// currentLine + 1, a barrier follows, and comp_resume is told through `cancelled` whether there is
// anything to take up again. The first error ends it, and the blocks appended by then stay in the
// list.
int32_t chain(InterpreterContext* ctx, BlockList* out) {
    bool cancelled = false;
    if (int32_t e = comp_cancel_if_active(ctx, out, nullptr, cancelled)) return e;
    if (int32_t e = interp_append(out, block_new_chain(ctx->currentLine + 1))) return e;
    if (int32_t e = interp_append(out, block_alloc(CMD_BARRIER))) return e;
    return comp_resume(ctx, out, cancelled);
}

// The closing parenthesis is only checked for; the block gets everything from the '(' to the end
// of the line, so text after the ')' goes along. `source` is handed on unchanged.
int32_t data_output(InterpreterContext* ctx, BlockList* out, int32_t source) {
    const std::string_view line = line_of(ctx);
    const auto open = line.find('(');
    if (open == std::string_view::npos || line.find(')', open + 1) == std::string_view::npos)
        return IERR_DATA_OUTPUT_FORMAT;
    const std::string text(line.substr(open));
    return interp_append(out, block_new_data_output(text.c_str(), source));
}

// The first character is dropped whatever it is, then the blanks and tabs after it. A line with
// nothing left succeeds without appending a block, so callers cannot count on one.
int32_t text_command(InterpreterContext* ctx, BlockList* out) {
    std::string_view line = line_of(ctx);
    if (line.empty()) return 0;
    line.remove_prefix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty()) return 0;
    return interp_append(out, block_new_text(std::string(line).c_str()));
}

// Both conditions are tested before partRadius is written, so a refused line leaves the old radius
// in force. The value is stored after to_inch.
int32_t part_radius(InterpreterContext* ctx) {
    if (ctx->axisCount < 4) return IERR_NOT_IN_VERIFY_OR_3_AXIS;
    if (!has(ctx, 'R')) return IERR_PART_RADIUS_NEEDS_R;
    ctx->partRadius = to_inch(ctx, take(ctx, 'R'));
    return 0;
}

// Builds a message block from the text after the first '('. Leading marks set its behaviour in any
// order: '^' makes it wait, '~' makes it a warning. "(^~Check door)" gives wait, warning and the
// text "Check door".
int32_t message(InterpreterContext* ctx, BlockList* out) {
    const std::string_view line = line_of(ctx);
    const auto open = line.find('(');
    if (open == std::string_view::npos) return IERR_INVALID_MESSAGE;
    std::string_view text = line.substr(open + 1);
    // A missing ')' is accepted: find then gives npos, and the minimum falls back to kMessageMax.
    // The cut comes before the marks are removed, so they count towards the 159 characters.
    text = text.substr(0, std::min(text.find(')'), kMessageMax));
    bool wait = false, warning = false;
    while (!text.empty() && (text.front() == '^' || text.front() == '~')) {
        (text.front() == '^' ? wait : warning) = true;
        text.remove_prefix(1);
    }
    CommandBlock* b = block_new_message(warning, wait, std::string(text).c_str(), warning ? 2 : 1);
    // The block may be null when the pool is empty; interp_append turns that into the error, so
    // only the flag needs the test.
    if (b) b->message.flags |= MSG_PROGRAMMED;
    return interp_append(out, b);
}

}  // namespace

// Returns 0 at once when the line has no code of this group. The group's mark is cleared before
// the switch, so it is gone even when the command fails, while the value in groups2 is still read
// afterwards.
int32_t interp_text_commands(InterpreterContext* ctx, BlockList* out) {
    if (!parse_has_group2(ctx->parse, 3)) return 0;
    parse_clear_group2(ctx->parse, 3);
    switch (ctx->parse->groups2[3]) {
    case 0: return chain(ctx, out);
    case 1: return data_output(ctx, out, 0);
    case 4: return data_output(ctx, out, 1);
    case 2: return text_command(ctx, out);
    default: return IERR_UNKNOWN_CODE;
    }
}

int32_t interp_message_group(InterpreterContext* ctx, BlockList* out) {
    if (!parse_has_group2(ctx->parse, 7)) return 0;
    parse_clear_group2(ctx->parse, 7);
    switch (ctx->parse->groups2[7]) {
    case 0: return part_radius(ctx);
    case 1: return message(ctx, out);
    case 2: return interp_play_sound(ctx, out);
    default: return IERR_UNKNOWN_CODE;
    }
}

namespace {

struct SoundCommandWords {
    uint8_t options = 0;
    // Shared by the L and D options: when both are given, the later one's number stands.
    int16_t count = 0;
    uint8_t track = 0;
    std::string name;
};

int16_t clamp16(long v) { return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767)); }

// Digits, blanks allowed among them; -1 when there are none.
long read_digits(std::string_view s, std::size_t& pos, bool blanksAllowed) {
    long n = -1;
    while (pos < s.size()) {
        const char c = s[pos];
        if (c >= '0' && c <= '9') {
            // The cap keeps long digit strings from overflowing: n never exceeds 1000000, so the
            // next step stays within 10000009, which fits a 32-bit long.
            n = std::min<long>((n < 0 ? 0 : n) * 10 + (c - '0'), 1000000);
        } else if (!(blanksAllowed && c == ' ')) {
            break;
        }
        ++pos;
    }
    return n;
}

// Reads option letters in either case until the first character it does not know, keeping what it
// has by then. C is accepted without effect. Blanks are skipped only within L's number, so "L 2 W"
// gives L with count 2 and then W.
void read_options(std::string_view s, SoundCommandWords& r) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[pos++])));
        if (c == 'S') {
            r.options |= SOUND_S;
        } else if (c == 'W') {
            r.options |= SOUND_W;
        } else if (c == 'L') {
            r.options |= SOUND_L;
            r.count = clamp16(read_digits(s, pos, true));
        } else if (c == 'D') {
            r.options |= SOUND_D;
            // D without digits counts as 0, whereas L above keeps the -1 that marks a missing
            // number.
            r.count = clamp16(std::max<long>(read_digits(s, pos, false), 0));
        } else if (c != 'C') {
            break;
        }
    }
}

}  // namespace

int32_t interp_play_sound(InterpreterContext* ctx, BlockList* out) {
    const std::string_view line = line_of(ctx);
    const auto open = line.find('(');
    // A missing '(' makes `close` npos as well, so the one test below covers both parentheses.
    const auto close = open == std::string_view::npos ? open : line.find(')', open + 1);
    if (close == std::string_view::npos) return IERR_PLAY_SOUND_FORMAT;
    std::string_view inside = line.substr(open + 1, close - open - 1);
    while (!inside.empty() && inside.front() == ' ') inside.remove_prefix(1);
    const auto comma = inside.find(',');
    std::string_view name = inside.substr(0, comma);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    SoundCommandWords r;
    if (comma != std::string_view::npos) read_options(inside.substr(comma + 1), r);
    if (name.size() >= 3 && std::toupper(static_cast<unsigned char>(name[0])) == 'C' &&
        std::toupper(static_cast<unsigned char>(name[1])) == 'D' && name[2] == ':') {
        r.options |= SOUND_CD_TRACK;
        std::size_t pos = 3;
        while (pos < name.size() && name[pos] == ' ') ++pos;
        // "CD:7" gives track 7; no digits give -1, which the clamp makes 0, and numbers above 255
        // become 255. The name still goes into the block whole, prefix included.
        r.track = static_cast<uint8_t>(std::clamp<long>(read_digits(name, pos, false), 0, 255));
    }
    r.name = std::string(name);
    return interp_append(out, block_new_play_sound(r.options, r.count, r.track, r.name.c_str()));
}
