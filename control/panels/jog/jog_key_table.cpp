/*
 * Answers two questions from one constant table: what a PC key does, and which keys give a jog
 * position. The forward lookup takes the first row whose key and keypad condition fit. The reverse
 * one walks the same rows and collects key names, so a changed position row shows up in both.
 * Nothing here keeps state between calls.
 */
#include "control/panels/jog/jog_key_table.h"

#include <QStringList>

#include "ui/messages/message_ids.h"

namespace {

struct Entry {
    int key;
    bool keypadOnly;  // digits and signs jog only from the keypad
    JogKeyKind kind;
    int value;
};

constexpr int kAbortPosition = 11;

// A row with keypadOnly false matches with or without the keypad modifier, so such a key needs one
// row only. Row order is also the order of the names in jog_keys_for_position: position 7 reads
// "Up, Num 8".
constexpr Entry kTable[] = {
    {Qt::Key_Space, false, JogKeyKind::Position, kAbortPosition},
    {Qt::Key_Home, false, JogKeyKind::Position, 6},
    {Qt::Key_Up, false, JogKeyKind::Position, 7},
    {Qt::Key_PageUp, false, JogKeyKind::Position, 8},
    {Qt::Key_Left, false, JogKeyKind::Position, 3},
    {Qt::Key_Clear, false, JogKeyKind::Position, 4},
    {Qt::Key_Right, false, JogKeyKind::Position, 5},
    {Qt::Key_End, false, JogKeyKind::Position, 0},
    {Qt::Key_Down, false, JogKeyKind::Position, 1},
    {Qt::Key_PageDown, false, JogKeyKind::Position, 2},
    {Qt::Key_Plus, true, JogKeyKind::Position, 10},
    {Qt::Key_Minus, true, JogKeyKind::Position, 9},
    {Qt::Key_1, true, JogKeyKind::Position, 0},
    {Qt::Key_2, true, JogKeyKind::Position, 1},
    {Qt::Key_3, true, JogKeyKind::Position, 2},
    {Qt::Key_4, true, JogKeyKind::Position, 3},
    {Qt::Key_5, true, JogKeyKind::Position, 4},
    {Qt::Key_6, true, JogKeyKind::Position, 5},
    {Qt::Key_7, true, JogKeyKind::Position, 6},
    {Qt::Key_8, true, JogKeyKind::Position, 7},
    {Qt::Key_9, true, JogKeyKind::Position, 8},
    {Qt::Key_A, false, JogKeyKind::Command, 1058},
    {Qt::Key_B, false, JogKeyKind::Command, 1059},
    {Qt::Key_C, false, JogKeyKind::Command, 1060},
    {Qt::Key_O, false, JogKeyKind::Command, 1071},
    {Qt::Key_S, false, JogKeyKind::Command, 1067},
    {Qt::Key_M, false, JogKeyKind::Command, 1068},
    {Qt::Key_F, false, JogKeyKind::Command, 1069},
    {Qt::Key_Escape, false, JogKeyKind::Message, static_cast<int>(ui::UWM_JOG_LEAVE)},
    {Qt::Key_Alt, false, JogKeyKind::Message, static_cast<int>(ui::UWM_JOG_LEAVE)},
    {Qt::Key_Asterisk, true, JogKeyKind::Function, 25},
    {Qt::Key_Slash, true, JogKeyKind::Function, 26},
};

QString key_name(int key) {
    switch (key) {
    case Qt::Key_Space: return QStringLiteral("Space");
    case Qt::Key_Home: return QStringLiteral("Home");
    case Qt::Key_Up: return QStringLiteral("Up");
    case Qt::Key_PageUp: return QStringLiteral("PgUp");
    case Qt::Key_Left: return QStringLiteral("Left");
    case Qt::Key_Clear: return QStringLiteral("Clear");
    case Qt::Key_Right: return QStringLiteral("Right");
    case Qt::Key_End: return QStringLiteral("End");
    case Qt::Key_Down: return QStringLiteral("Down");
    case Qt::Key_PageDown: return QStringLiteral("PgDn");
    case Qt::Key_Plus: return QStringLiteral("+");
    case Qt::Key_Minus: return QStringLiteral("-");
    // Qt's digit key codes equal the character codes, so Key_8 turns directly into "8". Other keys
    // without a case give an empty name, so a new position row needs a case here.
    default: return key >= Qt::Key_0 && key <= Qt::Key_9 ? QString(QChar(key)) : QString();
    }
}

}  // namespace

JogKeyMapping jog_key_lookup(int key, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Key_1 from the digit row ends as None with value 0, while keypad 1 is position 0, so a
    // caller must look at the kind before the value.
    for (const Entry& e : kTable)
        if (e.key == key && (keypad || !e.keypadOnly)) return {e.kind, e.value};
    return {};
}

bool is_keyboard_jog_key(int key, Qt::KeyboardModifiers modifiers) {
    return jog_key_lookup(key, modifiers).kind == JogKeyKind::Position;
}

QString jog_keys_for_position(int position) {
    QStringList names;
    for (const Entry& e : kTable) {
        // The kind is tested too, since the values of the other kinds are not positions. A
        // position that no row gives ends as an empty string.
        if (e.kind != JogKeyKind::Position || e.value != position) continue;
        const QString name = key_name(e.key);
        names << (e.keypadOnly ? QStringLiteral("Num ") + name : name);
    }
    return names.join(QStringLiteral(", "));
}
