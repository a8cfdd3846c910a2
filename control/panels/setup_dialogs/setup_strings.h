#pragma once
// The set-up dialogs' texts in the program's string table.

namespace setup_strings {

enum : unsigned {
    IDS_USER_CS = 2001,           // "%s - User CS %d"
    IDS_WORK_CS = 2002,           // "Work CS"
    IDS_SET_POSITION = 2004,      // "Set Position"
    IDS_BACKLASH_REHOME = 2107,   // "If you change backlash distances, ..."
    IDS_INSERT_TOOL_LINE = 2124,  // "M06 T%d"
    IDS_SOFT_LIMITS_OUTSIDE = 2144,
    IDS_USE_CONFIGURE_ATC = 2224,
};

// Adds them (once).
void register_setup_strings();

// Message boxes by string number, translated.
int ask(unsigned id, unsigned type);

}  // namespace setup_strings
