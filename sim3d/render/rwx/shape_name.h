// Model and texture names as model files and scene files give them: made
// on Windows, so with '\' separators and blanks around them.
#pragma once

#include <string>
#include <string_view>

namespace rwl {

// Blanks (spaces, tabs, line ends) around the name cut, every '\' turned
// into '/'.
std::string prepareShapeName(std::string_view name);

}  // namespace rwl
