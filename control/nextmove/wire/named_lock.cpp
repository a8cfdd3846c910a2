#include "control/nextmove/wire/named_lock.h"

#include <condition_variable>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "control/nextmove/wire/runtime_folder.h"

namespace nextmove {

// One record per name in the process: every NamedLock of that name shares it,
// so two objects for one card exclude each other inside the process as the
// flock does between processes.
struct NamedLock::Shared {
    std::mutex mutex;
    std::condition_variable released;
    std::thread::id owner;
    int depth = 0;
    int fd = -1;
    ~Shared() {
        if (fd >= 0) ::close(fd);
    }
};

namespace {

std::shared_ptr<NamedLock::Shared> shared_for(const std::string& name) {
    static std::mutex registry_mutex;
    static std::map<std::string, std::weak_ptr<NamedLock::Shared>> registry;
    std::lock_guard guard(registry_mutex);
    auto& slot = registry[name];
    auto shared = slot.lock();
    if (!shared) {
        shared = std::make_shared<NamedLock::Shared>();
        if (auto path = lock_file_path(name)) {
            shared->fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        }
        slot = shared;
    }
    return shared;
}

}  // namespace

NamedLock::NamedLock(std::string name) : name_(std::move(name)), shared_(shared_for(name_)) {}

NamedLock::~NamedLock() {
    std::unique_lock guard(shared_->mutex);
    if (shared_->owner == std::this_thread::get_id() && shared_->depth > 0) {
        shared_->depth = 1;
        guard.unlock();
        unlock();
    }
}

bool NamedLock::lock() {
    const auto self = std::this_thread::get_id();
    std::unique_lock guard(shared_->mutex);
    if (shared_->depth > 0 && shared_->owner == self) {
        ++shared_->depth;
        return true;
    }
    shared_->released.wait(guard, [&] { return shared_->depth == 0; });
    shared_->owner = self;
    shared_->depth = 1;
    const int fd = shared_->fd;
    guard.unlock();
    // Other processes are waited for outside the record's mutex, so the
    // holder can still give the lock back while others wait here.
    if (fd < 0) return false;
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

void NamedLock::unlock() {
    std::unique_lock guard(shared_->mutex);
    if (shared_->depth == 0 || shared_->owner != std::this_thread::get_id()) return;
    if (--shared_->depth > 0) return;
    if (shared_->fd >= 0) ::flock(shared_->fd, LOCK_UN);
    shared_->owner = std::thread::id();
    guard.unlock();
    shared_->released.notify_one();
}

}  // namespace nextmove
