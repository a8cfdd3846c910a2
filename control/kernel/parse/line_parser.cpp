#include "control/kernel/parse/line_parser.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

#include "control/kernel/parse/code_table.h"
#include "control/kernel/core/decimal_text.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/parse/parse_context.h"

namespace {

constexpr int kMaxExpansionDepth = 4;
constexpr std::size_t kWordExpressionMax = 255;
// Expansions may repeat themselves; a line never needs more words than this,
// and nothing of the output beyond the line length is kept.
constexpr int kMaxWordsPerLine = 4096;
constexpr std::size_t kOutputCap = 4 * kLineMaxLength;

struct NumberChars {
    bool is[256] = {};
    constexpr NumberChars() {
        for (char c : {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '+', '-', '.', 'E', 'e'})
            is[static_cast<unsigned char>(c)] = true;
    }
};
constexpr NumberChars kNumberChars;

bool is_number_char(char c) { return kNumberChars.is[static_cast<unsigned char>(c)]; }

// The decimal value at the start of a word's number run; false when the run holds no digit.
bool read_word_number(std::string_view run, double& value) {
    std::size_t start = run.front() == '+' ? 1 : 0;
    if (read_plain_decimal(run.substr(start), value)) return true;  // it holds a digit
    bool digit = false;
    for (char c : run) digit = digit || (c >= '0' && c <= '9');
    if (!digit) return false;
    value = 0.0;
    const auto [end, ec] = std::from_chars(run.data() + start, run.data() + run.size(), value);
    if (ec == std::errc::result_out_of_range) value = run[start] == '-' ? -HUGE_VAL : HUGE_VAL;
    return ec != std::errc::invalid_argument;
}

// Nearly every word of a program carries a plain decimal: it is read in the
// same pass that finds the end of its run. `pos` moves past the run only when
// it was one, with exactly the value the general reading would give; any
// other run (an exponent, a second sign or point, too many digits) is left
// to that reading.
bool read_plain_run(std::string_view text, std::size_t& pos, double& value) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr int kMaxDigits = 15;
    const std::size_t size = text.size();
    std::size_t i = pos;
    if (i < size && text[i] == '+') ++i;  // the general reading drops one plus first
    const bool negative = i < size && text[i] == '-';
    if (negative) ++i;
    uint64_t digits = 0;
    int count = 0, decimals = 0;
    bool point = false;
    for (; i < size; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++count > kMaxDigits) return false;
            digits = digits * 10 + static_cast<uint64_t>(c - '0');
            decimals += point;
        } else if (c == '.' && !point) {
            point = true;
        } else if (is_number_char(c)) {
            return false;  // more of the run follows: not a plain decimal
        } else {
            break;
        }
    }
    if (count == 0) return false;
    value = static_cast<double>(digits) / kPowersOfTen[decimals];
    if (negative) value = -value;
    pos = i;
    return true;
}

