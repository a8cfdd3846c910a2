/*
 * Keeps a named lock among processes through an exclusive flock on a small file. acquire polls
 * until it gets the lock or the time is up, and the object returned owns the descriptor until it
 * is released, moved from or destroyed. The file stays on disk after release, so its presence
 * doesn't mean that the lock is held.
 */
#include "control/services/cmdline/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/time/clock.h"

namespace shell {
namespace {

constexpr uint32_t kPollMs = 50;

int try_lock(const std::filesystem::path& path) {
    // O_CLOEXEC keeps the descriptor out of programs started from here, which would otherwise go
    // on holding the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    ::close(fd);
    return -1;
}

}  // namespace

std::filesystem::path instance_lock_path(const std::string& name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (runtime && *runtime && std::filesystem::is_directory(runtime, ec))
        return std::filesystem::path(runtime) / (name + ".lock");
    return std::filesystem::path("/tmp") / (name + "-" + std::to_string(::getuid()) + ".lock");
}

InstanceLock InstanceLock::acquire(const std::string& name, uint32_t timeout_ms) {
    const auto path = instance_lock_path(name);
    const uint64_t deadline = platform::now_ms() + timeout_ms;
    InstanceLock lock;
    for (;;) {
        lock.fd_ = try_lock(path);
        // The deadline is checked after a try, so a timeout of 0 still makes one attempt; 120 ms
        // gives tries at about 0, 50, 100 and 150 ms.
        if (lock.fd_ >= 0 || platform::now_ms() >= deadline) return lock;
        platform::sleep_ms(kPollMs);
    }
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is dropped before the new one is taken over.
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::release() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the flock
    fd_ = -1;
}

}  // namespace shell
