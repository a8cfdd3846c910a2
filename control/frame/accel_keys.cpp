/*
 * Turns an accelerator entry into a Qt key sequence. accel_key_sequence first finds the key,
 * through virtual_key for virtual-key entries and from the character code otherwise, and then adds
 * the modifiers. A key that comes out as 0 has no counterpart and gives an empty sequence.
 */
#include "control/frame/accel_keys.h"

#include <cctype>

namespace {

struct KeyPair {
    unsigned virtualKey;
    Qt::Key key;
};

// Virtual-key codes that are not letters, digits or function keys.
constexpr KeyPair kKeys[] = {
    {0x08, Qt::Key_Backspace},   {0x09, Qt::Key_Tab},       {0x0D, Qt::Key_Return},       {0x13, Qt::Key_Pause},
    {0x1B, Qt::Key_Escape},      {0x20, Qt::Key_Space},     {0x21, Qt::Key_PageUp},       {0x22, Qt::Key_PageDown},
    {0x23, Qt::Key_End},         {0x24, Qt::Key_Home},      {0x25, Qt::Key_Left},         {0x26, Qt::Key_Up},
    {0x27, Qt::Key_Right},       {0x28, Qt::Key_Down},      {0x2D, Qt::Key_Insert},       {0x2E, Qt::Key_Delete},
    {0x6A, Qt::Key_Asterisk},    {0x6B, Qt::Key_Plus},      {0x6D, Qt::Key_Minus},        {0x6E, Qt::Key_Period},
    {0x6F, Qt::Key_Slash},       {0xBA, Qt::Key_Semicolon}, {0xBB, Qt::Key_Equal},        {0xBC, Qt::Key_Comma},
    {0xBD, Qt::Key_Minus},       {0xBE, Qt::Key_Period},    {0xBF, Qt::Key_Slash},        {0xC0, Qt::Key_QuoteLeft},
    {0xDB, Qt::Key_BracketLeft}, {0xDC, Qt::Key_Backslash}, {0xDD, Qt::Key_BracketRight}, {0xDE, Qt::Key_Apostrophe},
};

int virtual_key(unsigned vk) {
    // Qt numbers digits and capital letters by their ASCII codes, as virtual-key codes do, so 0x41
    // passes unchanged as Qt::Key_A.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return static_cast<int>(vk);
    if (vk >= 0x60 && vk <= 0x69) return Qt::Key_0 + static_cast<int>(vk - 0x60);  // number pad digits
    // 0x70 is F1; the last code, 0x87, lies 23 further on and is F24.
    if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + static_cast<int>(vk - 0x70);
    for (const KeyPair& k : kKeys)
        if (k.virtualKey == vk) return k.key;
    return 0;
}

}  // namespace

QKeySequence accel_key_sequence(const AccelEntry& entry) {
    int key = 0;
    // Characters are folded to capitals because Qt names letter keys that way: 'a' (97) becomes
    // 65, with no Shift added. Control character 3 gives 'A' + 3 - 1 = 'C', so Ctrl+C.
    if (entry.flags & ACCEL_VIRTKEY)
        key = virtual_key(entry.key);
    else if (entry.key < 0x80 && std::isprint(static_cast<int>(entry.key)))
        key = std::toupper(static_cast<int>(entry.key));
    else if (entry.key >= 1 && entry.key <= 26)  // a control character: Ctrl with its letter
        return QKeySequence(Qt::CTRL | static_cast<Qt::Key>('A' + entry.key - 1));
    if (key == 0) return {};
    int modifiers = 0;
    if (entry.flags & ACCEL_VIRTKEY) {
        // Shift, Ctrl and Alt go with virtual keys only.
        if (entry.flags & ACCEL_SHIFT) modifiers |= Qt::SHIFT;
        if (entry.flags & ACCEL_CONTROL) modifiers |= Qt::CTRL;
        if (entry.flags & ACCEL_ALT) modifiers |= Qt::ALT;
    }
    return QKeySequence(key | modifiers);
}