int32_t truncated_code(double value) {
    if (!std::isfinite(value)) return value < 0 ? INT32_MIN : INT32_MAX;
    const double t = std::trunc(value);
    if (t >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (t <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(t);
}

struct Word {
    char letter = 0;
    double value = 0.0;
    int32_t code = 0;
    int32_t pending = 0;  // an error reported only when the tables do not excuse it
};

class WordParser {
public:
    WordParser(const CodeTable* machine, const CodeTable* overlay, ParseContext* ctx, PtrList* errors)
        : machine_(machine), overlay_(overlay), ctx_(ctx), errors_(errors) {}

    // Parses `text`; `column` is the column errors report inside an expansion (0: the word's own).
    void parse(std::string_view text, int depth, int column);

    int32_t result() const { return first_; }
    bool expanded() const { return expanded_; }
    const std::string& output() const { return out_; }

private:
    bool read_word(std::string_view text, std::size_t& pos, Word& word);
    uint8_t lookup(Word& word, uint32_t& flags, const char*& text) const;
    int32_t act(uint8_t action, const Word& word);
    bool block_skipped_by_pass(int32_t n) const;
    void report(int32_t code, int column);

    const CodeTable* machine_;
    const CodeTable* overlay_;
    ParseContext* ctx_;
    PtrList* errors_;
    std::string out_;
    int32_t first_ = 0;
    bool expanded_ = false;
    bool ended_ = false;  // the block ended: nothing more is parsed
    int wordsLeft_ = kMaxWordsPerLine;

    // The output is needed only when something expands: until then it
    // would be the line's own text, which the first expansion copies.
    void emit(std::string_view piece) {
        if (expanded_ && out_.size() < kOutputCap) out_.append(piece.substr(0, kOutputCap - out_.size()));
    }
};

bool WordParser::read_word(std::string_view text, std::size_t& pos, Word& word) {
    const char letter = text[pos++];
    word.letter = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
    const std::size_t start = pos;
    if (read_plain_run(text, pos, word.value)) {
        word.code = code_form(word.value);
        return true;
    }
    while (pos < text.size() && is_number_char(text[pos])) ++pos;
    const std::string_view run = text.substr(start, pos - start);
    if (!run.empty()) {
        if (!read_word_number(run, word.value)) {
            word.pending = IERR_MISSING_NUMBERS;
            return true;
        }
        // A number beyond what a double holds must not reach a coordinate.
        if (!std::isfinite(word.value)) {
            word.value = 0.0;
            word.pending = IERR_INVALID_SYNTAX;
            return false;
        }
        word.code = code_form(word.value);
        return true;
    }
    if (pos < text.size() && text[pos] == '[') {
        const std::size_t close = text.find(']', pos + 1);
        if (close == std::string_view::npos || close - pos - 1 > kWordExpressionMax) {
            pos = close == std::string_view::npos ? text.size() : close + 1;
            word.pending = IERR_INVALID_SYNTAX;
            return false;
        }
        const int32_t e = evaluate_bracket(ctx_, text.substr(pos + 1, close - pos - 1), word.value);
        pos = close + 1;
        if (e) {
            word.pending = e;
            return false;
        }
        word.code = truncated_code(word.value);
        return true;
    }
    word.pending = IERR_MISSING_NUMBERS;
    return true;
}

uint8_t WordParser::lookup(Word& word, uint32_t& flags, const char*& text) const {
    flags = 0;
    text = nullptr;
    if (overlay_) {
        int32_t code = word.code;
        const uint8_t action = code_table_lookup(overlay_, word.letter, code, flags, text);
        if (action != ACTION_LETTER_UNDEFINED && action != ACTION_CODE_UNDEFINED) {
            word.code = code;
            return action;
        }
    }
    return code_table_lookup(machine_, word.letter, word.code, flags, text);
}

bool WordParser::block_skipped_by_pass(int32_t n) const {
    const int32_t pass = ctx_->blockSwitches.current_pass();
    if (n == 0) return true;
    if (n < 0) return static_cast<int64_t>(pass) != -static_cast<int64_t>(n);
    return pass % n != 0;
}

int32_t WordParser::act(uint8_t action, const Word& word) {
    const uint8_t interpFlags = ctx_->blockSwitches.current_flags();
    if (action >= ACTION_ADDRESS_FIRST && action <= ACTION_ADDRESS_LAST)
        return parse_set_address(ctx_, action - ACTION_ADDRESS_FIRST, word.value);
    if (action >= ACTION_GROUP_FIRST && action <= ACTION_GROUP_LAST)
        return parse_set_group(ctx_, action - ACTION_GROUP_FIRST, word.code);
    if (action >= ACTION_GROUP2_FIRST && action <= ACTION_GROUP2_LAST) {
        const int32_t e = parse_set_group2(ctx_, action - ACTION_GROUP2_FIRST, word.code);
        // Text commands need the rest of the line as it stands.
        if (action == ACTION_GROUP2_FIRST + 3 || action == ACTION_GROUP2_FIRST + 5) ended_ = true;
        return e;
    }
    switch (action) {
    case ACTION_CENTRE_INCREMENTAL:
        ctx_->switchBits |= 1u;
        parse_set_arc_center_mode(ctx_, 0);
        return 0;
    case ACTION_CENTRE_ABSOLUTE: parse_set_arc_center_mode(ctx_, 1); return 0;
    case ACTION_AXIS_WORD: return parse_set_axis_word(ctx_, word.code, word.value);
    case ACTION_CENTRE_WORD: return parse_set_centre_word(ctx_, word.code, word.value);
    case ACTION_INCREMENTAL_AXIS: return parse_set_incremental_axis_word(ctx_, word.code, word.value);
    case ACTION_OPTIONAL_SKIP:
        if (!(interpFlags & BLOCK_SWITCH_OPTIONAL_SKIP)) return 0;
        [[fallthrough]];
    case ACTION_BLOCK_SKIP:
        if (block_skipped_by_pass(word.code)) {
            ctx_->blockFlags |= BLOCK_SKIPPED;
            ended_ = true;
        }
        return 0;
    case ACTION_OPTIONAL_STOP:
        if (interpFlags & BLOCK_SWITCH_OPTIONAL_STOP) return parse_set_group2(ctx_, 0, 1);
        return 0;
    case ACTION_IGNORE: return 0;
    case ACTION_CODE_UNDEFINED: return IERR_UNKNOWN_CODE;
    default: return IERR_UNKNOWN_ADDRESS;
    }
}

void WordParser::report(int32_t code, int column) {
    if (first_ == 0) first_ = code;
    if (!errors_) {
        ended_ = true;  // without a list the first error ends the parse
        return;
    }
    if (!error_list_append(errors_, code, column)) {
        first_ = IERR_OUT_OF_MEMORY;
        ended_ = true;
    }
}

void WordParser::parse(std::string_view text, int depth, int column) {
    std::size_t pos = 0;
    std::size_t copied = 0;  // text before this position is in the output
    while (!ended_) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        if (pos >= text.size()) break;
        const std::size_t start = pos;
        if (--wordsLeft_ < 0) {
            report(IERR_EXPANSION_DEPTH, column ? column : static_cast<int>(start) + 1);
            ended_ = true;
            break;
        }
        const int wordColumn = column ? column : static_cast<int>(start) + 1;
        Word word;
        read_word(text, pos, word);
        if (word.letter >= 'A' && word.letter <= 'Z') parse_set_address(ctx_, word.letter - 'A', word.value);
        uint32_t flags = 0;
        const char* expansion = nullptr;
        const uint8_t action = lookup(word, flags, expansion);
        if (action == ACTION_LETTER_UNDEFINED && machine_ && machine_->comment.find(word.letter) != std::string::npos) {
            pos = copied;  // the comment and the rest stay as they are
            ended_ = true;
            break;
        }
        if (word.pending == IERR_MISSING_NUMBERS && ((flags & CODE_NO_NUMBER) || (action <= 64 && word.code == 1)))
            word.pending = 0;
        if ((flags & CODE_HAS_TEXT) && expansion) {
            if (!expanded_) {  // only a line's own word can expand first: the text so far is its start
                expanded_ = true;
                emit(text.substr(0, copied));
            }
            emit(text.substr(copied, start - copied));
            copied = pos;
            if (depth >= kMaxExpansionDepth) {
                report(IERR_EXPANSION_DEPTH, wordColumn);
                continue;
            }
            expanded_ = true;
            parse(expansion, depth + 1, wordColumn);
            continue;
        }
        emit(text.substr(copied, pos - copied));
        copied = pos;
        if (word.pending) {
            report(word.pending, wordColumn);
            continue;
        }
        if (const int32_t e = act(action, word)) report(e, wordColumn);
        if (flags & CODE_ENDS_BLOCK) ended_ = true;
    }
    emit(text.substr(std::min(copied, text.size())));
}

}  // namespace

int32_t parse_line(const CodeTable* machine, const CodeTable* overlay, ParseContext* ctx, std::string& line,
                   PtrList* errors) {
    parse_reset(ctx);
    if (line.size() > kLineMaxLength) line.resize(kLineMaxLength);
    // A line without a macro reference is parsed as it stands, not copied.
    const bool macros = line.find('#') != std::string::npos;
    std::string& substituted = ctx->substitutedLine;
    if (macros) {
        int errorColumn = 0;
        if (const int32_t e = parse_macros(machine, ctx, line, substituted, errorColumn)) {
            if (errors && !error_list_append(errors, e, errorColumn)) return IERR_OUT_OF_MEMORY;
            return e;
        }
        if (substituted.size() > kLineMaxLength) substituted.resize(kLineMaxLength);
    }
    WordParser parser(machine, overlay, ctx, errors);
    parser.parse(macros ? substituted : line, 0, 0);
    if (parser.expanded()) {
        line = parser.output().substr(0, kLineMaxLength);
    } else if (macros && substituted != line) {
        line = substituted;
    }
    return parser.result();
}
