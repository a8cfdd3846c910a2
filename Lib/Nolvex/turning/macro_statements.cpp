/*
 * Runs the macro statements of a block: assignments, GOTO, IF, WHILE and END. Each takes the block
 * text and a cursor, and moves the cursor past what it used. GOTO and IF do not jump themselves;
 * they leave a label in jumpTarget and raise jumpPending. WHILE notes where its own block starts,
 * so that END can send the reader back and the condition is tested again. A false WHILE condition
 * searches forward for the matching END with SeekSequenceNumber.
 */
#include "Lib/Nolvex/turning/macro_statements.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Lib/Nolvex/turning/interp_state.h"
#include "Lib/Nolvex/turning/char_classes.h"
#include "Lib/Nolvex/turning/macro_expressions.h"
#include "Lib/Nolvex/turning/program_reader.h"

namespace nolvex::turning {

namespace {

bool allowed_in_assignment(char c, bool rightSide) {
    // The comma is accepted only on the right, where it separates the arguments of MOD.
    return is_digit(c) || is_letter(c) || std::strchr("+-*/[]#.", c) || (rightSide && c == ',');
}

// The digits from the first digit at or after `cursor` up to the end, a
// carriage return or ";"; the cursor ends after them.
std::string digits_after(std::string_view text, size_t& cursor) {
    while (cursor < text.size() && !is_digit(text[cursor]) && text[cursor] != '\r' && text[cursor] != ';') ++cursor;
    std::string digits;
    while (cursor < text.size() && is_digit(text[cursor])) digits += text[cursor++];
    return digits;
}

int loop_number(const std::string& digits) {
    // Three digits at most keep std::stoi from overflowing, and -1 fails the range test of both
    // callers.
    if (digits.empty() || digits.size() > 3) return -1;
    return std::stoi(digits);
}

// Work-offset variables move the coordinate systems; the program position
// follows so that the machine does not move.
void rebuild_work_offsets(int n, const double* keptRow, int row) {
    Interpreter& in = interp();
    int first = -1, last = -1;
    // The variable number decides which rows are stale: 5221 to 5325 the first six, 5201 to 5205
    // the whole table, and 7001 to 7945 one extended row per 20 numbers. So 7001 gives row 6, 7021
    // row 7 and 7945 row 53.
    if (n >= 5221 && n <= 5325) {
        first = 0;
        last = 5;
    } else if (n >= 5201 && n <= 5205) {
        first = 0;
        last = kOffsetRows - 1;
    } else if (n >= 7001 && n <= 7945) {
        first = last = 6 + (n - 7000) / 20;
    }
    if (first < 0) return;
    RebuildWorkOffsetRows(first, last);
    // Subtracts the change of the active row: if its offset rises from 10 to 12, the program
    // position drops by 2 and their sum stays the same.
    if (keptRow && row >= first && row <= last)
        for (int a = 0; a < kAxes; ++a) in.programPosition[a] -= in.workOffsetSums[row][a] - keptRow[a];
}

// The condition between "[" and "]": left operand, letter operator, right.
bool evaluate_condition(std::string_view condition) {
    // The first run of letters is taken as the operator, so "#1GT5" splits into #1, GT and 5.
    // Numbers are compared exactly, without a tolerance, and an unknown operator counts as false.
    size_t op = 0;
    while (op < condition.size() && !is_letter(condition[op])) ++op;
    size_t right = op;
    while (right < condition.size() && is_letter(condition[right])) ++right;
    const double l = EvaluateMacroExpression(condition.substr(0, op));
    const double r = EvaluateMacroExpression(condition.substr(right));
    const std::string_view name = condition.substr(op, right - op);
    if (name == "EQ") return l == r;
    if (name == "NE") return l != r;
    if (name == "GT") return l > r;
    if (name == "GE") return l >= r;
    if (name == "LT") return l < r;
    if (name == "LE") return l <= r;
    return false;
}

// Finds the "[...]" condition from `cursor`; false when it is not there.
bool read_condition(std::string_view text, size_t& cursor, std::string_view& condition) {
    const size_t open = text.find('[', cursor);
    if (open == std::string_view::npos) return false;
    size_t close = open + 1;
    while (close < text.size() && text[close] != ']' && text[close] != '\r') ++close;
    if (close >= text.size() || text[close] != ']') return false;
    // Condition and cursor are written only on success, so after a failure the caller's cursor has
    // not moved.
    condition = text.substr(open + 1, close - open - 1);
    cursor = close + 1;
    return true;
}

void set_jump_target(const std::string& digits) {
    std::snprintf(interp().macro.jumpTarget, kTextSize, "N%s", digits.c_str());
}

}  // namespace

void ExecuteMacroAssignment(std::string_view text, size_t& cursor) {
    Interpreter& in = interp();
    // The cursor stands on the "#", so the variable number begins one character later.
    const size_t start = cursor + 1;
    size_t eq = start;
    while (eq < text.size() && text[eq] != '=' && text[eq] != '\r') ++eq;
    size_t end = eq;
    while (end < text.size() && text[end] != '\r') ++end;
    // Set before the checks, so the rest of the block is consumed even when the assignment is
    // rejected.
    cursor = text.size();
    if (eq >= text.size() || text[eq] != '=') return;
    const std::string_view left = text.substr(start, eq - start);
    const std::string_view right = text.substr(eq + 1, end - eq - 1);
    // Both sides are checked before anything is evaluated, so one character outside the set drops
    // the assignment with no variable changed.
    for (const char c : left)
        if (!allowed_in_assignment(c, false)) return;
    for (const char c : right)
        if (!allowed_in_assignment(c, true)) return;
    // The left side is an expression too: with #1 equal to 100, "#[#1+2]=5" assigns variable 102.
    const int n = to_int(EvaluateMacroExpression(left));
    in.macro.assignedVariable = n;
    const int row = in.block->group[kWorkOffset] - 54;
    double kept[kAxes] = {};
    const bool keep = row >= 0 && row < kOffsetRows && ((n >= 5201 && n <= 5325) || (n >= 7001 && n <= 7945));
    // Copied by value before the write, because the rebuild overwrites this row and the old
    // numbers are needed to correct the position.
    if (keep) std::memcpy(kept, in.workOffsetSums[row], sizeof kept);
    // Evaluated before the write, so "#1=#1+1" uses the old value.
    const double value = EvaluateMacroExpression(right);
    WriteVariable(n, value);
    // Read ahead, the offsets stay as they are: the block moves them once,
    // when it runs.
    if (!ReadingAhead()) rebuild_work_offsets(n, keep ? kept : nullptr, row);
}

void ExecuteGoto(std::string_view text, size_t& cursor) {
    set_jump_target(digits_after(text, cursor));
    interp().macro.jumpPending = true;
    cursor = text.size();
}

// The label is stored whether or not the condition holds; only jumpPending tells that a jump is
// wanted. When the condition is false, the cursor ends after the label's digits and the return is
// still 0.
int ExecuteIf(std::string_view text, size_t& cursor) {
    std::string_view condition;
    if (!read_condition(text, cursor, condition) || text.substr(cursor, 4) != "GOTO") return kErrIfWithoutGoto;
    cursor += 4;
    set_jump_target(digits_after(text, cursor));
    if (evaluate_condition(condition)) interp().macro.jumpPending = true;
    return 0;
}

int ExecuteWhile(std::string_view text, size_t& cursor, const char* path) {
    Interpreter& in = interp();
    std::string_view condition;
    if (!read_condition(text, cursor, condition)) return kErrLoop;
    // Looks for the O of DO behind the condition; the loop number is read from there.
    const size_t doAt = text.find('O', cursor);
    if (doAt == std::string_view::npos) return kErrLoop;
    cursor = doAt;
    const std::string digits = digits_after(text, cursor);
    const int d = loop_number(digits);
    if (d < 1 || d > kLoops) return kErrLoop;
    // Noted before the condition is tested, as END needs the place of the WHILE block itself. The
    // arrays have kLoops + 1 entries, so the number is used directly as the index.
    in.macro.loopStart[d] = in.reader.lastLineOffset;
    in.macro.loopLine[d] = in.modal->lineNumber;
    if (evaluate_condition(condition)) return 0;
    const std::string endLabel = "END" + digits;
    // Searches from the current read position as long as no jump is pending. The digits are
    // compared by value, so DO01 also finds END1.
    if (SeekSequenceNumber(endLabel.c_str(), path) != 0) return kErrLoop;
    // The rest of the END block runs: the caller goes on scanning it.
    return -1;
}

void ExecuteEndLoop(std::string_view text, size_t& cursor) {
    Interpreter& in = interp();
    const int d = loop_number(digits_after(text, cursor));
    if (d < 1 || d > kLoops) return;
    in.reader.fileOffset = in.macro.loopStart[d];
    // One less than the line noted at WHILE, since that block is about to be read again.
    in.modal->lineNumber = in.macro.loopLine[d] - 1;
}

// The letters must agree exactly and the digits by value, so N10 matches N0010 but not N100. A
// label without digits matches only a text without digits at that place.
bool MatchSequenceLabel(std::string_view label, std::string_view text) {
    size_t letters = 0;
    while (letters < label.size() && !is_digit(label[letters])) ++letters;
    if (text.substr(0, letters) != label.substr(0, letters)) return false;
    const std::string_view want = label.substr(letters);
    size_t end = letters;
    while (end < text.size() && is_digit(text[end])) ++end;
    const std::string_view got = text.substr(letters, end - letters);
    if (want.empty() || got.empty()) return want.empty() && got.empty();
    // Eighteen digits always fit a 64-bit integer; a longer number would make std::stoll throw.
    return std::stoll(std::string(want.substr(0, 18))) == std::stoll(std::string(got.substr(0, 18)));
}

int SeekSequenceNumber(const char* label, const char* path) {
    Interpreter& in = interp();
    // A jump may lead backwards, so it searches from the top of the program; without one the
    // search only goes forward. The flag stays set here, so clearing it is left to the caller.
    if (in.macro.jumpPending) {
        in.reader.fileOffset = 0;
        in.modal->lineNumber = 0;
    }
    for (;;) {
        const int status = ReadProgramBlock(path);
        // An empty block ends the search like a read error, so a missing label returns 1 instead
        // of looping on.
        if (status != 0 || in.reader.blockText[0] == 0) return 1;
        if (MatchSequenceLabel(label, in.reader.blockText)) return 0;
    }
}

}  // namespace nolvex::turning
