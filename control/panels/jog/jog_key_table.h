#pragma once
// The jog panel's keyboard table: which PC key gives which jog position
// (numeric keypad and the navigation keys; "Clear" is keypad 5 without
// NumLock), step and speed command, the leave message or a function code.

#include <Qt>
#include <QString>

enum class JogKeyKind { None, Position, Command, Message, Function };

struct JogKeyMapping {
    JogKeyKind kind = JogKeyKind::None;
    int value = 0;
};

JogKeyMapping jog_key_lookup(int key, Qt::KeyboardModifiers modifiers);
// One of the 21 keys that jog (Space, nine navigation keys, keypad plus and
// minus, keypad 1 to 9): a continuous keyboard jog goes on while one is down.
bool is_keyboard_jog_key(int key, Qt::KeyboardModifiers modifiers);

// The keys that give a jog position, as the operator reads them ("Up, Num
// 8"; "Num +"): the arrows of the panel name their keys, so that the
// screen's keypad and the keyboard never seem to disagree.
QString jog_keys_for_position(int position);
