// The turning build's word checks: axis values with the thread rules, the
// compound-cycle P and Q words, the T-word formats, and the G codes of the
// lathe dialect.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Lib/Nolvex/turning/check_state.h"
#include "Lib/Nolvex/turning/check_words.h"

namespace nolvex::turning {

namespace {

// An offset number of 0 is refused with 298 unless compensation is off, whichever of the three
// formats is set.
int check_t_format(const CheckWord& word) {
    const CheckState& s = checkState();
    const long value = std::atol(word.value.c_str());
    const bool compensationOff = s.slot[kCompensation] == 40;
    switch (CheckImage() ? CheckImage()->tWordFormat : 0) {
    case 0:
        // The whole word is the offset number here: 32 passes, 33 does not.
        if (value > 32) return 297;
        return value == 0 && !compensationOff ? 298 : 0;
    case 1:
        // Two digits of tool, then two of offset: 0112 is tool 1 with offset 12. 0133 fails with
        // 297, and 0012 with 295 because it names no tool.
        if (word.value.size() != 4 || word.value.compare(0, 2, "00") == 0) return 295;
        if (value / 100 > 99) return 296;
        if (value % 100 > 32) return 297;
        return value % 100 == 0 && !compensationOff ? 298 : 0;
    case 2:
        // Exactly two characters, with no upper limit of 32: 40 passes here but not in format 0.
        if (word.value.size() != 2) return 295;
        return value == 0 && !compensationOff ? 298 : 0;
    default: return 0;
    }
}

}  // namespace

int CheckAxisValue(const CheckWord& word, int k, const char* block) {
    // The text is checked before it is converted, so a malformed word reports its own error and
    // not a range error.
    if (int code = CheckAxisText(word, k)) return code;
    const double value = WordValue(word.value);
    // The error codes lie four apart from one k to the next: k 0 gives 34, k 1 gives 38 and k 9
    // gives 70.
    if (std::fabs(value) > 999999.9999) return 4 * k + 34;
    if (k == 9 && value == 0 && (Contains(block, "G32") || Contains(block, "G34"))) return 287;
    if (k == 12 && std::fabs(value) < 0.01 && !Contains(block, "G76") && !Contains(block, "G68") &&
        !Contains(block, "G12"))
        return 215;
    return 0;
}
int CheckPWord(const CheckWord& word, const char* block) {
    CheckState& s = checkState();
    const std::string& v = word.value;
    if (v.empty()) return 88;
    // The decimal point is let through for G76 alone; its six-digit form refuses it again further
    // down.
    if (!OnlyChars(v, Contains(block, "G76") ? "0123456789#." : "0123456789#")) return 89;
    const double value = WordValue(v);
    if (Contains(block, "G54") && (value < 1 || value > 48)) return 90;
    // Eight digits are allowed while the cycle slot holds 80, and five while a cycle is active.
    if (value > (s.slot[kCycle] == 80 ? 99999999 : 99999)) return 90;
    if (Contains(block, "G70") || Contains(block, "G71") || Contains(block, "G72") || Contains(block, "G73")) {
        if (HasAnyChar(v, ".-")) return 324;
        // P gives the start of the shape and Q, in CheckQWord, its end; both are kept in the check
        // state.
        s.shapeStart = static_cast<int>(value);
    }
    // A G76 block without an axis word carries three two-digit fields in P. 021060 passes: 02 is
    // not 00, and 60 is in the list. 001060 gives 336 and 021045 gives 337; the middle pair is not
    // tested here.
    if (Contains(block, "G76") && !ContainsAny(block, "UXWZ")) {
        if (v.size() != 6 || HasAnyChar(v, ".+-")) return 308;
        if (v.compare(0, 2, "00") == 0) return 336;
        static const char* const angles[] = {"00", "29", "30", "55", "60", "80"};
        bool known = false;
        for (const char* angle : angles) known = known || v.compare(4, 2, angle) == 0;
        if (!known) return 337;
    }
    if (Contains(block, "G12") && HasAnyChar(v, ".-")) return 89;
    // Reached after the tests above have passed, so a refused P is not noted as a called program.
    NoteCalledProgramP(v, block);
    return 0;
}
int CheckQWord(const CheckWord& word, const char* block) {
    CheckState& s = checkState();
    const std::string& v = word.value;
    if (v.empty()) return 211;
    if (!OnlyChars(v, ".0123456789#")) return 212;
    const double value = WordValue(v);
    if (value > 99999999) return 213;
    if (Contains(block, "G70") || Contains(block, "G71") || Contains(block, "G72") || Contains(block, "G73")) {
        if (HasAnyChar(v, ".-")) return 325;
        s.shapeEnd = static_cast<int>(value);
    }
    // The zero test applies to the G76 block that has an axis word; without one, Q0 passes.
    if (Contains(block, "G76") && ContainsAny(block, "UXWZ") && value == 0) return 338;
    return 0;
}
// Tests run in a fixed order, so the first fault decides the code: too many words, no value,
// illegal character, then range. A fourth M gives 107 whatever its value, while M512 passes and
// M513 gives 110. A letter without a rule passes.
int CheckCountedWord(int count, char kind, const CheckWord& word) {
    struct Rule {
        char kind;
        int most, tooMany, noValue, illegal;
        const char* allowed;
    };
    static const Rule rules[] = {{'S', 1, 91, 92, 93, "0123456789."},
                                 {'T', 1, 95, 96, 97, "0123456789"},
                                 {'H', 4, 99, 100, 101, "0123456789"},
                                 {'D', 1, 103, 104, 105, "0123456789"},
                                 {'M', 3, 107, 108, 109, "0123456789"}};
    for (const Rule& r : rules) {
        if (r.kind != kind) continue;
        if (count > r.most) return r.tooMany;
        if (word.value.empty()) return r.noValue;
        if (!OnlyChars(word.value, r.allowed)) return r.illegal;
        const double value = WordValue(word.value);
        switch (kind) {
        case 'S': return value > 99999999 ? 94 : 0;
        case 'T': return check_t_format(word);
        case 'H': return value >= 33 ? 102 : 0;
        case 'D': return value >= 33 ? 106 : 0;
        default: return value > 512 ? 110 : 0;
        }
    }
    return 0;
}
int CheckGWord(const CheckWord& word) {
    CheckState& s = checkState();
    int g = 0;
    if (int code = ReadCheckedGNumber(word, g)) return code;
    // Inside a shape the choice of codes narrows: state 1 takes G0, G1 and G31, and state 2 takes
    // G0 to G4 and G31. This comes before the general tests, so a G code valid elsewhere still
    // fails here.
    if (s.shapeState == 1 && g != 0 && g != 1 && g != 31) return 333;
    if (s.shapeState == 2 && !(g >= 0 && g <= 4) && g != 31) return 334;
    if (g == 74 || g == 84) s.rigidTapping = false;
    auto in = [g](int a, int b) { return g >= a && g <= b; };
    // Passes when the cycle slot holds 80 or 70 to 76. With 84 still in the slot, a G1 reports an
    // open cycle.
    auto cycle_test = [&s]() {
        const int c = s.slot[kCycle];
        return c == 80 || (c >= 70 && c <= 76) ? 0 : kCheckCycleOpen;
    };
    // Rigid tapping is tested before the cycle, so with both active the code is 316.
    if (in(0, 3)) return s.rigidTapping ? 316 : cycle_test();
    if (g == 4 || in(27, 29) || g == 31 || g == 92) return g == 31 && s.rigidTapping ? 316 : cycle_test();
    if (g == 32 || g == 34) return cycle_test();
    // These pass whatever cycle is active; G80 has to, or an open cycle could not be cancelled. A
    // number in none of the lists, such as G81, falls through to 118.
    if (g == 12 || in(17, 21) || in(40, 42) || in(53, 59) || in(61, 64) || in(70, 80) || in(83, 85) || g == 90 ||
        g == 91 || in(94, 99))
        return 0;
    return 118;
}
int CheckCornerWord(const CheckWord& word, int noValue, int illegal) {
    std::string v = word.value;
    // One leading minus is allowed: -1.5 passes, a lone minus counts as no value, and a second
    // minus is an illegal character.
    if (!v.empty() && v[0] == '-') v.erase(0, 1);
    if (v.empty()) return noValue;
    return OnlyChars(v, "0123456789.") ? 0 : illegal;
}

}  // namespace nolvex::turning
