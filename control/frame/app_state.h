#pragma once
// Bits of the application's state word that several parts of the program
// set or read (other bits belong to the parts that set them).

#include <cstdint>

enum AppStateBits : uint32_t {
    APP_WIZARD_OPEN = 0x8,               // the tool-changer wizard is open: the frame refuses to close
    APP_STARTING = 0x10000,              // start-up not finished
    APP_CLOSING_CONTROLLER = 0x20000,    // the controller is being shut down
    APP_RESTORING_LAYOUT = 0x80000,      // the window layout is being restored
    APP_NO_SETTING_WRITES = 0x100000,    // machine setting writes do nothing
    APP_OLE_READY = 0x400000,            // start-up got far enough for the full shut-down
    APP_START_OTHER_PROGRAM = 0x800000,  // at exit, start the program named by the program name
};
