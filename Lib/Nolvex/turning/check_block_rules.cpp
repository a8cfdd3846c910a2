// The checker's rules for one rewritten block: characters, words and their
// values, the word combinations, the modal slots it keeps, and the
// sub-program call or return at the end. Many rules look for a text in the
// block ("G700" contains "G70"), as programs of this dialect were checked.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Lib/Nolvex/turning/check_state.h"
#include "Lib/Nolvex/turning/char_classes.h"
#include "Lib/Nolvex/turning/check_words.h"
#include "Lib/Nolvex/turning/syntax_check.h"

namespace nolvex::turning {

namespace {

// The 24th word is still accepted and the 25th refused. The length limit covers address and value
// together, so X leaves 13 characters for its number and ",A" leaves 12.
constexpr int kMaxWords = 24;
constexpr int kMaxWordLength = 14;

// What the word pass collects for the combination rules. Counts use the shared key of count_key,
// so letter("X") includes U words and letter("U") is 0.
struct BlockWords {
    std::vector<CheckWord> words;
    std::map<std::string, int> count;  // by address
    std::vector<int> gNumbers;
    bool axisWord = false;
    int letter(const char* address) const {
        const auto it = count.find(address);
        return it == count.end() ? 0 : it->second;
    }
};

// A ";" left in a block stands for a space between two digits ("X10 5"),
// since comments after ";" were cut before: it is refused like any stray
// character.
int check_characters(const char* block) {
    return CheckBlockCharacters(block, "ABCDFGHIJKLMNOPQRSTUVWXYZ0123456789.+-*/[]()%#,E");
}

bool is_value_char(char c) { return is_digit(c) || c == '.' || c == '+' || c == '-'; }

int split_words(const char* block, BlockWords& out) {
    for (size_t i = 0; block[i];) {
        // Every character that is not part of a value starts a word, so "#1" passes the character
        // check and becomes address "#", refused below with 8. Addresses are tested only after the
        // whole split, so a block that is too long reports that first.
        CheckWord word;
        word.address = std::string(1, block[i++]);
        if (word.address == "," && block[i]) word.address += block[i++];
        while (block[i] && is_value_char(block[i])) word.value += block[i++];
        if (out.words.size() == kMaxWords || word.address.size() + word.value.size() > kMaxWordLength)
            return kCheckTooLong;
        out.words.push_back(word);
    }
    for (const CheckWord& w : out.words)
        if (!is_letter(w.address[0]) && w.address != ",A" && w.address != ",R" && w.address != ",C") return 8;
    return 0;
}

// The count a word's address shares with its partner letters.
std::string count_key(const std::string& address) {
    // Sharing a key makes "X10U5" a repeated word. Because ",R" counts under C, letter("R") means
    // plain R words alone.
    if (address == "U") return "X";
    if (address == "W") return "Z";
    if (address == ",A") return "A";
    if (address == ",C" || address == ",R") return "C";
    return address;
}

bool is_dwell(const char* block) {
    return Contains(block, "G04") || Contains(block, "G4P") || Contains(block, "G4X") || HasDwellCode(block);
}

// Returns 0 or the first error. The count is raised before any test, so n includes this word.
// set_modal_group has not yet run for this block, so the slots it fills still show the blocks
// before.
int check_word(const CheckWord& w, const char* block, BlockWords& bw) {
    const CheckState& s = checkState();
    const std::string& a = w.address;
    const int n = ++bw.count[count_key(a)];
    const bool second = n > 1;
    switch (a.size() == 1 ? a[0] : ',') {
    case 'Y':
    case 'V':
    case 'B': return 321;
    case 'O':
    case 'N': return CheckSequenceWord(w, n);
    case 'X':
    case 'U':
    case 'Z':
    case 'W':
        bw.axisWord = true;
        // In a dwell block X and U are dwell times, which the dwell rule counts.
        if (second && !((a == "X" || a == "U") && is_dwell(block))) return 280;
        return CheckAxisValue(w, a == "X" ? 0 : a == "U" ? 6 : a == "Z" ? 2 : 8, block);
    case 'I':
    case 'J':
        if (second) return a == "I" ? 67 : 71;
        return CheckAxisValue(w, a == "I" ? 9 : 10, block);
    case 'K':
        // With no cycle active (80) K goes through the value check; inside a cycle only a repeat
        // or a missing value is refused.
        if (s.slot[kCycle] == 80) return second ? 75 : CheckAxisValue(w, 11, block);
        return second ? 217 : w.value.empty() ? 218 : 0;
    case 'R': return second ? 79 : CheckAxisValue(w, 12, block);
    case 'A': return second ? 186 : CheckCornerWord(w, 187, 188);
    case 'C': return second ? 190 : CheckCornerWord(w, 191, 192);
    case 'E':
    case 'F': return second ? 83 : CheckFeedWord(w);
    case 'P': return second ? 87 : CheckPWord(w, block);
    case 'Q': return second ? 210 : CheckQWord(w, block);
    case 'L': return second ? 111 : CheckLWord(w, block);
    case 'S':
        if (int code = CheckCountedWord(n, 'S', w)) return code;
        // While rigid tapping is on, an S word is accepted only in a block that also has M29.
        return s.rigidTapping && !Contains(block, "M29") ? 316 : 0;
    case 'T':
    case 'H':
    case 'D': return CheckCountedWord(n, a[0], w);
    case 'M':
        if (int code = CheckCountedWord(n, 'M', w)) return code;
        return CheckMWord(w, block);
    // Repeated G words are normal here, as they may belong to different groups;
    // check_modal_conflicts sorts that out. With at most 24 words in a block, 115 needs every one
    // of them to be a G.
    case 'G': bw.gNumbers.push_back(std::atoi(w.value.c_str())); return n >= kMaxWords ? 115 : CheckGWord(w);
    default:  // ",A", ",C", ",R"
        if (a == ",A") return second ? 186 : CheckCornerWord(w, 187, 188);
        if (a == ",C") return second ? 190 : CheckCornerWord(w, 191, 192);
        return second ? 194 : CheckCornerWord(w, 195, 196);
    }
}

int count_letters(const char* block, const char* letters) {
    int n = 0;
    for (const char* c = block; *c; ++c) n += std::strchr(letters, *c) != nullptr;
    return n;
}

// The ranges do not overlap, so a code changes one case's slots at most, and a number outside them
// changes nothing.
void set_modal_group(int g) {
    int32_t* slot = checkState().slot;
    auto in = [g](int a, int b) { return g >= a && g <= b; };
    if (in(0, 3) || g == 32 || g == 34) {
        slot[0] = g;
        // A motion code ends a G77-G79 cycle: G77 puts 77 in slot 20, and a later G1 clears it.
        slot[20] = 0;
    } else if (in(17, 19))
        slot[1] = g;
    else if (g == 90 || g == 91)
        slot[2] = g;
    else if (g == 20 || g == 21)
        slot[3] = g;
    else if (in(40, 42))
        slot[4] = g;
    else if (in(70, 76) || g == 80 || in(83, 85))
        slot[9] = g;
    else if (in(54, 59))
        slot[10] = g;
    else if (g == 98 || g == 99)
        slot[11] = g;
    else if (in(61, 64))
        slot[12] = g;
    else if (g == 94 || g == 95)
        slot[13] = g;
    else if (g == 4 || g == 12 || in(27, 29) || g == 31 || g == 92)
        slot[14] = g;
    else if (g == 53)
        slot[15] = 53;
    else if (g == 96 || g == 97)
        slot[16] = g;
    else if (in(77, 79))
        slot[20] = g;
}

int check_arc(const BlockWords& bw) {
    const int32_t* slot = checkState().slot;
    struct Plane {
        int plane;
        const char *illegal, *first, *second;
        int illegalCode, bothCode, noneCode;
    };
    static const Plane planes[] = {
        {17, "K", "I", "J", 120, 121, 122}, {18, "J", "I", "K", 123, 124, 125}, {19, "I", "J", "K", 126, 127, 128}};
    for (const Plane& p : planes) {
        if (slot[1] != p.plane) continue;
        const bool centre = bw.letter(p.first) || bw.letter(p.second);
        if (bw.letter(p.illegal)) return p.illegalCode;
        if (centre && bw.letter("R")) return p.bothCode;
        if (!centre && !bw.letter("R") && bw.axisWord) return p.noneCode;
    }
    return 0;
}

// The first branch that fits picks the letter rules, so a dwell or G92 is not judged as a move.
// The P, Q and exclusive-code rules after the chain apply to all blocks.
int check_context(const char* block, const BlockWords& bw) {
    const int32_t* slot = checkState().slot;
    auto in = [](int v, int a, int b) { return v >= a && v <= b; };
    const int rWords = bw.letter("R");  // ",R" corners count apart
    if (slot[14] == 4) {
        // X, U and P are absent from the list because they can carry the dwell time.
        if (ContainsAny(block, "OYZVWABCIJKFRHDL")) return 131;
    } else if (Contains(block, "G96") || Contains(block, "G97")) {
        if (!Contains(block, "S")) return 275;
    } else if (slot[14] == 92) {
        if (!ContainsAny(block, "XYZUVWSABC")) return 282;
        if (ContainsAny(block, "UVW")) return 283;
        if (ContainsAny(block, "OIJKRPHDL")) return 284;
    } else if (slot[14] != 31 && (slot[0] == 2 || slot[0] == 3)) {
        // The arc rules apply only when no one-shot code, length offset code, cycle or G53 claims
        // the block.
        if (slot[14] == 0 && !Contains(block, "G43") && !Contains(block, "G44") && !Contains(block, "G49") &&
            slot[9] == 80 && slot[15] == 0)
            if (int code = check_arc(bw)) return code;
    } else {
        // Outside arcs K needs G83-G85 or G34, and R needs a cycle that uses it. "G1X10R2" gives
        // 302, while "G1X10,R2" passes this test because the corner is not counted as R.
        if (!in(slot[9], 83, 85) && bw.letter("K") && slot[0] != 34) return 301;
        if (!in(slot[9], 71, 76) && !in(slot[20], 77, 79) && !in(slot[9], 83, 85) && rWords > 0) return 302;
        if ((slot[0] == 32 || slot[0] == 34) ? bw.letter("J") > 0 : (bw.letter("I") || bw.letter("J"))) return 303;
    }
    const bool p = bw.letter("P") > 0, q = bw.letter("Q") > 0;
    static const char* const pUsers[] = {"G70", "G71", "G72", "G73", "G74", "G75", "G76", "G83", "G84",
                                         "G85", "M98", "G31", "G12", "G54", "G4P", "G4X", "G04"};
    // P is accepted when any of these texts is in the block; the loop after it asks the reverse,
    // refusing codes that cannot do without P.
    bool pUsed = HasDwellCode(block);
    for (const char* user : pUsers) pUsed = pUsed || Contains(block, user);
    if (p && !pUsed) return 304;
    for (const char* needsP : {"G70", "G83", "G84", "G85", "M98"})
        if (Contains(block, needsP) && !p) return 305;
    // P and Q name the two ends of the finishing shape, so they come together or not at all.
    if (Contains(block, "G70") || Contains(block, "G71") || Contains(block, "G72") || Contains(block, "G73")) {
        if (p && !q) return 306;
        if (q && !p) return 307;
    }
    if (Contains(block, "G12") && q && !bw.letter("R")) return 309;
    // Each kind counts once however often it is written, so G28 with G53 gives 2 and is refused.
    int exclusive = (Contains(block, "G50") ? 1 : 0) + (is_dwell(block) ? 1 : 0);
    for (const char* g : {"G27", "G28", "G29", "G53", "G12"}) exclusive += Contains(block, g) ? 1 : 0;
    return exclusive >= 2 ? 285 : 0;
}

// s.g41 and s.g42 carry over from block to block, while the marks cover this block alone. An arc
// may repeat the active side but neither start compensation (139) nor change sides (138).
int check_compensation(const char* block) {
    CheckState& s = checkState();
    const bool arc = s.slot[0] == 2 || s.slot[0] == 3;
    bool mark41 = false, mark42 = false;
    if (Contains(block, "G41")) {
        if (arc && s.g42) return 138;
        if (arc && !s.g41 && !s.g42) return 139;
        if (s.slot[20] >= 77 && s.slot[20] <= 79) return 139;
        mark41 = s.g41 = true;
    }
    if (Contains(block, "G42")) {
        if (arc && s.g41) return 138;
        if (arc && !s.g41 && !s.g42) return 139;
        mark42 = s.g42 = true;
    }
    if (mark41 && mark42) return 137;
    if (int code = CheckCompensationCancel(block, Contains(block, "G40"), arc, mark41, mark42)) return code;
    // Slot 4 already includes this block's codes, so G40 written together with G27 passes.
    if (s.slot[14] == 27 && (s.slot[4] == 41 || s.slot[4] == 42)) return 156;
    return 0;
}

int check_modal_conflicts(const std::vector<int>& gNumbers) {
    // These groups are wider than the modal slots: G4, G27-G29 and G92 share a group with the
    // motion codes, and G53 with G54-G59. Codes giving -1 never conflict.
    auto group_of = [](int g) {
        auto in = [g](int a, int b) { return g >= a && g <= b; };
        if (in(0, 4) || in(27, 29) || g == 32 || g == 34 || in(77, 79) || g == 92) return 0;
        if (in(17, 19)) return 1;
        if (g == 90 || g == 91) return 2;
        if (g == 20 || g == 21) return 3;
        if (in(40, 42)) return 4;
        if (in(70, 76) || g == 80 || in(83, 85)) return 5;
        if (in(53, 59)) return 6;
        if (g == 98 || g == 99) return 7;
        if (in(61, 64)) return 8;
        if (g == 94 || g == 95) return 9;
        if (g == 96 || g == 97) return 10;
        return -1;
    };
    int counts[11] = {};
    // "G0G28" gives 135, and so does the same code written twice; "G90G1" passes.
    for (const int g : gNumbers)
        if (const int group = group_of(g); group >= 0 && ++counts[group] > 1) return 135;
    return 0;
}

int check_combinations(const char* block, BlockWords& bw) {
    CheckState& s = checkState();
    if (is_dwell(block)) {
        // Exactly one time word is wanted: "G04X1.5" passes, "G04X1P500" gives 292.
        const int dwellWords = count_letters(block, "XPU");
        if (dwellWords == 0) return 291;
        if (dwellWords > 1) return 292;
    }
    if (s.shapeState != 0 && (Contains(block, "M98") || Contains(block, "M99"))) return 330;
    if (bw.letter("O") && bw.words.size() > 1 && bw.letter("N") != 1) return 25;
    // Must come before the checks below, which read the slots as this block leaves them.
    for (const int g : bw.gNumbers) set_modal_group(g);
    if (int code = check_context(block, bw)) return code;
    if (!bw.gNumbers.empty())
        if (int code = check_compensation(block)) return code;
    if (bw.gNumbers.size() >= 2)
        if (int code = check_modal_conflicts(bw.gNumbers)) return code;
    const int cycle = s.slot[kCycle];
    // Only noted here; the shape's blocks are read later by CheckContourShape, which clears the
    // mark.
    if (cycle >= 70 && cycle <= 73 && Contains(block, "P") && Contains(block, "Q")) s.shapePending = true;
    // A G74-G76 block with an axis word is complete in itself, so the cycle slot returns to 80 at
    // once and the compensation rule below is not reached.
    if (cycle >= 74 && cycle <= 76 && ContainsAny(block, "XZUW"))
        s.slot[kCycle] = 80;
    else if (cycle >= 71 && cycle <= 76 && s.slot[kCompensation] != 40)
        return 339;
    const bool thread = Contains(block, "G32") || Contains(block, "G34");
    if (thread && !ContainsAny(block, "XZUW")) return 289;
    // In a thread block F does not count as a feed, so "G32Z-20F2" leaves feedSeen as it was.
    if (!thread && Contains(block, "F")) s.feedSeen = true;
    if (thread && !Contains(block, "F") && !Contains(block, "I")) return 288;
    if (int code = CheckFeedGiven()) return code;
    // L needs a pending sub-program call or a G12 in the block.
    if (!s.m98Pending && Contains(block, "L") && !Contains(block, "G12")) return 150;
    return 0;
}

}  // namespace

// Stops at the first nonzero code. The combination rules need the counts and G numbers gathered by
// the word pass, so the order is fixed. A failure does not undo slots or flags already set in the
// check state.
int CheckBlockSyntax(char* block, char* path) {
    if (int code = check_characters(block)) return code;
    BlockWords bw;
    if (int code = split_words(block, bw)) return code;
    for (const CheckWord& w : bw.words)
        if (int code = check_word(w, block, bw)) return code;
    if (int code = check_combinations(block, bw)) return code;
    return FinishBlockCheck(path);
}

}  // namespace nolvex::turning
