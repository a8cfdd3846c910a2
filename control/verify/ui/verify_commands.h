#pragma once
// The verification window's commands: ids, texts, what they do and when
// they are enabled. The main frame puts them into its command table; the
// window's toolbar and popup menu run them through the frame.

#include <functional>
#include <vector>

namespace verify {

class CVerifyFrame;

enum VerifyCommandId : unsigned {
    ID_VERIFY_SOLID = 32801,
    ID_VERIFY_CENTERLINE = 32802,
    ID_VERIFY_FASTER = 33589,
    ID_VERIFY_SLOWER = 33591,
    ID_VERIFY_ZOOM_IN = 33601,
    ID_VERIFY_ZOOM_OUT = 33603,
    ID_VERIFY_TILT_DOWN = 33500,
    ID_VERIFY_TILT_UP = 33501,
    ID_VERIFY_ROTATE_CW = 33503,
    ID_VERIFY_ROTATE_CCW = 33502,
    ID_VERIFY_SETTINGS = 32816,
    ID_VERIFY_REDRAW = 32821,
    ID_VERIFY_STOP_REDRAW = 32822,
    ID_VERIFY_RESET = 32798,
    ID_VIEW_VERIFY = 59402,
    ID_VERIFY_WINDOW_TIP = 32860,
};

// Toolbar resource 251: its buttons, 0 for a separator.
const std::vector<unsigned>& verify_toolbar_buttons();
inline constexpr unsigned IDS_VERIFY_SETUP_CAPTION = 2195;  // "Verify Setup"
inline constexpr int IDR_VERIFY_TOOLBAR = 251;
inline constexpr int IDB_VERIFY_TOOLBAR = 852;
inline constexpr int kVerifyButtonSize = 12;

struct VerifyCommand {
    unsigned id;
    std::function<void()> run;
    std::function<bool()> enabled;  // empty: always
    std::function<bool()> checked;  // empty: not a checked command
};

// The commands of the window on `frame`.
std::vector<VerifyCommand> verify_commands(CVerifyFrame* frame);
// "prompt\ntool tip" texts of the commands, added to the string table once.
void register_verify_strings();

}  // namespace verify
