#pragma once
// Numbers of the pictures the main frame, its status bar and the controller
// start-up windows use, and of the texts they own.

namespace panels {

// Pictures by resource number.
enum FrameBitmapId : int {
    IDB_APP_ICON = 128,           // the program's icon (also the start-up error prompt's)
    IDB_OUTPUT_SYMBOLS = 161,     // first images of the output symbol cache (22 pixels)
    IDB_INPUT_SYMBOLS = 249,      // first images of the input symbol cache (22 pixels)
    IDB_BACKGROUND_MOTION = 303,  // frame background of the edition with the 3D machine
    IDB_BACKGROUND_BASE = 304,    // frame background of the base edition
    IDB_SPLASH_MOTION = 800,      // start-up picture, 600 x 460
    IDB_SPLASH_BASE = 801,
    IDB_STANDARD_TOOLBAR = 802,  // Standard toolbar images, 24 pixels wide
    IDB_ATC_TOOLBAR = 856,       // ATC Control toolbar images, 22 pixels wide
};

// Texts by number.
enum FrameStringId : unsigned {
    IDS_PANE_HOMED_TIP = 3100,
    IDS_PANE_CAPS_TIP = 3101,
    IDS_PANE_NUM_TIP = 3102,
    IDS_PANE_LINE_TIP = 3103,
    IDS_PANE_LOCK_TIP = 3105,
    IDS_PANE_TIME_TIP = 3106,
    IDS_PANE_MODIFIED_TIP = 3107,
    IDS_PANE_PAGES_TIP = 3108,
};

// Status-bar pane ids; the text of each id sizes its pane.
enum StatusPaneId : int {
    ID_PANE_MESSAGE = 0,
    ID_INDICATOR_LINE = 32988,
    ID_INDICATOR_LOCK = 32989,
    ID_INDICATOR_TIME = 32990,
    ID_INDICATOR_HOMED = 32991,
    ID_INDICATOR_MODIFIED = 32992,
    ID_INDICATOR_PAGES = 32993,
    ID_INDICATOR_CAPS = 59137,
    ID_INDICATOR_NUM = 59138,
};

// Adds the texts above and the pane sizing texts to the string table (once).
void register_frame_strings();

}  // namespace panels
