#pragma once
// The sample machine with an operator at its progress windows: the waits
// the operator sees are noted, `onWait` answers each as it begins (the test
// moves the machine), and `cancel` is the operator's Cancel.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/backends/nextmove/tests/nm_run_fixture.h"
#include "control/kernel/core/kernel_services.h"

namespace nextmove::testing {

class NmOperatorRun : public NmRun {
protected:
    void SetUp() override {
        NmRun::SetUp();
        saved_ = kernel_services();
        kernel_services().progressBegin = [this](const std::string& text) {
            {
                std::lock_guard guard(textsLock_);
                texts_.push_back(text);
            }
            if (onWait) onWait(text);
        };
        kernel_services().progressUpdate = [this](int) {
            OnProgressLook();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return !cancel;
        };
        kernel_services().progressEnd = [] {};
    }
    void TearDown() override {
        // The machine goes first: its shutdown frees through the services
        // it installed when it started, which the saved copy lacks.
        NmRun::TearDown();
        kernel_services() = saved_;
    }

    // Each look of a progress window at its wait, before the operator answers.
    virtual void OnProgressLook() {}

    std::vector<std::string> Waits() {
        std::lock_guard guard(textsLock_);
        return texts_;
    }

    std::function<void(const std::string&)> onWait;
    std::atomic<bool> cancel{false};

private:
    KernelServices saved_;
    std::mutex textsLock_;
    std::vector<std::string> texts_;
};

}  // namespace nextmove::testing
