// The milling checker's rules for one rewritten block: characters, words and
// their values, the modal slots, the combinations in their order, the
// groups, cutter and length compensation, and the sub-program call or return
// at the end. The block's decimal G codes are already internal numbers
// (G51.1 is "G121"); a search for "G51" also stands for G51.1 as the rules
// mean it (g51), and G12 is found by its number, since the text "G12" would
// also find G50.1 and G51.1.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Lib/Nolvex/milling/mill_check_words.h"
#include "Lib/Nolvex/milling/mill_state.h"
#include "Lib/Nolvex/turning/check_state.h"
#include "Lib/Nolvex/turning/syntax_check.h"

namespace nolvex::turning {

namespace {

using namespace milling;

struct BlockWords {
    std::vector<CheckWord> words;
    std::map<char, int> count;
    std::vector<int> gNumbers;
    int letter(char c) const {
        const auto it = count.find(c);
        return it == count.end() ? 0 : it->second;
    }
};

int check_characters(const char* block) {
    return CheckBlockCharacters(block, "ABCDFGHIJKLMNOPQRSTUVWXYZ0123456789.+-*/[]();%#");
}

bool is_dwell(const char* block) {
    return Contains(block, "G04") || Contains(block, "G4P") || Contains(block, "G4X") || HasGCode(block, 4);
}

bool g51(const char* block) { return Contains(block, "G51") || HasGCode(block, kG511); }
bool g511(const char* block) { return HasGCode(block, kG511); }
bool g501(const char* block) { return HasGCode(block, kG501); }
bool g814(const char* block) { return HasGCode(block, kG814); }

bool canned_cycle(int code) { return code != 80 && code != kG804 && code != kG814; }

bool cycle_written(const char* block) {
    for (const int g : {73, 74, 76, 81, 82, 83, 84, 85, 86, 87, 88, 89})
        if (HasGCode(block, g)) return true;
    return false;
}

int check_repeat_count(const CheckWord& w, int n) {
    if (n > 1) return 217;
    if (w.value.empty()) return 218;
    if (!OnlyChars(w.value, ".0123456789#")) return 219;
    const double value = WordValue(w.value);
    if (value > 99999) return 220;
    return value == 0 ? 221 : 0;
}

int check_word(const CheckWord& w, const char* block, BlockWords& bw) {
    const CheckState& s = checkState();
    const char a = w.address[0];
    const int n = ++bw.count[a];
    static const char kAxes[] = "XYZABC";
    if (const char* axis = std::strchr(kAxes, a)) {
        const int index = static_cast<int>(axis - kAxes);
        return n > 1 ? 4 * index + 31 : CheckAxisWord(w, index, block);
    }
    switch (a) {
    case 'I':
    case 'J': {
        const int index = a == 'I' ? 9 : 10;
        return n > 1 ? 4 * index + 31 : CheckAxisWord(w, index, block);
    }
    case 'K':
        // A cycle written in the block makes K its repeat count too.
        if (!canned_cycle(s.slot[kCycle]) && !cycle_written(block)) return n > 1 ? 75 : CheckAxisWord(w, 11, block);
        return check_repeat_count(w, n);
    case 'R': return n > 1 ? 79 : CheckAxisWord(w, 12, block);
    case 'F': return n > 1 ? 83 : CheckFeedWord(w);
    case 'G': bw.gNumbers.push_back(std::atoi(w.value.c_str())); return n > 23 ? 115 : milling::CheckGWord(w);
    case 'S':
    case 'T':
    case 'H':
    case 'D':
    case 'M': {
        const int kind = static_cast<int>(std::strchr("STHDM", a) - "STHDM");
        if (int code = CheckAddressWord(n, w, kind, block)) return code;
        if (a == 'S') return s.rigidTapping && !Contains(block, "M29") ? 316 : 0;
        return a == 'M' ? CheckMWord(w, block) : 0;
    }
    case 'L': return n > 1 ? 111 : CheckLWord(w, block);
    case 'N':
    case 'O': return CheckSequenceWord(w, n);
    case 'P': return n > 1 ? 87 : milling::CheckPWord(w, block);
    case 'Q': return n > 1 ? 209 : milling::CheckQWord(w, block);
    default: return 0;
    }
}

void set_check_modal_group(int g) {
    int32_t* slot = checkState().slot;
    auto in = [g](int a, int b) { return g >= a && g <= b; };
    if (in(0, 3)) {
        slot[kMotion] = g;
        slot[kSingleCycle] = 0;
    } else if (g == 4 || g == 8 || g == 12 || in(27, 29) || g == 31 || g == 92 || g == kG741 || g == kG841)
        slot[kOneShot] = g;
    else if (in(17, 19))
        slot[kPlane] = g;
    else if (g == 20 || g == 21)
        slot[kUnits] = g;
    else if (in(40, 42))
        slot[kCompensation] = g;
    else if (g == 50 || g == 51)
        slot[kScalingSlot] = g;
    else if (g == 53)
        slot[kMachineCoords] = 53;
    else if (in(54, 59))
        slot[kWorkOffset] = g;
    else if (g == 61 || g == 64)
        slot[kPathMode] = g;
    else if (g == 68 || g == 69)
        slot[kRotationSlot] = g;
    else if (g == 73 || g == 74 || g == 76 || in(80, 89) || g == kG804 || g == kG814)
        slot[kCycle] = g;
    else if (g == 90 || g == 91)
        slot[kDistance] = g;
    else if (g == 94 || g == 95)
        slot[kFeedMode] = g;
    else if (g == 98 || g == 99)
        slot[kReturnLevel] = g;
    else if (g == kG501 || g == kG511)
        slot[kMirrorSlot] = g;
}

bool any_of(const char* block, std::initializer_list<const char*> texts) {
    for (const char* t : texts)
        if (Contains(block, t)) return true;
    return false;
}

int check_transform_blocks(const char* block) {
    const int32_t* slot = checkState().slot;
    const bool rotation = slot[kRotationSlot] == 68, scaling = slot[kScalingSlot] == 51;
    const bool mirror = slot[kMirrorSlot] == kG511;
    const bool compensation = slot[kCompensation] == 41 || slot[kCompensation] == 42;
    if (rotation || scaling || mirror) {
        if (any_of(block, {"G27", "G28", "G29", "G30"})) return 229;
        if (any_of(block, {"G52", "G53", "G54", "G55", "G56", "G57", "G58", "G59", "G92"})) return 230;
        if (rotation && any_of(block, {"G17", "G18", "G19"})) return 231;
        if ((rotation || scaling) && (g501(block) || g511(block))) return 232;
    }
    if ((rotation || compensation) && g51(block)) return 233;
    if (scaling && compensation && Contains(block, "G68")) return 233;
    if (scaling && any_of(block, {"G73", "G76", "G83", "G87"})) return 235;
    return 0;
}

// A block that neither writes G02/G03 nor carries an axis, centre or radius
// word makes no arc although the arc mode is in force (an M05 after an arc,
// the end of the program), so the centre rules do not apply to it.
bool makes_arc(const char* block, const BlockWords& bw) {
    if (HasGCode(block, 2) || HasGCode(block, 3)) return true;
    for (const char c : {'X', 'Y', 'Z', 'A', 'B', 'C', 'I', 'J', 'K', 'R'})
        if (bw.letter(c)) return true;
    return false;
}

int check_arc(const char* block, const BlockWords& bw) {
    const int32_t* slot = checkState().slot;
    if (!makes_arc(block, bw)) return 0;
    struct Plane {
        int plane;
        char illegal, first, second;
        int illegalCode, bothCode, noneCode;
    };
    static const Plane planes[] = {
        {17, 'K', 'I', 'J', 120, 121, 122}, {18, 'J', 'I', 'K', 123, 124, 125}, {19, 'I', 'J', 'K', 126, 127, 128}};
    if (slot[kOneShot] != 0 || any_of(block, {"G43", "G44", "G49"}) || canned_cycle(slot[kCycle]) ||
        slot[kMachineCoords] == 53)
        return 0;
    for (const Plane& p : planes) {
        if (slot[kPlane] != p.plane) continue;
        const bool centre = bw.letter(p.first) || bw.letter(p.second);
        if (bw.letter(p.illegal)) return p.illegalCode;
        if (centre && bw.letter('R')) return p.bothCode;
        if (!centre && !bw.letter('R')) return p.noneCode;
    }
    return 0;
}

int check_word_context(const char* block, const BlockWords& bw) {
    const CheckState& s = checkState();
    const int32_t* slot = s.slot;
    const int oneShot = slot[kOneShot];
    if (oneShot == 4 && ContainsAny(block, "OYZUVWABCIJKFRHDL")) return 131;
    if (oneShot == 8) {
        if (slot[kFeedMode] == 95) return 160;
        if (ContainsAny(block, "OXYZUVWABCIJKFRHDL")) return 130;
    }
    if (s.lookAhead) {
        if (slot[kFeedMode] == 95) return 161;
        if (oneShot == 28) return 162;
    } else if (oneShot == 92) {
        if (!ContainsAny(block, "XYZUVWSABC")) return 132;
        if (ContainsAny(block, "OIJKRPHDL")) return 134;
    } else if (Contains(block, "G68") || g51(block) || g501(block)) {
        if (Contains(block, "G68") && (bw.letter('I') || bw.letter('J') || bw.letter('K'))) return 119;
        if (g51(block)) {
            if (bw.letter('R')) return 119;
            if (bw.letter('P') && (bw.letter('I') || bw.letter('J') || bw.letter('K'))) return 234;
        }
    } else if ((slot[kMotion] != 2 && slot[kMotion] != 3) || oneShot == 31) {
        const int cycle = slot[kCycle];
        const bool inCycle = canned_cycle(cycle);
        if (!inCycle && (bw.letter('K') || (bw.letter('R') && !HasGCode(block, 12)))) return 119;
        if (bw.letter('I') || bw.letter('J')) return 119;
    } else if (int code = check_arc(block, bw)) {
        return code;
    }
    return 0;
}

int check_p_q_users(const char* block, const BlockWords& bw) {
    const bool p = bw.letter('P') > 0, q = bw.letter('Q') > 0;
    const bool pUser = any_of(block, {"G74", "G76", "G82", "G84", "G87", "G88", "G89", "M98", "G31", "G54"}) ||
                       g51(block) || g814(block) || HasGCode(block, 12) || HasGCode(block, 4) || HasGCode(block, 8);
    if (p && !pUser) return 179;
    const bool needsP = any_of(block, {"G74", "G76", "G82", "G84", "G87", "G88", "G89", "M98"});
    if (needsP && !p && !HasGCode(block, kG741) && !HasGCode(block, kG841)) return 180;
    const bool qUser = any_of(block, {"G73", "G76", "G83", "G87", "G4", "G04"}) || HasGCode(block, 12) || g814(block);
    if (q && !qUser) return 213;
    if (HasGCode(block, 12) && q && !bw.letter('R')) return 309;
    int exclusive = is_dwell(block) ? 1 : 0;
    for (const int g : {92, 27, 28, 29, 53, 12}) exclusive += HasGCode(block, g) ? 1 : 0;
    return exclusive >= 2 ? 133 : 0;
}

int check_block_combination(const char* block, const BlockWords& bw) {
    if (int code = check_transform_blocks(block)) return code;
    if (int code = check_word_context(block, bw)) return code;
    return check_p_q_users(block, bw);
}

int group_of(int g) {
    auto in = [g](int a, int b) { return g >= a && g <= b; };
    if (in(0, 4) || g == 8 || in(27, 29) || g == 92) return 0;
    if (in(17, 19)) return 1;
    if (g == 90 || g == 91) return 2;
    if (g == 20 || g == 21) return 3;
    if (in(40, 42)) return 4;
    if (in(53, 59)) return 5;
    if (g == 73 || g == 74 || g == 76 || in(80, 89)) return 6;
    if (g == 98 || g == 99) return 7;
    if (in(61, 64)) return 8;
    if (g == 94 || g == 95) return 9;
    if (g == 50 || g == 51 || g == 68 || g == 69 || g == kG501 || g == kG511) return 10;
    return -1;
}

int check_group_conflicts(const std::vector<int>& gNumbers) {
    int counts[11] = {};
    int lengthCodes = 0;
    for (const int g : gNumbers) {
        if (g == 43 || g == 44 || g == 49) {
            if (++lengthCodes >= 7) return 136;
        } else if (const int group = group_of(g); group >= 0 && ++counts[group] > 1) {
            return 135;
        }
    }
    return 0;
}

// The word that follows a G43, G44 or G49 in the block.
char letter_after(const char* block, const char* code) {
    const char* c = std::strstr(block, code);
    if (!c) return 0;
    c += std::strlen(code);
    while (*c >= '0' && *c <= '9') ++c;
    return *c;
}

int check_compensation_rules(const char* block) {
    CheckState& s = checkState();
    const bool arc = s.slot[kMotion] == 2 || s.slot[kMotion] == 3;
    const bool g41 = HasGCode(block, 41), g42 = HasGCode(block, 42);
    if (g41 && g42) return 137;
    if ((g41 && s.g42 && arc) || (g42 && s.g41 && arc)) return 138;
    if ((g41 || g42) && arc && !s.g41 && !s.g42) return 139;
    if (g41) {
        s.g41 = true;
        s.g42 = false;
    }
    if (g42) {
        s.g42 = true;
        s.g41 = false;
    }
    if (int code = CheckCompensationCancel(block, HasGCode(block, 40), arc, g41, g42)) return code;
    if (s.slot[kDistance] == 91 && Contains(block, "G92")) return 144;
    for (const char* code : {"G43", "G44"})
        if (Contains(block, code) && !std::strchr("XYZUVWABC", letter_after(block, code))) return 146;
    if (Contains(block, "G49") && letter_after(block, "G49") == 'H') return 145;
    if (HasGCode(block, 27) && (s.g41 || s.g42)) return 156;
    return 0;
}

int check_after_words(const char* block, BlockWords& bw) {
    CheckState& s = checkState();
    if (is_dwell(block)) {
        const int dwellWords = bw.letter('X') + bw.letter('P');
        if (dwellWords == 0) return 291;
        if (bw.letter('X') && bw.letter('P')) return 292;
    }
    for (const int g : bw.gNumbers) set_check_modal_group(g);
    if (int code = check_block_combination(block, bw)) return code;
    if (!bw.gNumbers.empty())
        if (int code = check_compensation_rules(block)) return code;
    if (bw.gNumbers.size() > 1)
        if (int code = check_group_conflicts(bw.gNumbers)) return code;
    if (Contains(block, "F")) s.feedSeen = true;
    if (int code = CheckFeedGiven()) return code;
    if (bw.letter('L') && !s.m98Pending && !HasGCode(block, 12) && !g814(block)) return 150;
    return 0;
}

int check_letters(const char* block, BlockWords& bw) {
    if (ContainsAny(block, "UVW")) return 321;
    for (const CheckWord& w : bw.words)
        if (int code = check_word(w, block, bw)) return code;
    const NCSharedMemory* image = CheckImage();
    const bool fourAxes = bw.letter('X') && bw.letter('Y') && bw.letter('Z') && bw.letter('A');
    if (fourAxes && (!image || image->simultaneousAxes < 4)) return 15;
    if (bw.letter('O') && bw.words.size() > static_cast<size_t>(1 + bw.letter('N'))) return 25;
    return 0;
}

}  // namespace

int CheckBlockSyntax(char* block, char* path) {
    if (int code = check_characters(block)) return code;
    BlockWords bw;
    if (int code = SplitCheckWords(block, bw.words)) return code;
    if (int code = check_letters(block, bw)) return code;
    if (int code = check_after_words(block, bw)) return code;
    return FinishBlockCheck(path);
}

}  // namespace nolvex::turning
