#pragma once
// A lock shared by name between the threads of this process and the other
// processes of the same user: an flock on a lock file in the runtime folder.
// The thread that holds it may take it again (it is released when every
// take has been given back), as a named mutex of the card's design allows.

#include <memory>
#include <string>

namespace nextmove {

class NamedLock {
public:
    explicit NamedLock(std::string name);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // Waits without time-out. False only when the lock file cannot be used;
    // the in-process part of the lock is still held then, so callers stay
    // ordered within this program.
    bool lock();
    void unlock();
    const std::string& name() const { return name_; }

    struct Shared;

private:
    std::string name_;
    std::shared_ptr<Shared> shared_;
};

// Holds a NamedLock for a scope.
class NamedLockGuard {
public:
    explicit NamedLockGuard(NamedLock& lock) : lock_(lock) { lock_.lock(); }
    ~NamedLockGuard() { lock_.unlock(); }
    NamedLockGuard(const NamedLockGuard&) = delete;
    NamedLockGuard& operator=(const NamedLockGuard&) = delete;

private:
    NamedLock& lock_;
};

}  // namespace nextmove
