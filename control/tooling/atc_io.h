#pragma once
// The machine inputs and outputs that several tool changers read and switch,
// by their numbers in the machine's input and output maps, and the text the
// changers show when the drawbar is open.

namespace atc_io {

inline constexpr int kCoolant = 1;           // output: coolant
inline constexpr int kAirOk = 3;             // input: shop air is on
inline constexpr int kDrawbar = 100;         // output: the drawbar releases the tool
inline constexpr int kTableCover = 112;      // output: the table changer's cover opens
inline constexpr int kSpindleTurning = 222;  // input: the spindle still turns
inline constexpr int kMaxHolders = 32;       // holders a table or platter may have
inline constexpr const char* kDrawbarOpenText = "The Draw Bar must be Clamped.";

}  // namespace atc_io
