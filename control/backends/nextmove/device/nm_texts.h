#pragma once
// Texts the NextMove device shows or logs.

namespace nextmove {

inline constexpr unsigned IDS_LEADSCREW_LOAD_ERROR = 2227;
// String-table texts filled with one file path.
inline constexpr unsigned IDS_FIRMWARE_FILE_MISSING = 2044;
inline constexpr unsigned IDS_SUPPORT_APP_UNREADABLE = 2228;
inline constexpr unsigned IDS_SUPPORT_APP_NOT_STARTED = 2235;

inline constexpr const char* kDaughterCardText =
    "Error: Machine configuration requires the Daughter Card option.\nUnable to proceed.";
inline constexpr const char* kIncompatibleFirmwareText =
    "Error: Firmware (%s) is not known to be compatible with this version of application!\n\n"
    "Required Version = %d, Actual Version = %d\n\n"
    "Would you like to proceed with these incompatible versions anyway?\nNOTE: This is NOT Recommended!";
inline constexpr const char* kCanMismatchText = "Error: CAN Node Type Mismatch (Node %d)";
inline constexpr const char* kUnknownSpindleText =
    "Warning: Unknown Spindle Technology specified: %d.\n\nCreating Open-loop Spindle";

// Adds the device's string-table texts (once).
void add_nm_device_strings();

}  // namespace nextmove
