#pragma once
// The turning verification window's commands: ids, texts, toolbar 251's
// buttons and the popup menu's items. The main frame puts the commands into
// its table; the toolbar and the menu run them through the frame.

#include <vector>

#include "control/verify/ui/verify_commands.h"

namespace lathe_verify {

class CTurnVerifyFrame;

enum TurnVerifyCommandId : unsigned {
    ID_TURN_VERIFY_NC = 33512,
    ID_TURN_PAN_DOWN = 33592,
    ID_TURN_CENTER_STOCK = 33593,
    ID_TURN_PAN_UP = 33594,
    ID_TURN_PAN_RIGHT = 33595,
    ID_TURN_PAN_LEFT = 33596,
};

// Toolbar 251 of the lathe: 13 buttons, 0 for a separator.
const std::vector<unsigned>& turn_toolbar_buttons();
// The popup menu (sub-menu 8 of menu 173): its items, 0 for a separator.
const std::vector<unsigned>& turn_menu_items();
// "prompt\ntool tip" texts of the commands, added to the string table once.
void register_turn_verify_strings();
// The commands of the window on `frame`.
std::vector<verify::VerifyCommand> turn_verify_commands(CTurnVerifyFrame* frame);

}  // namespace lathe_verify
