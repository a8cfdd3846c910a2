#pragma once
// The key ids the screens act on (dialog control ids of the keypad).

namespace emul {

inline constexpr int kKeySoft0 = 1001;  // soft keys 1001..1007, index 0..6
inline constexpr int kKeyDelete = 1126;
inline constexpr int kKeyPageUp = 1143;
inline constexpr int kKeyPageDown = 1144;
inline constexpr int kKeyCursorUp = 1145;
inline constexpr int kKeyCursorDown = 1150;
inline constexpr int kKeyCursorLeft = 1151;
inline constexpr int kKeyCursorRight = 1152;
// Function keys.
inline constexpr int kKeyOffsetScreen = 1148;
inline constexpr int kKeyCustomScreen = 1149;
inline constexpr int kKeySystemScreen = 1153;
inline constexpr int kKeyMessageScreen = 1154;
inline constexpr int kKeyGraphScreen = 1155;

}  // namespace emul
