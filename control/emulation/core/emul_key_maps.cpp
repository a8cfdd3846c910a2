// The key tables of the emulated control: soft keys, the MDI keypad, the
// operator panel's mode, step and axis keys.

#include <array>
#include <utility>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_lathe_build.h"
#include "control/kernel/core/control_context.h"

namespace emul {
namespace {

// Translates key ids into what the document acts on: soft-key indexes, characters, screens, modes,
// steps and jog buttons. The key lookups return -1 for a key outside their group, so a caller can
// try one group after another; the wheel's lookup returns 0 instead. Jog and wheel keys go through
// the lathe's own functions when the lathe is emulated. Wheel turns end either as a jog button at
// the host or as a cursor key.
struct CharKey {
    int key;
    char plain, shifted;
};

constexpr CharKey kCharKeys[] = {
    {1102, 'O', '('}, {1103, 'N', ')'}, {1104, 'G', 'E'}, {1105, 'P', 'C'}, {1106, '7', '7'}, {1107, '8', '8'},
    {1108, '9', '9'}, {1110, 'X', 'U'}, {1111, 'Y', 'V'}, {1112, 'Z', 'W'}, {1113, 'Q', '?'}, {1114, '4', '4'},
    {1115, '5', '5'}, {1116, '6', '6'}, {1119, 'I', ','}, {1120, 'J', 'A'}, {1121, 'K', '@'}, {1122, 'R', 'R'},
    {1123, '1', '1'}, {1124, '2', '2'}, {1125, '3', '3'}, {1127, 'M', '#'}, {1128, 'S', '='}, {1129, 'T', '*'},
    {1130, 'L', '+'}, {1131, '-', '-'}, {1132, '0', '0'}, {1133, '.', '.'}, {1135, 'F', '['}, {1136, 'D', ']'},
    {1137, 'H', '&'}, {1138, 'B', ' '}, {1139, '/', '/'}, {1140, ';', ';'},
};

struct JogKey {
    int key, button, minAxes;
};

// A key that needs more axes than the machine has is no axis key.
constexpr std::array<JogKey, 8> kJogKeys{{
    {1228, 1075, 0},
    {1226, 1078, 0},
    {1219, 1080, 0},
    {1235, 1082, 0},
    {1218, 1073, 3},
    {1236, 1074, 3},
    {1237, 1070, 4},
    {1217, 1072, 4},
}};

// A table and not a subtraction, because the cursor keys 1150 to 1152 lie between these ids.
constexpr std::array<std::pair<int, int>, 7> kFunctionKeys{{
    {1146, 0},
    {1147, 1},
    {1148, 2},
    {1149, 3},
    {1153, 4},
    {1154, 5},
    {1155, 6},
}};

constexpr std::array<int, 5> kStepKeys{1214, 1215, 1216, 1223, 1224};

}  // namespace

int CEmulDoc::MapSoftKey(int key) { return key >= 1001 && key <= 1007 ? key - 1001 : -1; }

// The shift state picks the character: 1104 gives G, or E with shift. The cast keeps a character
// from being negative and so from being taken for -1.
int CEmulDoc::MapCharKey(int key) const {
    for (const CharKey& c : kCharKeys)
        if (c.key == key) return static_cast<unsigned char>(m_bShift ? c.shifted : c.plain);
    return -1;
}

int CEmulDoc::MapEditKey(int key) { return key == 1109 || key == 1117 || key == 1126 ? key : -1; }

int CEmulDoc::MapFunctionKey(int key) {
    for (const auto& [id, screen] : kFunctionKeys)
        if (id == key) return screen;
    return -1;
}

int CEmulDoc::MapCursorKey(int key) { return key == 1145 || key == 1150 || key == 1151 || key == 1152 ? key : -1; }

int CEmulDoc::MapPageKey(int key) { return key == 1143 || key == 1144 ? key : -1; }

int CEmulDoc::MapModeKey(int key) { return key >= 1201 && key <= 1207 ? key - 1201 : -1; }

int CEmulDoc::MapStepKey(int key) {
    // The position in the table is the step: 1216 gives 2 and 1223 gives 3, though the ids are not
    // adjacent.
    for (size_t i = 0; i < kStepKeys.size(); ++i)
        if (kStepKeys[i] == key) return static_cast<int>(i);
    return -1;
}

// Key 1237 gives button 1070 with 4 axes and -1 with 3.
int CEmulDoc::MapJogKey(int key) const {
    if (is_lathe_emulation()) return lathe_jog_button(key);
    for (const JogKey& j : kJogKeys)
        if (j.key == key) return AxisCount() >= j.minAxes ? j.button : -1;
    return -1;
}

int CEmulDoc::MapWheelJogKey(int key, int direction) {
    if (is_lathe_emulation()) return lathe_wheel_button(key, direction);
    // The sign on the key does not matter, only its axis: 1226 and 1228 both give 1075 upwards and
    // 1078 downwards.
    const bool up = direction > 0;
    switch (key) {
    case 1217:
    case 1237: return up ? 1070 : 1072;
    case 1218:
    case 1236: return up ? 1073 : 1074;
    case 1219:
    case 1235: return up ? 1080 : 1082;
    case 1226:
    case 1228: return up ? 1075 : 1078;
    default: return 0;
    }
}

void CEmulDoc::WheelStep(int direction) {
    if (direction == 0) return;
    if (m_nMode == MODE_MPG) {
        // A result of 0 means no axis key was chosen, and the turn is dropped.
        if (const int button = MapWheelJogKey(m_nLastAxisKey, direction)) m_host.JogButton(button, true);
        return;
    }
    OnPanelKey(direction > 0 ? 1152 : 1151, 0);
}

void CEmulDoc::WheelPressed(bool pressed) {
    // A release passes in every mode, so the flag can still be cleared after MODE_MPG was left
    // with the wheel held.
    if (m_nMode == MODE_MPG || !pressed) m_host.SetWheelActive(pressed);
}

}  // namespace emul
