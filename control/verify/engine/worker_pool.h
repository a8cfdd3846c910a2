#pragma once
// A few threads that share out the tasks of one job, with the thread that
// asks for it when it waits; the job ends when every task has run.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace preview {

class WorkerPool {
public:
    // `helpers`: threads besides the caller's (0: the caller does it all).
    explicit WorkerPool(int helpers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Threads() const { return static_cast<int>(threads_.size()) + 1; }
    // Runs task(0) .. task(count - 1), each once, and returns when all ran.
    void Run(int count, std::function<void(int)> task);
    // The same without waiting: the helpers start on it, and Wait takes
    // part and returns when all ran. One job at a time.
    void Start(int count, std::function<void(int)> task);
    void Wait();

private:
    void Work();
    // Takes and runs tasks of the current job until none is left.
    void RunTasks();

    std::vector<std::thread> threads_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::function<void(int)> task_;
    int count_ = 0;
    int next_ = 0;
    int running_ = 0;
    uint64_t job_ = 0;
    bool quit_ = false;
};

}  // namespace preview
