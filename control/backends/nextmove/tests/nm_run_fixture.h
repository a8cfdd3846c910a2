#pragma once
// Whole runs on the sample NextMove mill against a simulated card in the
// test's process: the machine starts as ncrun starts it (from a copy of the
// sample folder with a test's own Machine.ini layer over it), programs run
// on the run thread with the headless host, and the test plays the
// operator and the machine's switches from the host's status and pause
// callbacks.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/kernel/ctl_functions.h"
#include "control/kernel/headless_run_host.h"
#include "control/kernel/motion_queue.h"
#include "control/kernel/program_text.h"
#include "control/kernel/run_control.h"
#include "control/kernel/run_document.h"
#include "control/kernel/tools/ncrun_machine.h"
#include "control/shell/common/message_box.h"
#include "hwsim/nextmove/tests/card_fixture.h"
#include "platform/testing/eventually.h"

namespace nextmove::testing {

// Card bits of the door configuration below: door locked, air pressure
// (logical 123, which the device reads as input 4);
// outputs door lock, door actuator, air vise; the spindle and coolant outputs.
inline constexpr int kLockedInput = 15, kAirInput = 16;
inline constexpr int kLockOutput = 3, kDoorOutput = 4, kAirViseOutput = 5, kSpindleOutput = 0, kCoolantOutput = 1;
inline const char* const kDoorMachine =
    "[Settings]\nOptions=312\n"
    "[NMConfig]\nInMap7=2 0 16\nInMap8=123 0 17\nOutMap4=101 0 5\nOutMap5=3 0 6\n"
    "[OUTPUT2]\nDesc=Door Opener\nMapTo=101\n[OUTPUT3]\nDesc=Air Vise\nMapTo=3\n";

class NmRun : public ::testing::Test {
protected:
    class Document : public RunDocument {
    public:
        bool IsRunning() const override { return running; }
        void SetRunning(bool on) override { running = on; }
        std::string PathName() const override { return "test.nc"; }
        void GotoLine(int32_t, int32_t) override {}
        bool running = false;
    };

    // The operator keeps the spindle enabled when the probe warning asks.
    class Operator : public shell::MessagePresenter {
    public:
        int show(const std::string&, unsigned, unsigned) override { return shell::IDNO; }
    };

    void SetUp() override { shell::set_message_presenter(&operator_); }

    void TearDown() override {
        shell::set_message_presenter(nullptr);
        run_set_host(nullptr);
        if (ctx_) ctx_->program = nullptr;
        program_text_free(text_);
        machine_.reset();
    }

    // Starts the sample mill with `ini` as its Machine.ini layer, `homing`
    // in its [Homing] section and `tools` replacing its Tools.INI.
    void Start(const std::string& ini = "", const std::string& homing = "", const std::string& tools = "") {
        ASSERT_TRUE(card_.started());
        namespace fs = std::filesystem;
        const fs::path folder = card_.folder() / "machine";
        fs::copy(fs::path(SOURCE_DIR) / "data/+NMMill3/#NM0001", folder, fs::copy_options::recursive);
        std::ofstream(folder / "Machine.ini") << "[Homing]\nRefptDelay=50\n" << homing << ini;
        if (!tools.empty()) std::ofstream(folder / "Tools.INI") << tools;
        nm_register_backend();
        machine_ = std::make_unique<NcrunMachine>();
        std::string error;
        ASSERT_TRUE(machine_->Prepare(folder.string(), true, error)) << error;
        ASSERT_TRUE(machine_->Start(machine_->ControllerType(), error)) << error;
        ctx_ = machine_->Context();
        ctl_set_run_flags(ctx_, RUN_SUBPROGRAMS, 1);
        ctl_set_homed(ctx_, 1);  // as ncrun: the run starts where the machine stands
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
        const auto path = card_.write_text("program.nc", program);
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

    // The sample door machine, once the device has seen the machine's power
    // (switching an output on needs it).
    void StartDoorMachine() {
        Start(kDoorMachine);
        CNM* device = nm_device(ctx_);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(platform::testing::eventually([&] { return device->IsStatusBitSet(511) && device->IsStatusBitSet(34); }));
    }

    std::string Card(const std::string& command) { return card_.card().control(command); }
    // A card input (0-based bit), once the device has read it and finished
    // the poll cycle that maps it into its status image (it polls every
    // 20 ms): what runs next sees the machine as the test set it.
    void Input(int bit, bool on) {
        Card("input " + std::to_string(bit) + (on ? " 1" : " 0"));
        CNM* device = ctx_ ? nm_device(ctx_) : nullptr;
        if (!device) return;
        ASSERT_TRUE(platform::testing::eventually([&] { return ((device->RawInputs() >> bit) & 1u) == (on ? 1u : 0u); })) << bit;
        const uint64_t cycle = device->PollCycles();
        ASSERT_TRUE(platform::testing::eventually([&] { return device->PollCycles() > cycle + 1; }));
    }
    bool CardOutput(int bit) {
        const std::string dump = Card("dump");
        const auto at = dump.find("outputs 0x");
        return at != std::string::npos && (std::stoul(dump.substr(at + 10), nullptr, 16) >> bit) & 1u;
    }
    double Position(int axis) {
        ctl_update_positions(ctx_);
        return ctx_->axes[axis].position;
    }
    std::vector<std::string> Statuses() {
        std::lock_guard guard(lock_);
        return statuses_;
    }
    bool SawStatus(const std::string& text) {
        for (const auto& s : Statuses())
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
    // Where a status text first showed (-1: never).
    int StatusIndex(const std::string& text) {
        const auto all = Statuses();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }

    Operator operator_;
    nmcard::testing::RunningCard card_;
    std::unique_ptr<NcrunMachine> machine_;
    ControlContext* ctx_ = nullptr;
    HeadlessRunHost host_;
    Document document_;
    ProgramText* text_ = nullptr;
    std::function<void(const std::string&)> onStatus;
    std::function<void()> onPause;  // on the operator's thread, before Continue
    std::atomic<int> pauses_{0};

private:
    std::mutex lock_;
    std::vector<std::string> statuses_;
};

}  // namespace nextmove::testing
