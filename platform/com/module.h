#pragma once
// The bookkeeping of one server library: how many of its objects are alive
// and how many clients asked to keep it loaded. A library may be unloaded
// only when both are zero.

#include <atomic>
#include <memory>
#include <utility>

namespace platform::com {

class Module {
public:
    // A new object of this module, counted until its last reference goes.
    template <class T, class... Args>
    std::shared_ptr<T> make(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        objects_.fetch_add(1);
        // Should the control block fail to allocate, the deleter runs and uncounts.
        return std::shared_ptr<T>(owned.release(), [this](T* object) {
            delete object;
            objects_.fetch_sub(1);
        });
    }

    void lock() { locks_.fetch_add(1); }
    void unlock() { locks_.fetch_sub(1); }

    int object_count() const { return objects_.load(); }
    bool can_unload() const { return objects_.load() == 0 && locks_.load() == 0; }

private:
    std::atomic<int> objects_{0};
    std::atomic<int> locks_{0};
};

}  // namespace platform::com
