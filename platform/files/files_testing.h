// Test hooks of platform/files. Not for production code.
#pragma once

#include <filesystem>
#include <functional>

namespace platform::testing {

// What atomic_write_file does after the temporary file has been written and
// flushed, just before the rename.
enum class BeforeRename {
    proceed,  // rename as usual
    fail,     // give up cleanly: remove the temporary file, report EIO
    crash,    // as if the process died here: leave the temporary file, report EIO
};

// Installs a hook called with (temporary file, target) before each rename;
// an empty function removes it. Process-wide; tests install and remove it
// around the code under test.
void set_before_rename_hook(
    std::function<BeforeRename(const std::filesystem::path& temp, const std::filesystem::path& target)> hook);

}  // namespace platform::testing
