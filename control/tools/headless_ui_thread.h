#pragma once
// The user-interface thread of a run without windows. Back-ends hand some
// work to the main window's thread (the spindle warm-up's question, saving
// its state, a changer's connect); with no window those calls would never
// run and the run would wait on them for ever. Here they run one at a time,
// in the order posted, on a thread of their own, as on a window's thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "control/kernel/core/kernel_services.h"

class HeadlessUiThread {
public:
    HeadlessUiThread();
    ~HeadlessUiThread();  // takes back the kernel's posts, runs what is queued, joins
    HeadlessUiThread(const HeadlessUiThread&) = delete;
    HeadlessUiThread& operator=(const HeadlessUiThread&) = delete;

    void Post(UiThreadCall call, uintptr_t argument);
    // Makes the kernel's posts to the main window land here.
    void Install(KernelServices& services);

private:
    void Loop();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<UiThreadCall, uintptr_t>> calls_;
    bool stopping_ = false;
    KernelServices* services_ = nullptr;  // whose posts land here
    std::thread thread_;
};
