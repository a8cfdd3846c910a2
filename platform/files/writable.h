#pragma once
// Whether the program may create files in a folder. On an installed system
// the program folder belongs to the system and the user cannot write there.

#include <filesystem>
#include <functional>

namespace platform {

bool folder_writable(const std::filesystem::path& folder);

// Replaces the check for tests (a test that runs as root cannot take the
// write permission away from itself); an empty function restores it.
void set_folder_writable_check(std::function<bool(const std::filesystem::path&)> check);

}  // namespace platform
