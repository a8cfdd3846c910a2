#pragma once
// The characters program text is read by: plain ASCII digits and capital
// letters, whatever the process locale says.

namespace nolvex::turning {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace nolvex::turning
