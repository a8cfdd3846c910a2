/*
 * Keeps one settings path for the whole process and reads the display decimals from that file. A
 * mutex guards the path, so it can be set and read from different threads.
 */
#include "control/panels/fields/display_settings.h"

#include <mutex>

#include "platform/profile/profile.h"

namespace {

std::mutex& path_lock() {
    static std::mutex lock;
    return lock;
}

std::string& path_storage() {
    static std::string path;
    return path;
}

}  // namespace

void set_user_settings_file(const std::string& path) {
    std::lock_guard guard(path_lock());
    path_storage() = path;
}

std::string user_settings_file() {
    std::lock_guard guard(path_lock());
    // Returns a copy made under the lock, so callers read the file without holding it.
    return path_storage();
}

DisplayPrecision read_display_precision() {
    DisplayPrecision precision;
    const std::string file = user_settings_file();
    if (file.empty()) return precision;
    precision.value = platform::get_private_profile_int("Defaults", "ValueDispPrec", precision.value, file);
    precision.angle = platform::get_private_profile_int("Defaults", "AngleDispPrec", precision.angle, file);
    return precision;
}
