#include "Lib/Nolvex/milling/mill_check_words.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Lib/Nolvex/milling/mill_state.h"
#include "Lib/Nolvex/turning/check_state.h"

namespace nolvex::milling {

namespace {

using namespace turning;

constexpr size_t kMaxWords = 25;
constexpr size_t kMaxWordLength = 14;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }
bool is_value_char(char c) { return is_digit(c) || c == '.' || c == '+' || c == '-'; }

bool cycle_in_force() {
    const int c = checkState().slot[kCycle];
    return c != 80 && c != kG804 && c != kG814;
}

}  // namespace

bool HasGCode(const char* text, int n) {
    for (const char* c = text; (c = std::strchr(c, 'G')) != nullptr; ++c) {
        const char* d = c + 1;
        while (is_digit(*d)) ++d;
        if (d > c + 1 && std::atoi(c + 1) == n) return true;
    }
    return false;
}

int SplitCheckWords(const char* block, std::vector<CheckWord>& words) {
    for (size_t i = 0; block[i];) {
        CheckWord word;
        word.address = std::string(1, block[i++]);
        while (block[i] && is_value_char(block[i])) word.value += block[i++];
        if (words.size() == kMaxWords || 1 + word.value.size() > kMaxWordLength) return 11;
        words.push_back(word);
    }
    for (const CheckWord& w : words)
        if (!is_letter(w.address[0])) return 8;
    return 0;
}

int CheckAxisWord(const CheckWord& word, int n, const char* block) {
    if (int code = CheckAxisText(word, n)) return code;
    const int b = 4 * n + 32;
    const double value = std::fabs(WordValue(word.value));
    if (n <= 11) return value > 999999.9999 ? b + 2 : 0;
    if (value > 999999.9999) return 82;
    const bool smallAllowed = Contains(block, "G76") || Contains(block, "G68") || HasGCode(block, 12);
    return value < 0.01 && !smallAllowed ? 215 : 0;
}

int CheckPWord(const CheckWord& word, const char* block) {
    CheckState& s = checkState();
    const std::string& v = word.value;
    if (v.empty()) return 88;
    const bool g814 = HasGCode(block, kG814);
    const bool signedP = Contains(block, "G51") || HasGCode(block, kG511) || g814;
    if (!OnlyChars(v, signedP ? "-.0123456789#" : "0123456789#")) return 89;
    const double value = WordValue(v);
    if (Contains(block, "G54")) {
        if (value < 1 || value > 48) return 90;
    } else if (g814) {
        if (value < -90 || value > 90) return 90;
    } else if (value > (cycle_in_force() ? 99999 : 99999999)) {
        return 90;
    }
    if (HasGCode(block, 12) && HasAnyChar(v, ".-")) return 89;
    if (HasGCode(block, 8)) {
        if (v.size() != 1 || v[0] < '0' || v[0] > '3') return 89;
        s.lookAhead = value > 0;
    }
    NoteCalledProgramP(v, block);
    return 0;
}

int CheckQWord(const CheckWord& word, const char* block) {
    const std::string& v = word.value;
    if (v.empty()) return 210;
    if (!OnlyChars(v, ".0123456789#")) return 211;
    const double value = WordValue(v);
    if (HasGCode(block, kG814)) {
        const double most = checkState().slot[kUnits] == 21 ? 25 : 254;
        return value < 0.01 || value > most ? 212 : 0;
    }
    return value > 99999999 ? 212 : 0;
}

int CheckAddressWord(int count, const CheckWord& word, int kind, const char* block) {
    static const int kMost[5] = {1, 1, 4, 1, 3};
    const int b = 4 * kind;
    if (count > kMost[kind]) return b + 91;
    if (word.value.empty()) return b + 92;
    if (!OnlyChars(word.value, kind == 0 ? "0123456789." : "0123456789")) return b + 93;
    const double value = WordValue(word.value);
    switch (kind) {
    case 0: return value > 99999999 ? 94 : 0;
    case 1:
        if (HasGCode(block, kG814)) return value < 1 || value > 1000 ? 98 : 0;
        return value >= 33 ? 98 : 0;
    case 2: return value >= 33 ? 102 : 0;
    case 3: return value >= 33 ? 106 : 0;
    default: return value >= 513 ? 110 : 0;
    }
}

int CheckGWord(const CheckWord& word) {
    CheckState& s = checkState();
    int g = 0;
    if (int code = ReadCheckedGNumber(word, g)) return code;
    if (g == 74 || g == 84) s.rigidTapping = false;
    auto in = [g](int a, int b) { return g >= a && g <= b; };
    const bool accepted = in(0, 4) || g == 8 || g == 12 || in(17, 21) || in(27, 29) || g == 31 || in(40, 44) ||
                          in(49, 51) || in(53, 59) || in(61, 64) || g == 68 || g == 69 || g == 73 || g == 74 ||
                          g == 76 || in(80, 92) || g == 94 || g == 95 || g == 98 || g == 99 || g == kG501 ||
                          g == kG511 || in(kG804, kG841);
    if (!accepted) return 118;
    if (s.rigidTapping && (in(0, 3) || g == 31)) return 316;
    const bool moveCode = in(0, 4) || g == 8 || in(27, 29) || g == 31 || g == 92;
    return moveCode && cycle_in_force() ? kCheckCycleOpen : 0;
}

}  // namespace nolvex::milling
