// The PC keyboard on the emulated control: each character or special key
// is one MDI key with its SHIFT state.

#include <cctype>

#include "control/emulation/core/emul_doc.h"

namespace emul {
namespace {

// Added to a special key's code so that it cannot be taken for a character: 40 alone is '(', while
// 40 + 255 = 295 finds key 1150.
constexpr int kSpecial = 255;

struct KeyboardKey {
    int code, key, shift;
};

// These share keys with the letters and differ only in the shift: '(' is 1102 with shift 1, 'O' is
// 1102 with shift 0.
constexpr KeyboardKey kShiftedCharacters[] = {
    {'(', 1102, 1}, {')', 1103, 1}, {'?', 1113, 1}, {',', 1119, 1}, {'@', 1121, 1}, {'#', 1127, 1},
    {'=', 1128, 1}, {'*', 1129, 1}, {'+', 1130, 1}, {'[', 1135, 1}, {']', 1136, 1}, {'&', 1137, 1},
};

constexpr KeyboardKey kLetters[] = {
    {'O', 1102, 0}, {'N', 1103, 0}, {'G', 1104, 0}, {'E', 1104, 1}, {'P', 1105, 0}, {'C', 1105, 1}, {'X', 1110, 0},
    {'Y', 1111, 0}, {'Z', 1112, 0}, {'U', 1110, 1}, {'V', 1111, 1}, {'W', 1112, 1}, {'Q', 1113, 0}, {'I', 1119, 0},
    {'J', 1120, 0}, {'A', 1120, 1}, {'K', 1121, 0}, {'R', 1122, 0}, {'M', 1127, 0}, {'S', 1128, 0}, {'T', 1129, 0},
    {'L', 1130, 0}, {'F', 1135, 0}, {'D', 1136, 0}, {'H', 1137, 0}, {'B', 1138, 0},
};

constexpr KeyboardKey kOthers[] = {
    {'7', 1106, 0},           {'8', 1107, 0},           {'9', 1108, 0},           {'4', 1114, 0},
    {'5', 1115, 0},           {'6', 1116, 0},           {'1', 1123, 0},           {'2', 1124, 0},
    {'3', 1125, 0},           {'-', 1131, 0},           {'0', 1132, 0},           {'.', 1133, 0},
    {'/', 1139, 0},           {';', 1140, 0},           {8 + kSpecial, 1141, 1},  {13 + kSpecial, 1142, 1},
    {27 + kSpecial, 1101, 1}, {32 + kSpecial, 1138, 1}, {33 + kSpecial, 1143, 1}, {34 + kSpecial, 1144, 1},
    {37 + kSpecial, 1151, 1}, {38 + kSpecial, 1145, 1}, {39 + kSpecial, 1152, 1}, {40 + kSpecial, 1150, 1},
    {46 + kSpecial, 1126, 1},
};

template <size_t N>
const KeyboardKey* find(const KeyboardKey (&table)[N], int code) {
    for (const KeyboardKey& k : table)
        if (k.code == code) return &k;
    return nullptr;
}

const KeyboardKey* map_code(int code) {
    // The range test comes first because isalpha is undefined for most negative values. Both cases
    // fold to upper case, so 'e' and 'E' give 1104 with shift 1.
    if (code > 0 && code < 128 && std::isalpha(code)) return find(kLetters, std::toupper(code));
    if (const KeyboardKey* k = find(kShiftedCharacters, code)) return k;
    return find(kOthers, code);
}

}  // namespace

bool CEmulDoc::OnKeyboardKey(int code) {
    const KeyboardKey* mapped = map_code(code);
    if (!mapped) return false;
    // Overwrites a shift latched earlier, and must precede OnPanelKey, which clears the shift once
    // it has handled an ordinary key.
    m_bShift = mapped->shift;
    OnPanelKey(mapped->key, 0);
    // True means the code has a key, even if OnPanelKey then ignored it.
    return true;
}

}  // namespace emul
