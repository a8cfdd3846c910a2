#pragma once
// Numbers the emulation shares with the application's windows.

namespace emul {

// Main frame commands.
inline constexpr int kCommandPause = 32775;
inline constexpr int kCommandFeedHold = 32792;

// Modes and screens.
enum Mode { MODE_MEM, MODE_EDIT, MODE_MDI, MODE_HOME, MODE_JOG, MODE_HND, MODE_MPG };
enum Screen {
    SCREEN_POSITION,
    SCREEN_PROGRAM,
    SCREEN_OFFSET,
    SCREEN_CUSTOM,
    SCREEN_SYSTEM,
    SCREEN_MESSAGE,
    SCREEN_GRAPH
};

// Alarm bits.
inline constexpr int kAlarmNotReferenced = 8;
inline constexpr int kAlarmShield = 16;
inline constexpr int kAlarmEStop = 32;

// The message line's answer to a CYCLE START that may not move the
// machine: PRG TEST verifies the program instead.
inline constexpr const char* kMachineRunRefused = "PRG TEST ONLY !";

// Keys the dispatcher names.
inline constexpr int kKeyReset = 1101;
inline constexpr int kKeyShift = 1134;
inline constexpr int kKeyHelp = 1118;
inline constexpr int kKeyInput = 1142;
inline constexpr int kKeyCancel = 1141;
inline constexpr int kKeyHome = 1204;
inline constexpr int kKeyCycleStart = 1238;
inline constexpr int kKeyCycleStop = 1239;
inline constexpr int kKeyCyclePause = 1240;
inline constexpr int kKeyEmergencyStop = 1247;
inline constexpr int kKeyMinusX = 1226;

}  // namespace emul
