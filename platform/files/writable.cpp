/*
 * Asks the system whether a folder is writable unless a replacement check is installed; a mutex
 * guards that replacement.
 */
#include "platform/files/writable.h"

#include <unistd.h>

#include <mutex>

namespace platform {
namespace {

std::mutex check_mutex;
std::function<bool(const std::filesystem::path&)> replacementCheck;

}  // namespace

bool folder_writable(const std::filesystem::path& folder) {
    const std::filesystem::path f = folder.empty() ? std::filesystem::path(".") : folder;
    {
        std::lock_guard guard(check_mutex);
        // Runs with the mutex held, so the check must not call either function here again.
        if (replacementCheck) return replacementCheck(f);
    }
    return ::access(f.c_str(), W_OK) == 0;
}

void set_folder_writable_check(std::function<bool(const std::filesystem::path&)> check) {
    std::lock_guard guard(check_mutex);
    replacementCheck = std::move(check);
}

}  // namespace platform
