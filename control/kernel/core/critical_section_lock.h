#pragma once
// A scoped lock on an optional lock: entered on construction (nothing when
// null), left once by Unlock or at the end of the scope if still held.

#include <mutex>

class CriticalSectionLock {
public:
    explicit CriticalSectionLock(std::recursive_mutex* lock) : lock_(lock) {
        if (lock_) lock_->lock();
    }
    ~CriticalSectionLock() { Unlock(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

    void Unlock() {
        if (lock_) lock_->unlock();
        lock_ = nullptr;
    }

private:
    std::recursive_mutex* lock_;
};
