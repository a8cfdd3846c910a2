#pragma once
// Whole runs on a sample machine in the test's process: the machine starts
// as ncrun starts it, programs run on the run thread with the headless host,
// and the test plays the operator from the host's status and pause
// callbacks. Each back-end's fixture adds its simulated card and the
// machine folder.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/run/headless_run_host.h"
#include "control/kernel/exec/motion_queue.h"
#include "control/kernel/parse/program_text.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/run/run_document.h"
#include "control/kernel/core/stop_codes.h"
#include "control/tools/ncrun_machine.h"

namespace backends::testing {

class MachineRun : public ::testing::Test {
protected:
    class Document : public RunDocument {
    public:
        bool IsRunning() const override { return running; }
        void SetRunning(bool on) override { running = on; }
        std::string PathName() const override { return "test.nc"; }
        void GotoLine(int32_t, int32_t) override {}
        bool running = false;
    };

    void TearDown() override {
        run_set_host(nullptr);
        if (ctx_) ctx_->program = nullptr;
        program_text_free(text_);
        text_ = nullptr;
        machine_.reset();
    }

    // Starts the machine of `folder` (its back-end registered) as ncrun
    // does: homed, so that a run may start where the machine stands.
    // Programs are written to `programFolder`.
    void StartMachine(const std::filesystem::path& folder, const std::filesystem::path& programFolder) {
        programFolder_ = programFolder;
        machine_ = std::make_unique<NcrunMachine>();
        std::string error;
        ASSERT_TRUE(machine_->Prepare(folder.string(), true, error)) << error;
        ASSERT_TRUE(machine_->Start(machine_->ControllerType(), error)) << error;
        ctx_ = machine_->Context();
        ctl_set_homed(ctx_, 1);
        host_.onStatus = [this](int, const std::string& text) {
            {
                std::lock_guard guard(lock_);
                statuses_.push_back(text);
            }
            if (onStatus) onStatus(text);
        };
        // As the run bar's message window does: a pause text pauses the run.
        host_.onPause = [this](const std::string&) { ctl_set_run_flags(ctx_, RUN_PAUSED, 1); };
        run_set_host(&host_);
    }

    // The operator: whenever the run pauses, `onPause` looks at the machine
    // and then Continue is pressed.
    void Operate(const std::atomic<bool>& done) {
        while (!done) {
            if (ctx_->HasRunFlags(RUN_PAUSED) && ctx_->HasRunFlags(RUN_RUNNING)) {
                ++pauses_;
                if (onPause) onPause();
                ctl_resume(ctx_);
                for (int i = 0; i < 10000 && ctx_->HasRunFlags(RUN_PAUSED) && !done; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    RunOutcome Run(const std::string& program) {
        const auto path = programFolder_ / "program.nc";
        std::ofstream(path, std::ios::binary) << program;
        program_text_free(text_);
        text_ = program_text_create();
        std::string error;
        EXPECT_TRUE(program_text_open_file(text_, path.string(), error)) << error;
        ctx_->program = text_;
        ctl_set_run_flags(ctx_, RUN_VERIFY, 0);
        std::atomic<bool> done{false};
        std::thread operator_([&] { Operate(done); });
        run_program(ctx_, &document_);
        run_wait_idle(ctx_);
        done = true;
        operator_.join();
        RunOutcome outcome = run_last_outcome();
        // A run that could not start says why in the host's last message.
        if (outcome.stopCode == STOP_NONE && !host_.ProgramMessages().empty())
            outcome.text = host_.ProgramMessages().back();
        return outcome;
    }

    double Position(int axis) {
        ctl_update_positions(ctx_);
        return ctx_->axes[axis].position;
    }
    std::vector<std::string> Statuses() {
        std::lock_guard guard(lock_);
        return statuses_;
    }
    bool SawStatus(const std::string& text) { return StatusIndex(text) >= 0; }
    // Where a status text first (last) showed; -1: never.
    int StatusIndex(const std::string& text) {
        const auto all = Statuses();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    int LastStatusIndex(const std::string& text) {
        const auto all = Statuses();
        for (size_t i = all.size(); i-- > 0;)
            if (all[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }

    std::unique_ptr<NcrunMachine> machine_;
    ControlContext* ctx_ = nullptr;
    HeadlessRunHost host_;
    Document document_;
    ProgramText* text_ = nullptr;
    std::function<void(const std::string&)> onStatus;  // on the run thread
    std::function<void()> onPause;                     // on the operator's thread, before Continue
    std::atomic<int> pauses_{0};

private:
    std::filesystem::path programFolder_;
    std::mutex lock_;
    std::vector<std::string> statuses_;
};

}  // namespace backends::testing
