#pragma once
// The engine's message boxes with a level: 1 information, 2 warning,
// 3 internal error, 4 error (system-modal), 5 fatal; caption "Ko3DSim".

#include <initializer_list>
#include <string_view>

namespace ko3d {

inline constexpr const char* kSimCaption = "Ko3DSim";

// Fills the format's conversions with the arguments as text (never handed to
// printf: formats may come from the language file), puts the level's first
// line in front and shows the box, owned by the most recent context's window
// while that window lives. Returns the box's answer.
int ShowSimMessage(int level, std::string_view format, std::initializer_list<std::string_view> args = {});

}  // namespace ko3d
