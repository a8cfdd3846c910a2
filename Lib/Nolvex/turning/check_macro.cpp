// The checker's macro pass: statements are checked (and followed only while
// a macro time limit is set, so loops cannot hold the check for ever),
// variables and brackets become numbers, G numbers are translated and M-code
// macro calls expanded, all into a bounded 256-byte block.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Lib/Nolvex/turning/block_executor.h"
#include "Lib/Nolvex/turning/char_classes.h"
#include "Lib/Nolvex/turning/check_state.h"
#include "Lib/Nolvex/turning/interp_state.h"
#include "Lib/Nolvex/turning/macro_statements.h"

namespace nolvex::turning {

namespace {

// A carriage return ends the block just as the terminator does.
bool at_end(char c) { return c == '\0' || c == '\r'; }

// The rewritten block with its write position; a write that does not fit
// fails instead of running past the block.
class Rewritten {
public:
    // Clears the whole buffer, which must hold kTextSize bytes. As put never writes the last byte,
    // the block stays terminated after each write.
    explicit Rewritten(char* block) : block_(block) { std::memset(block_, 0, kTextSize); }
    bool put(const char* text) {
        const size_t n = std::strlen(text);
        // A text is written whole or not at all, and a refused one leaves the position unchanged.
        if (at_ + n > kTextSize - 1) return false;
        std::memcpy(block_ + at_, text, n);
        at_ += n;
        return true;
    }
    bool put(char c) {
        const char text[2] = {c, 0};
        return put(text);
    }
    bool empty() const { return at_ == 0; }

private:
    char* block_;
    size_t at_ = 0;
};

// `at` may equal the length of the text, which simply does not match, but must not exceed it, or
// compare throws.
bool starts(const std::string& text, size_t at, const char* word) {
    return text.compare(at, std::strlen(word), word) == 0;
}

// Position just after a leading N word ("N" and digits), or 0 without one.
size_t after_leading_n(const std::string& text) {
    if (text.empty() || text[0] != 'N') return 0;
    size_t i = 1;
    while (i < text.size() && is_digit(text[i])) ++i;
    return i;
}

double read_variable(int number) {
    double value = 0;
    if (const auto& read = interp().readMacroVariable) read(number, value);
    return value;
}

// Decides whether statements are followed or only checked: without a limit no jump is taken and
// each loop body is read once.
bool timed() { return CheckTimeLimit() > 0; }

void set_target(const char* prefix, const std::string& digits) {
    CheckState& s = checkState();
    // The digits are cut to 20, so the longest prefix, "END", still fits the 32-byte target with
    // its terminator.
    std::snprintf(s.jumpTarget, sizeof s.jumpTarget, "%s%s", prefix, digits.substr(0, 20).c_str());
}

// "[a OP b]" at `open`; leaves `at` after the "]" and the result in `truth`.
int check_condition(const std::string& text, size_t open, size_t& at, bool& truth) {
    const size_t close = ClosingBracket(text, open);
    if (close == std::string::npos) return 253;
    const std::string inside = text.substr(open + 1, close - open - 1);
    size_t first = 0;
    while (first < inside.size() && !is_letter(inside[first])) ++first;
    if (first == inside.size()) return 255;
    size_t last = first;
    while (last < inside.size() && is_letter(inside[last])) ++last;
    const std::string op = inside.substr(first, last - first);
    if (op != "EQ" && op != "NE" && op != "GT" && op != "GE" && op != "LT" && op != "LE") return 255;
    double a = 0, b = 0;
    if (int code = CheckEvaluateExpression(&a, inside.substr(0, first).c_str())) return code;
    if (int code = CheckEvaluateExpression(&b, inside.substr(last).c_str())) return code;
    // The values are compared exactly, without a tolerance for rounding.
    truth = op == "EQ"   ? a == b
            : op == "NE" ? a != b
            : op == "GT" ? a > b
            : op == "GE" ? a >= b
            : op == "LT" ? a < b
                         : a <= b;
    at = close + 1;
    return 0;
}

// The caller must have found a "=" after `hash`. The left side is cut without its "#" and
// evaluated to get the variable number, so "##1=5" writes to the variable whose number is held in
// #1.
int check_assignment(const std::string& text, size_t hash) {
    const size_t equals = text.find('=', hash);
    size_t end = text.find('\r', equals);
    if (end == std::string::npos) end = text.size();
    const std::string left = text.substr(hash + 1, equals - hash - 1);
    const std::string right = text.substr(equals + 1, end - equals - 1);
    // A comma is allowed on the right only, where MOD needs it between its arguments.
    auto allowed = [](const std::string& side, bool comma) {
        for (const char c : side)
            if (!is_digit(c) && !is_letter(c) && !std::strchr("#*+-./[]", c) && !(comma && c == ',')) return false;
        return true;
    };
    if (!allowed(left, false) || !allowed(right, true)) return 251;
    double number = 0, value = 0;
    if (int code = CheckEvaluateExpression(&number, left.c_str())) return code;
    if (int code = CheckEvaluateExpression(&value, right.c_str())) return code;
    // The write happens with or without a time limit, so later blocks are checked with the values
    // assigned on the way.
    if (const auto& write = interp().writeMacroVariable) write(to_int(number), value);
    return 0;
}

// Starts just after "GOTO" and skips an optional "N" to reach the digits. Whether the label exists
// is found out only when the next read searches for it.
int check_goto(const std::string& text, size_t at) {
    while (at < text.size() && !is_digit(text[at])) ++at;
    const size_t first = at;
    while (at < text.size() && is_digit(text[at])) ++at;
    if (at - first > 8) return 31;
    if (!at_end(at < text.size() ? text[at] : '\0')) return 251;
    set_target("N", text.substr(first, at - first));
    // The target is noted in either case, but without a time limit the flag stays false and the
    // check goes on with the next line.
    checkState().jumpPending = timed();
    return 0;
}

// The form of the whole statement is checked whatever the condition gives, so a wrong GOTO behind
// a false condition is still reported.
int check_if(const std::string& text, size_t open) {
    size_t at = 0;
    bool truth = false;
    if (int code = check_condition(text, open, at, truth)) return code;
    if (!starts(text, at, "GOTO")) return 254;
    at += 4;
    if (at < text.size() && text[at] == 'N') ++at;
    const size_t first = at;
    while (at < text.size() && is_digit(text[at])) ++at;
    if (at == first) return 266;
    if (truth && timed()) {
        set_target("N", text.substr(first, at - first));
        checkState().jumpPending = true;
    }
    return 0;
}

// "WHILE [..] DO n"; leaves `at` after the number.
int check_while(const std::string& text, size_t open, size_t& at) {
    CheckState& s = checkState();
    bool truth = false;
    if (int code = check_condition(text, open, at, truth)) return code;
    if (!starts(text, at, "DO")) return 256;
    at += 2;
    if (at >= text.size() || !is_digit(text[at])) return 266;
    const size_t first = at;
    while (at < text.size() && is_digit(text[at])) ++at;
    if (!at_end(at < text.size() ? text[at] : '\0')) return 251;
    // Two digits are enough for the highest loop number, and the cut-off keeps the conversion
    // below small.
    if (at - first > 2) return kCheckTooLong;
    const int number = std::atoi(text.substr(first, at - first).c_str());
    // The loop tables hold DO 1-10 and nine nested loops.
    if (number < 1 || number > kCheckLoopNumbers || s.loopDepth >= kCheckLoopDepth) return kCheckTooLong;
    // The return positions are stored by DO number, so opening a number that is still open would
    // overwrite the position its outer loop needs.
    for (int d = 1; d <= s.loopDepth; ++d)
        if (s.doByDepth[d] == number) return 265;
    s.doByDepth[++s.loopDepth] = number;
    // lastPosition is the start of this very line, so the jump back from END reads the WHILE again
    // and tests its condition afresh.
    s.whileOffset[number] = s.lastPosition;
    s.whileLine[number] = s.line;
    // The loop has already been entered in the tables at this point. The search for its END takes
    // it off again, so the push must stay ahead of this jump.
    if (!truth && timed()) {
        set_target("END", std::to_string(number));
        s.jumpPending = true;
    }
    return 0;
}

// Only the innermost open loop may be closed, so crossed loops such as DO1, DO2, END1 give
// kCheckLoopMismatch.
int check_end(const std::string& text, size_t at) {
    CheckState& s = checkState();
    const size_t first = at;
    while (at < text.size() && is_digit(text[at])) ++at;
    if (at - first > 2) return kCheckTooLong;
    if (!at_end(at < text.size() ? text[at] : '\0')) return 251;
    const int number = std::atoi(text.substr(first, at - first).c_str());
    if (s.loopDepth < 1 || s.doByDepth[s.loopDepth] != number) return kCheckLoopMismatch;
    // Taken off before going back, because the WHILE line pushes the loop again when it is read;
    // left on, it would be refused with 265.
    --s.loopDepth;
    if (timed()) {
        // Tested once a round, which is what stops a loop whose condition never turns false.
        if (CheckTimeExceeded()) return kCheckTimeLimit;
        s.offset = s.whileOffset[number];
        s.line = s.whileLine[number] - 1;
    }
    return 0;
}

// "M1".."M9" with "O900n.sub" in the sub-program folder run that file.
bool expand_m_call(const std::string& text, size_t& at, Rewritten& out) {
    const CheckState& s = checkState();
    // Expansion happens in the main program only. The end-of-file test also keeps the "M02" that
    // the reader supplies at the end from being taken as M2 and expanded.
    if (s.depth != 0 || s.endOfFile) return false;
    size_t end = at;
    while (end < text.size() && (is_digit(text[end]) || text[end] == '.')) ++end;
    // A leading zero does not matter: "M08" is looked up as 8.
    const int n = std::atoi(text.substr(at, end - at).c_str());
    if (end == at || n < 1 || n > 9) return false;
    char file[kTextSize * 2];
    std::snprintf(file, sizeof file, "%sO900%d.sub", CheckImage() ? CheckImage()->subProgramFolder : "", n);
    // Opened only to learn whether the sub-program exists, and closed at once.
    std::FILE* probe = OpenCheckFile(file);
    if (!probe) return false;
    std::fclose(probe);
    char call[16];
    std::snprintf(call, sizeof call, "98P900%d", n);
    out.put(call);
    return true;
}

// Replaces a "#" reference by its value, formatted for the address before it. On success `i` rests
// on the last character used, as the loop in rewrite then steps on.
int write_reference(const std::string& text, size_t& i, Rewritten& out) {
    const size_t lead = after_leading_n(text);
    // A reference at the start of the block, or straight after the N word, has no address to give
    // a value to.
    if (i == 0 || (lead > 1 && i == lead)) return 264;
    const char before = text[i - 1];
    // The preceding character is read from the raw text, and the test above has already ruled out
    // i = 0. A digit before the "#", as in "X1#2", gives 250.
    if (!std::strchr("ABCFIJKQRSUVWXYZ+-*/=[(;DGHLMNOPT", before)) return 250;
    const char after = i + 1 < text.size() ? text[i + 1] : '\0';
    double index = 0;
    size_t next = i + 1;
    if (after == '[') {
        const size_t close = ClosingBracket(text, i + 1);
        if (close == std::string::npos) return 253;
        if (int code = CheckEvaluateExpression(&index, text.substr(i + 2, close - i - 2).c_str())) return code;
        next = close + 1;
    } else if (is_digit(after)) {
        while (next < text.size() && is_digit(text[next])) ++next;
        index = std::strtod(text.substr(i + 1, next - i - 1).c_str(), nullptr);
    } else {
        return 251;
    }
    const double value = read_variable(to_int(index));
    // The largest double prints as 309 digits; with sign, point and four decimals that is 315
    // characters, so the buffer holds any value.
    char number[400];
    // These addresses get an integer, the others four decimals: with #1 = 8, "M#1" becomes "M8"
    // and "X#1" becomes "X8.0000".
    if (std::strchr("DGHLMNOPQST", before))
        std::snprintf(number, sizeof number, "%d", to_int(value));
    else
        std::snprintf(number, sizeof number, "%6.4f", value);
    if (!out.put(number)) return kCheckTooLong;
    i = next - 1;
    return 0;
}

// A bracket is written as an integer whatever address precedes it, so "X[1+2]" becomes "X3".
int write_bracket(const std::string& text, size_t& i, Rewritten& out) {
    const size_t close = ClosingBracket(text, i);
    if (close == std::string::npos) return 253;
    double value = 0;
    if (int code = CheckEvaluateExpression(&value, text.substr(i + 1, close - i - 1).c_str())) return code;
    char number[32];
    std::snprintf(number, sizeof number, "%d", to_int(value));
    if (!out.put(number)) return kCheckTooLong;
    i = close;
    return 0;
}

int write_g_number(const std::string& text, size_t& i, Rewritten& out) {
    size_t end = i + 1;
    while (end < text.size() && (is_digit(text[end]) || text[end] == '.')) ++end;
    // Before an image is attached the number is read by system 1.
    const int system = CheckImage() ? CheckImage()->gCodeSystem : 1;
    const std::string written = text.substr(i + 1, end - i - 1);
    const int n = ReadGCodeNumber(system, written);
    // A number that is no G code of the dialect stays as written, so that
    // the G word check refuses it instead of passing a neighbouring code.
    const std::string word = "G" + (n < 0 ? written : std::to_string(n));
    if (!out.put(word.c_str())) return kCheckTooLong;
    // Leaves `i` on the last character of the number, since the loop in rewrite adds one.
    i = end - 1;
    return 0;
}

// A keyword that must open a bracket; 252 when it does not.
int keyword_needs_bracket(const std::string& text, size_t i, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (starts(text, i, word)) return starts(text, i + std::strlen(word), "[") ? 0 : 252;
    return 0;
}

// Tells rewrite whether to go on with the next character or to drop the rest of the line.
enum class Step { kGoOn, kBlockEnds };

// Handles the item at `i` and leaves `i` on its last character. Statements write nothing to the
// block; references, brackets and G numbers write their replacement, and other accepted characters
// are copied.
int scan_character(const std::string& text, size_t& i, Rewritten& out, Step& step) {
    const char c = text[i];
    switch (c) {
    case ' ': return 0;
    case '#':
        // A "=" anywhere further on makes this an assignment, which may stand only at the start of
        // the line or right after its N word.
        if (text.find('=', i) != std::string::npos) {
            const size_t lead = after_leading_n(text);
            if (i != 0 && !(lead > 1 && i == lead)) return 250;
            step = Step::kBlockEnds;
            return check_assignment(text, i);
        }
        return write_reference(text, i, out);
    case '[': return write_bracket(text, i, out);
    case 'G':
        if (starts(text, i, "GOTO")) {
            const char a = i + 4 < text.size() ? text[i + 4] : '\0';
            const char b = i + 5 < text.size() ? text[i + 5] : '\0';
            // The label must follow at once, as "GOTO10" or "GOTON10".
            if (!is_digit(a) && !(a == 'N' && is_digit(b))) return 251;
            step = Step::kBlockEnds;
            return check_goto(text, i + 4);
        }
        if (i + 1 < text.size() && is_digit(text[i + 1])) return write_g_number(text, i, out);
        break;
    case 'I':
        if (starts(text, i, "IF")) {
            if (!starts(text, i + 2, "[")) return 252;
            step = Step::kBlockEnds;
            return check_if(text, i + 2);
        }
        if (int code = keyword_needs_bracket(text, i, {"INT"})) return code;
        break;
    case 'W':
        if (starts(text, i, "WHILE")) {
            if (!starts(text, i + 5, "[")) return 252;
            size_t at = 0;
            if (int code = check_while(text, i + 5, at)) return code;
            // check_while accepts only a line that ends after the DO number, so this takes the
            // loop to the end of the text without a kBlockEnds step.
            i = at - 1;
            return 0;
        }
        break;
    case 'E':
        if (starts(text, i, "END")) {
            if (i + 3 >= text.size() || !is_digit(text[i + 3])) return 266;
            step = Step::kBlockEnds;
            return check_end(text, i + 3);
        }
        if (int code = keyword_needs_bracket(text, i, {"EXP"})) return code;
        break;
    case 'A':
    case 'S':
    case 'C':
    case 'T':
    case 'R':
        if (int code =
                keyword_needs_bracket(text, i, {"ABS", "ATAN", "ASIN", "ACOS", "SIN", "SQRT", "COS", "TAN", "ROUND"}))
            return code;
        break;
    case 'M':
        // Written before the call is tried, because expand_m_call adds only what follows the "M".
        // When it expands, the rest of the line is dropped.
        if (!out.put(c)) return kCheckTooLong;
        if (size_t at = i + 1; expand_m_call(text, at, out)) step = Step::kBlockEnds;
        return 0;
    case ',': break;
    default:
        // A "=" is not in the list, so one that is reached without a "#" before it gives 5.
        if (!is_digit(c) && !std::strchr("()*+-./;BDFHJKLNOPQUVXYZ", c)) return 5;
    }
    return out.put(c) ? 0 : kCheckTooLong;
}

// Rewrites one raw block; 0 with the text in `block`.
int rewrite(const std::string& text, char* block) {
    Rewritten out(block);
    for (size_t i = 0; i < text.size() && !at_end(text[i]); ++i) {
        Step step = Step::kGoOn;
        if (int code = scan_character(text, i, out, step)) return code;
        if (step == Step::kBlockEnds) break;
    }
    return 0;
}

int seek_target(const char* target, char* raw);

// Follows a GOTO out of or within open loops. It searches forward first, closing each loop whose
// END it passes, and only at the end of the file starts again from the top.
int goto_in_loop(const char* target, char* raw) {
    CheckState& s = checkState();
    // The forward search lowers the depth but leaves the doByDepth entries in place, so this count
    // lets the second search weigh all the loops that were open.
    const int openLoops = s.loopDepth;
    for (;;) {
        const int code = ReadCheckLine(raw);
        // Tested before the code, because the end of a sub-program also returns
        // kCheckSubWithoutM99, which here only means that the forward search is over.
        if (s.endOfFile) break;
        if (code) return code;
        if (MatchSequenceLabel(target, raw)) return 0;
        char end[16];
        std::snprintf(end, sizeof end, "END%d", s.doByDepth[s.loopDepth]);
        if (s.loopDepth > 0 && std::strstr(raw, end)) --s.loopDepth;
    }
    // seek_target takes this flag as its own end of search, so it must be cleared before the file
    // is read again.
    s.endOfFile = false;
    if (int code = seek_target(target, raw)) return code;
    int before = 0;
    while (before < openLoops && s.whileLine[s.doByDepth[before + 1]] < s.line) ++before;
    s.loopDepth = before;
    return 0;
}

int seek_target(const char* target, char* raw) {
    CheckState& s = checkState();
    const bool sequence = target[0] == 'N';
    const int32_t startLine = s.line;
    // An N label is looked for from the start of the file, an END only from the current position
    // on. This is why jumpPending must still be set during the search.
    if (sequence && s.jumpPending) {
        s.offset = 0;
        s.line = 0;
    }
    for (;;) {
        const int code = ReadCheckLine(raw);
        if (s.endOfFile) {
            // Puts back the line on which the search began, so that a missing label is reported
            // there and not at the end of the file.
            s.line = startLine;
            return kCheckLoopMismatch;
        }
        if (code) return code;
        if (MatchSequenceLabel(target, raw)) break;
    }
    // A labelled line is itself the next block to check. An END line is passed over instead: its
    // loop is closed and the line after it is returned.
    if (sequence) return 0;
    if (s.loopDepth > 0) --s.loopDepth;
    return ReadCheckLine(raw);
}

// Gives the next line to rewrite, which after a GOTO, or a WHILE found false, is the one its
// target leads to.
int next_raw_block(char* path, char* raw) {
    CheckState& s = checkState();
    if (s.jumpPending) {
        // Each jump is tested against the limit, so a program that circles by GOTO alone is
        // stopped too.
        if (timed() && CheckTimeExceeded()) {
            s.jumpPending = false;
            return kCheckTimeLimit;
        }
        char target[sizeof s.jumpTarget];
        std::memcpy(target, s.jumpTarget, sizeof target);
        const int code =
            (s.loopDepth > 0 && target[0] == 'N' && timed()) ? goto_in_loop(target, raw) : seek_target(target, raw);
        // Cleared only after the search, which reads the flag to decide where to begin.
        s.jumpPending = false;
        return code;
    }
    (void)path;
    return ReadCheckLine(raw);
}

}  // namespace

// Reads and rewrites until a line leaves something in the block. Assignments, jumps and loop
// statements take effect on the way and do not reach the caller as blocks.
int ReadCheckBlock(char* path, char* block) {
    CheckState& s = checkState();
    for (;;) {
        // A waiting jump goes first, so the contour check begins only once the jump has been
        // carried out.
        if (s.shapePending && !s.jumpPending) return CheckContourShape(path, block);
        char raw[kTextSize];
        if (int code = next_raw_block(path, raw)) return code;
        if (int code = rewrite(raw, block)) return code;
        if (block[0] != 0 || (s.programEnd && !s.jumpPending)) return 0;
        // The line held only statements: the block the check wants is the next one.
        if (s.endOfFile && s.depth == 0 && !s.jumpPending) return 0;
    }
}

}  // namespace nolvex::turning
