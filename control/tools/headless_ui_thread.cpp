#include "control/tools/headless_ui_thread.h"

HeadlessUiThread::HeadlessUiThread() : thread_([this] { Loop(); }) {}

HeadlessUiThread::~HeadlessUiThread() {
    // A post after this would reach a thread that is gone: later ones are
    // dropped, as a window that has closed drops them.
    if (services_) services_->postMainWindow = [](uint32_t, uintptr_t, intptr_t) {};
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void HeadlessUiThread::Post(UiThreadCall call, uintptr_t argument) {
    if (!call) return;
    {
        std::lock_guard lock(mutex_);
        calls_.emplace_back(call, argument);
    }
    wake_.notify_one();
}

void HeadlessUiThread::Install(KernelServices& services) {
    services_ = &services;
    services.postMainWindow = [this](uint32_t message, uintptr_t w, intptr_t l) {
        if (message == kCallInUiThreadMessage) Post(reinterpret_cast<UiThreadCall>(l), w);
    };
}

void HeadlessUiThread::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !calls_.empty(); });
        if (calls_.empty()) return;  // stopping, and nothing left to run
        const auto [call, argument] = calls_.front();
        calls_.pop_front();
        lock.unlock();
        call(argument);
        lock.lock();
    }
}
