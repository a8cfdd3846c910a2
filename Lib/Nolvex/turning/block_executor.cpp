/*
 * Rewrites a cleaned program line into plain address words, running macro statements on the way,
 * and reads the next line or jumps to a pending target. RewriteBlock walks the text with one
 * index, which its helpers take by reference and move past what they consumed. Their output goes
 * to a Rewriter; a control statement closes it, so later words are dropped from the block while
 * the scan still goes on. Variables, corner requests and the pending jump live in the interpreter
 * and outlast the line.
 */
#include "Lib/Nolvex/turning/block_executor.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "Lib/Nolvex/turning/interp_state.h"
#include "Lib/Nolvex/turning/char_classes.h"
#include "Lib/Nolvex/turning/macro_expressions.h"
#include "Lib/Nolvex/turning/macro_statements.h"
#include "Lib/Nolvex/turning/program_reader.h"
#include "platform/files/files.h"

namespace nolvex::turning {

namespace {

// The rewritten block: writes stop at 255 bytes, and a terminator ends it
// for good (the later statements of the line still run).
class Rewriter {
public:
    // The caller's buffer must hold kTextSize bytes. It is zeroed and its last byte is never
    // written, so the text is terminated at every moment.
    explicit Rewriter(char* out) : out_(out) { std::memset(out_, 0, kTextSize); }
    void put(char c) {
        if (!ended_ && length_ < kTextSize - 1) out_[length_++] = c;
    }
    void put(const char* text) {
        for (; *text; ++text) put(*text);
    }
    void end() { ended_ = true; }
    void restart() {
        std::memset(out_, 0, kTextSize);
        length_ = 0;
        ended_ = false;
    }

private:
    char* out_;
    size_t length_ = 0;
    bool ended_ = false;
};

void put_value(Rewriter& w, double value, bool integer) {
    // Fixed notation can run past 300 digits for a huge double, so the number is printed into a
    // larger buffer and then cut.
    char text[kTextSize * 2];
    if (integer)
        std::snprintf(text, sizeof text, "%d", to_int(value));
    else
        std::snprintf(text, sizeof text, "%6.4f", value);
    text[kTextSize - 1] = 0;
    w.put(text);
}

// strchr would find the terminator for a letter of 0, hence the first test.
bool takes_integer(char letter) { return letter && std::strchr("DGHLMNOPQST", letter); }

// A statement may follow a sequence number: in "N10#1=5" the '#' starts an assignment, in "X#1" it
// is a value.
bool at_statement_start(const std::string& text, size_t i) {
    if (i == 0) return true;
    if (text[0] != 'N') return false;
    for (size_t k = 1; k < i; ++k)
        if (!is_digit(text[k])) return false;
    return true;
}

// "#n" or "#[...]": the variable's value, or 17 when it cannot be read.
int rewrite_variable(const std::string& text, size_t& i, Rewriter& w) {
    const char before = i > 0 ? text[i - 1] : 0;
    double number = 0;
    if (text[i + 1] == '[') {
        // The first ']' is only the fallback for unbalanced brackets. In "#[#[2]+1]" the depth
        // count finds the last one, so "#[2]+1" is evaluated.
        size_t close = text.find(']', i + 1);
        int depth = 0;
        for (size_t k = i + 1; k < text.size(); ++k) {
            depth += text[k] == '[' ? 1 : text[k] == ']' ? -1 : 0;
            if (depth == 0) {
                close = k;
                break;
            }
        }
        if (close == std::string::npos) close = text.size();
        number = EvaluateMacroExpression(std::string_view(text).substr(i + 2, close - i - 2));
        i = close + 1;
    } else {
        size_t end = i + 1;
        while (end < text.size() && (is_digit(text[end]) || text[end] == '.')) ++end;
        number = std::atof(text.substr(i + 1, end - i - 1).c_str());
        i = end;
    }
    double value = 0;
    if (!ReadVariable(to_int(number), value)) return kErrMacroRead;
    // The letter in front picks the format: a value of 3 gives "T3" but "X3.0000".
    put_value(w, value, takes_integer(before));
    return 0;
}

void rewrite_bracket(const std::string& text, size_t& i, Rewriter& w) {
    int depth = 0;
    size_t close = text.size();
    for (size_t k = i; k < text.size(); ++k) {
        depth += text[k] == '[' ? 1 : text[k] == ']' ? -1 : 0;
        if (depth == 0) {
            close = k;
            break;
        }
    }
    const double value =
        close < text.size() ? EvaluateMacroExpression(std::string_view(text).substr(i + 1, close - i - 1)) : 0;
    // A bracket that never closes gives 0 and uses up the rest of the line.
    i = close < text.size() ? close + 1 : text.size();
    put_value(w, value, false);
}

void read_corner_word(const std::string& text, size_t& i) {
    CornerRequests& c = interp().corner;
    const char letter = i + 1 < text.size() ? text[i + 1] : 0;
    size_t k = i + 2;
    std::string value;
    while (k < text.size() && value.size() < 15 && (is_digit(text[k]) || text[k] == '.' || text[k] == '-'))
        value += text[k++];
    i = k;
    const double v = std::atof(value.c_str());
    // ",A30" stores 30 degrees as about 0.5236 radians and returns, leaving the corner size alone;
    // ",C2" sets kind 1 and size 2. Neither writes to the block.
    if (letter == 'A') {
        c.anglePending = true;
        c.lineAngle = v * M_PI / 180.0;
        return;
    }
    if (letter == 'C')
        c.cornerKind = 1;
    else if (letter == 'R')
        c.cornerKind = 2;
    c.cornerSize = v;
}

void rewrite_g(const std::string& text, size_t& i, Rewriter& w) {
    w.put('G');
    ++i;
    // A number from a variable is left to the main loop, which writes it as an integer behind this
    // G.
    if (text[i] == '#') return;
    size_t end = i;
    while (end < text.size() && (is_digit(text[end]) || text[end] == '.')) ++end;
    const std::string written = text.substr(i, end - i);
    i = end;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", ReadGCodeNumber(interp().image->gCodeSystem, written));
    w.put(digits);
}

// M1-M9 call O900n.sub when it is there, in the main program only.
void expand_m_code_macro(const std::string& text, size_t& i, Rewriter& w) {
    Interpreter& in = interp();
    size_t end = i + 1;
    while (end < text.size() && (is_digit(text[end]) || text[end] == '.')) ++end;
    // By its value, as the syntax check reads it: "M03" calls what "M3" calls.
    const int n = std::atoi(text.substr(i + 1, end - i - 1).c_str());
    const bool hasNumber = end > i + 1;
    // Past the M only: without a macro the main loop copies the number as written.
    ++i;
    if (!hasNumber || n < 1 || n > 9) return;
    const std::string number = std::to_string(n);
    const std::string file = std::string(in.image->subProgramFolder) + "O900" + number + ".sub";
    if (!platform::find_path_nocase(file)) return;
    // The caller has already written the M, so M3 becomes "M98P9003"; end() then drops the other
    // words of the line.
    w.put("98P900");
    w.put(number.c_str());
    i = end;
    w.end();
}

bool followed_by(const std::string& text, size_t i, const char* set) {
    return i + 1 < text.size() && std::strchr(set, text[i + 1]);
}

bool keyword(const std::string& text, size_t i, const char* word) {
    return text.compare(i, std::strlen(word), word) == 0;
}

}  // namespace

int RewriteBlock(const char* line, char* rewritten) {
    Interpreter& in = interp();
    Rewriter w(rewritten);
    std::string text = line;
    size_t i = 0;
    while (i < text.size() && text[i] != '\r') {
        // The order of the tests matters: the keywords come before the single letters, because
        // GOTO, IF, WHILE and END would otherwise count as a bare G, I, W or E and merely end the
        // output.
        const char c = text[i];
        if (c == ' ') {
            ++i;
        } else if (c == '#' && at_statement_start(text, i)) {
            ExecuteMacroAssignment(text, i);
        } else if (c == '#' && (followed_by(text, i, "0123456789["))) {
            if (const int error = rewrite_variable(text, i, w)) return error;
        } else if (c == '#') {
            ++i;
        } else if (c == '[') {
            rewrite_bracket(text, i, w);
        } else if (c == ',') {
            read_corner_word(text, i);
        } else if (keyword(text, i, "GOTO")) {
            w.end();
            ExecuteGoto(text, i);
        } else if (keyword(text, i, "IF")) {
            w.end();
            if (const int error = ExecuteIf(text, i)) return error;
        } else if (keyword(text, i, "WHILE")) {
            w.end();
            const int result = ExecuteWhile(text, i, in.reader.openFile);
            // Above 0 is an error and below 0 a finished loop; at 0 the scan just goes on with the
            // output closed.
            if (result > 0) return result;
            if (result < 0) {
                // The loop is over: the END block's remainder runs.
                w.restart();
                text = in.reader.blockText;
                // With "END1X5" the scan resumes at X5; without an END nothing is left to scan.
                i = text.find("END");
                i = i == std::string::npos ? text.size() : i + 3;
                while (i < text.size() && is_digit(text[i])) ++i;
            }
        } else if (keyword(text, i, "END")) {
            w.end();
            ExecuteEndLoop(text, i);
        } else if (c == 'G' && followed_by(text, i, "0123456789#")) {
            rewrite_g(text, i, w);
        } else if (c == 'M') {
            w.put('M');
            if (in.reader.depth == 0)
                expand_m_code_macro(text, i, w);
            else
                ++i;
        } else if ((c == 'E' && followed_by(text, i, "0123456789#.")) ||
                   ((c == 'I' || c == 'W') && followed_by(text, i, "0123456789-.#"))) {
            w.put(c);
            ++i;
        } else if (c == 'E' || c == 'G' || c == 'I' || c == 'W') {
            w.end();
            ++i;
        } else if (std::strchr("()+-./;0123456789ABCDFHJKLNOPQRSTUVXYZ", c)) {
            w.put(c);
            ++i;
        } else {
            ++i;
        }
    }
    return 0;
}

int ReadNextProgramLine(char* path) {
    Interpreter& in = interp();
    if (!in.macro.jumpPending) return ReadProgramBlock(path);
    const int status = SeekSequenceNumber(in.macro.jumpTarget, path) != 0 ? kErrJumpTarget : 0;
    // Cleared even when the seek failed, so the next call reads on instead of trying the same jump
    // again.
    in.macro.jumpPending = false;
    return status;
}

}  // namespace nolvex::turning
