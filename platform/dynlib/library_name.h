#pragma once
// Where a library named the Windows way lives on this system.
//
// "Name.dll" (".dll" in any case) is the file "libName.so"; the name keeps
// its spelling and case. A bare name is looked for only in the given folder
// (the program's own library folder), never in the system's search path, so
// a stray library of the same name elsewhere can never be picked up.
// An absolute path keeps its folder; a relative name with a folder part is
// refused.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

struct LibraryLocation {
    std::filesystem::path path;  // the file to load; empty when refused
    std::string error;           // why the name was refused
};

// The file name that stands for `file_name` on this system:
// "Pontiro_Emluator.dll" -> "libPontiro_Emluator.so"; any other name unchanged.
std::string library_file_name(std::string_view file_name);

// The file to load for `name`, with bare names placed in `folder`.
LibraryLocation locate_library(std::string_view name, const std::filesystem::path& folder);

}  // namespace platform
