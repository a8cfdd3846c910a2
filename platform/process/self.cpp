/*
 * Finds the running executable through the /proc/self/exe link and derives its folder from that; a
 * failed read gives an empty path.
 */
#include "platform/process/self.h"

#include <system_error>
#include <unistd.h>

namespace platform {

std::filesystem::path executable_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : path;
}

std::filesystem::path executable_folder() { return executable_path().parent_path(); }

int current_process_id() { return static_cast<int>(::getpid()); }

}  // namespace platform
