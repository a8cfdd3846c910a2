#pragma once
// The single-instance lock shared by the control programs and the
// configuration utility ("MivoAppMutex"), and waited for by the restart
// launcher.
//
// The lock is an exclusive flock() on a file named after the lock in the
// user's runtime folder. The system drops it when the holder ends, however
// it ends, so a crashed program never leaves a stale lock behind.

#include <cstdint>
#include <filesystem>
#include <string>

namespace shell {

inline constexpr const char* kAppMutexName = "MivoAppMutex";

// $XDG_RUNTIME_DIR/<name>.lock, or /tmp/<name>-<uid>.lock without one.
std::filesystem::path instance_lock_path(const std::string& name);

class InstanceLock {
public:
    // Takes the lock, waiting up to `timeout_ms` (on the platform clock);
    // an empty object when another process keeps it.
    static InstanceLock acquire(const std::string& name, uint32_t timeout_ms);

    InstanceLock() = default;
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    explicit operator bool() const { return fd_ >= 0; }
    void release();

private:
    int fd_ = -1;
};

}  // namespace shell
