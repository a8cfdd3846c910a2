#include "control/verify/engine/worker_pool.h"

#include <algorithm>
#include <system_error>

namespace preview {

// A machine out of threads gets a pool of those that could be started (the
// caller alone at worst): the work is the same, only slower.
WorkerPool::WorkerPool(int helpers) {
    try {
        for (int k = 0; k < helpers; ++k) threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {}
}

WorkerPool::~WorkerPool() {
    Wait();
    {
        std::lock_guard guard(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void WorkerPool::RunTasks() {
    std::unique_lock guard(lock_);
    while (next_ < count_) {
        const int k = next_++;
        const std::function<void(int)>* task = &task_;
        ++running_;
        guard.unlock();
        (*task)(k);
        guard.lock();
        --running_;
    }
    if (running_ == 0) done_.notify_all();
}

// An idle helper sleeps until a job or the end of the pool; it has no other
// way to leave, so the wait needs no bound of its own.
void WorkerPool::Work() {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [&] { return quit_ || job_ != seen; });
            if (quit_) return;
            seen = job_;
        }
        RunTasks();
    }
}

void WorkerPool::Run(int count, std::function<void(int)> task) {
    Start(count, std::move(task));
    Wait();
}

void WorkerPool::Start(int count, std::function<void(int)> task) {
    {
        std::lock_guard guard(lock_);
        task_ = std::move(task);
        count_ = std::max(count, 0);
        next_ = 0;
        running_ = 0;
        ++job_;
    }
    if (!threads_.empty()) wake_.notify_all();
}

void WorkerPool::Wait() {
    RunTasks();
    // The tasks are finite: once the last one has run this wakes.
    std::unique_lock guard(lock_);
    done_.wait(guard, [&] { return next_ >= count_ && running_ == 0; });
    task_ = nullptr;
    count_ = next_ = 0;
}

}  // namespace preview
