#pragma once
// A recursive lock that knows how often its owner holds it, so that a long
// wait can leave it completely and take it back as deep as before.

#include <atomic>
#include <mutex>
#include <thread>

namespace nextmove {

class TrackedRecursiveMutex : public std::recursive_mutex {
public:
    void lock() {
        std::recursive_mutex::lock();
        Entered();
    }
    bool try_lock() {
        if (!std::recursive_mutex::try_lock()) return false;
        Entered();
        return true;
    }
    void unlock() {
        if (--depth_ == 0) owner_ = std::thread::id();
        std::recursive_mutex::unlock();
    }
    // Leaves every hold of the calling thread; the count to give back.
    int ReleaseAll() {
        if (owner_.load() != std::this_thread::get_id()) return 0;
        const int depth = depth_;
        for (int i = 0; i < depth; ++i) unlock();
        return depth;
    }
    void Reacquire(int depth) {
        for (int i = 0; i < depth; ++i) lock();
    }

private:
    void Entered() {
        owner_ = std::this_thread::get_id();
        ++depth_;
    }
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;  // changed only by the owner
};

}  // namespace nextmove
