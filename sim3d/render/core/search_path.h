// Finding a model or bitmap file on the library's ';'-separated search path.
// The names come from files made on Windows: '\' separates folders and case
// does not count.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace rwl {

// The file as it is spelled on disk: an absolute name as it is, else the
// first folder of searchPath (in order) that holds it, else the current
// folder. nullopt when none holds it.
std::optional<std::filesystem::path> findOnSearchPath(std::string_view searchPath, std::string_view fileName);

// Whether two file names given to the library name the same file for
// sharing ('\' as '/', case not counted).
bool sameFileName(std::string_view a, std::string_view b);

}  // namespace rwl
