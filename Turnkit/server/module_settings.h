#pragma once
// The server module's own state: its settings file "Turnkit.INI" beside the
// library, its geometric tolerance read from there at load, the profile file
// that tool and material reads and writes use (swapped for a library file
// while a library is read or written), and the help file path.

#include <filesystem>

#include "platform/com/module.h"

namespace turnkit {

platform::com::Module& server_module();

std::filesystem::path module_settings_file();
// [Settings] Tolerance of the settings file, default 0.00001, kept within
// 1e-7 .. 0.001; sets the server's tolerance t and its derived T = 10 t.
void load_module_tolerance();

const std::filesystem::path& current_profile_file();

// Puts `file` in as the profile file for the lifetime of the swap.
class ProfileSwap {
public:
    explicit ProfileSwap(std::filesystem::path file);
    ~ProfileSwap();
    ProfileSwap(const ProfileSwap&) = delete;
    ProfileSwap& operator=(const ProfileSwap&) = delete;

private:
    std::filesystem::path previous_;
};

void set_help_file(std::filesystem::path file);
const std::filesystem::path& help_file();

}  // namespace turnkit
