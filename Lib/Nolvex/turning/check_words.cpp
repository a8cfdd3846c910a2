/*
 * Judges words and blocks of a turning program as raw text and answers with an error number, 0
 * meaning accepted. Characters are tested before a word is converted to a number and its range
 * checked. What a word means for later steps goes into the shared CheckState, such as the called
 * file, the program end and a pending M98 or M99. FinishBlockCheck runs the sub-program step and
 * clears the one-shot slots, so checks that read those slots have to come before it.
 */
#include "Lib/Nolvex/turning/check_words.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Lib/Nolvex/turning/check_state.h"
#include "Lib/Nolvex/turning/syntax_check.h"

namespace nolvex::turning {

// Empty text passes, so callers that need a value test for that first.
bool OnlyChars(const std::string& text, const char* allowed) {
    for (const char c : text)
        if (!std::strchr(allowed, c)) return false;
    return true;
}

double WordValue(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

bool HasAnyChar(const std::string& text, const char* chars) { return text.find_first_of(chars) != std::string::npos; }

// The file an M98 or an L word calls, in the sub-program folder.
void SetCalledFile(const std::string& number) {
    CheckState& s = checkState();
    const NCSharedMemory* image = CheckImage();
    const std::string name = std::string(image ? image->subProgramFolder : "") + "O" + number + ".sub";
    // A name that does not fit is no file: the call then fails to open.
    s.calledFile[0] = 0;
    if (name.size() < sizeof s.calledFile) std::memcpy(s.calledFile, name.c_str(), name.size() + 1);
}

int CheckAxisText(const CheckWord& word, int k) {
    const int b = 4 * k + 32;
    const std::string& v = word.value;
    // A lone sign counts as no digits: for k = 0, "-" returns 32 like an empty value, while "1-2"
    // has a sign after the first place and returns 33.
    const size_t sign = !v.empty() && (v[0] == '+' || v[0] == '-') ? 1 : 0;
    if (v.size() == sign) return b;
    if (!OnlyChars(v, ".+-0123456789#") || v.find_first_of("+-", 1) != std::string::npos) return b + 1;
    return 0;
}

int CheckBlockCharacters(const char* block, const char* allowed) {
    for (size_t i = 0; block[i]; ++i) {
        if (!std::strchr(allowed, block[i])) return kCheckIllegalCharacter;
        // A slash passes only beside another slash, so "//" is accepted and "/N10" is refused.
        // Looking at i + 1 stays inside the string because the last character is followed by the
        // terminating zero.
        if (block[i] == '/' && !(i > 0 && block[i - 1] == '/') && block[i + 1] != '/') return kCheckIllegalCharacter;
    }
    return 0;
}

bool Contains(const char* block, const char* part) { return std::strstr(block, part) != nullptr; }

bool ContainsAny(const char* block, const char* letters) { return std::strpbrk(block, letters) != nullptr; }

int CheckFeedWord(const CheckWord& word) {
    if (word.value.empty()) return 84;
    if (!OnlyChars(word.value, ".0123456789#")) return 85;
    const double value = WordValue(word.value);
    if (value > 99999999) return 86;
    return value == 0 ? 216 : 0;
}

int CheckLWord(const CheckWord& word, const char* block) {
    if (word.value.empty()) return 112;
    if (!OnlyChars(word.value, "0123456789")) return 113;
    if (WordValue(word.value) > 99999999 && !Contains(block, "G12")) return 114;
    SetCalledFile(word.value);
    return 0;
}

int CheckMWord(const CheckWord& word, const char* block) {
    CheckState& s = checkState();
    const int m = std::atoi(word.value.c_str());
    if (m == 2 || m == 20 || m == 30) {
        // Inside a sub-program these end codes are refused; at depth 0 M99 ends the program just
        // as they do.
        if (s.depth > 0) return 203;
        s.programEnd = true;
    } else if (m == 98) {
        s.m98Pending = true;
    } else if (m == 99) {
        if (s.depth > 0)
            s.m99Pending = true;
        else
            s.programEnd = true;
    } else if (m == 29) {
        if (!Contains(block, "S")) return 315;
        s.rigidTapping = true;
    }
    return 0;
}

bool HasDwellCode(const char* block) {
    for (const char* c = block; (c = std::strchr(c, 'G')) != nullptr; ++c) {
        const char* d = c + 1;
        while ((*d >= '0' && *d <= '9')) ++d;
        // The whole digit run is converted, so G4 and G04 match while G40 does not; a G without
        // digits is passed over.
        if (d > c + 1 && std::atoi(c + 1) == 4) return true;
    }
    return false;
}

int CheckSequenceWord(const CheckWord& word, int n) {
    const bool o = word.address[0] == 'O';
    // The repeat test comes first, so a second N without a value reports 27, not 28.
    if (n > 1) return o ? 21 : 27;
    if (word.value.empty()) return o ? 22 : 28;
    if (word.value.find_first_not_of("0123456789") != std::string::npos) return o ? 23 : 29;
    return std::strtod(word.value.c_str(), nullptr) > 99999999 ? (o ? 24 : 30) : 0;
}

void NoteCalledProgramP(const std::string& value, const char* block) {
    // With an L in the block, CheckLWord names the file instead.
    if (!Contains(block, "M98") || Contains(block, "L")) return;
    const std::string& v = value;
    // "12" becomes "0012", and so does "30012", whose leading 3 is left out of the name.
    SetCalledFile(v.size() > 4 ? v.substr(v.size() - 4) : std::string(4 - v.size(), '0') + v);
}

int CheckFeedGiven() {
    const CheckState& s = checkState();
    const bool feedMove = (s.slot[kMotion] >= 1 && s.slot[kMotion] <= 3) || s.slot[kOneShot] == 31;
    return feedMove && !s.feedSeen ? 149 : 0;
}

int CheckCompensationCancel(const char* block, bool cancel, bool arc, bool left, bool right) {
    CheckState& s = checkState();
    if (cancel) {
        if ((s.g41 || s.g42) && arc) return 139;
        if (left) return 140;
        if (right) return 141;
        s.g41 = s.g42 = false;
    }
    return s.slot[kDistance] == 91 && Contains(block, "G53") ? 143 : 0;
}

int FinishBlockCheck(char* path) {
    // A failing step returns before the slots are cleared. The motion slot is not cleared here,
    // which lets CheckFeedGiven see a motion from an earlier block.
    if (int code = CheckSubProgramStep(path)) return code;
    CheckState& s = checkState();
    s.slot[kOneShot] = 0;
    s.slot[kMachineCoords] = 0;
    return 0;
}

int ReadCheckedGNumber(const CheckWord& word, int& g) {
    if (word.value.empty()) return 116;
    if (!OnlyChars(word.value, "0123456789")) return 117;
    g = std::atoi(word.value.c_str());
    return 0;
}

}  // namespace nolvex::turning
