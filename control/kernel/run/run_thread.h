#pragma once
// The run thread: one worker, created at the first run and parked between
// runs, that repeats run_step until the run ends and then hands the end to
// the user-interface thread. It ends when the application-exit event is set
// or the program ends.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct ControlContext;
class RunMessageWindow;

class CRunThread {
public:
    static CRunThread& Instance();
    ~CRunThread();
    CRunThread(const CRunThread&) = delete;
    CRunThread& operator=(const CRunThread&) = delete;

    // Hands the context to the thread (creating it at the first call).
    void Start(ControlContext* ctx);
    // The context of the run in progress; null between runs.
    ControlContext* Context() const { return running_.load(); }
    // The user-interface thread has completed the end of the run: the run
    // thread lets go of the context (it never looks at it again, so the
    // context may be destroyed from here on).
    void RunEnded();
    // The interpreter goes on from where the machine stands (the operator
    // jogged in the pause). Done by the run thread itself as it leaves the
    // pause, never while it is inside the interpreter.
    void RestartAtMachineOnResume() { restartAtMachine_ = true; }

private:
    CRunThread() = default;
    void ThreadMain();
    // One run, from the first step to the hand-over of its end.
    void Run(ControlContext* ctx);
    void StepUntilEnd(ControlContext* ctx);
    // A verify run's courtesy to other threads, at most every few milliseconds.
    static void YieldNowAndThen(std::chrono::steady_clock::time_point& lastYield);
    void StopWhenKeysSayStop(ControlContext* ctx);
    void StopWhenAppExits(ControlContext* ctx);
    void HandOverEnd(ControlContext* ctx);
    // The context of the next run; null when the thread is to end.
    ControlContext* WaitForStart();
    bool Stopping() const { return quit_.load(); }

    // The thread's own lock and signal: they live exactly as long as the
    // thread that waits on them.
    std::mutex mutex_;
    std::condition_variable signal_;
    std::thread thread_;
    ControlContext* startRequest_ = nullptr;
    bool runEnded_ = false;
    std::atomic<bool> quit_{false};
    std::atomic<bool> threadEnded_{false};
    std::atomic<bool> restartAtMachine_{false};
    std::atomic<ControlContext*> running_{nullptr};
    RunMessageWindow* window_ = nullptr;
};

// True on the run thread.
bool run_thread_is_current();
