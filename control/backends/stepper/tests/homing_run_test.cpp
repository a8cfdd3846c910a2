// Whole runs on the sample stepper mill in the test's process: the machine
// starts as ncrun starts it, its card is the stepper API's server over a
// simulated new card with X and Z switches, and the tests read the run's
// status texts and the card's positions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PravoAPI/server/pravo_object.h"
#include "control/backends/stepper/backend/pv_backend.h"
#include "control/backends/stepper/device/pv_api.h"
#include "control/kernel/ctl_functions.h"
#include "control/kernel/headless_run_host.h"
#include "control/kernel/motion_queue.h"
#include "control/kernel/program_text.h"
#include "control/kernel/run_control.h"
#include "control/kernel/run_document.h"
#include "control/kernel/tools/ncrun_machine.h"
#include "hwsim/pravocard/device_list.h"
#include "hwsim/pravocard/new_card.h"
#include "platform/testing/eventually.h"

namespace stepper::testing {
namespace {

namespace fs = std::filesystem;

class PvRun : public ::testing::Test {
protected:
    class Document : public RunDocument {
    public:
        bool IsRunning() const override { return running; }
        void SetRunning(bool on) override { running = on; }
        std::string PathName() const override { return "test.nc"; }
        void GotoLine(int32_t, int32_t) override {}
        bool running = false;
    };

    void SetUp() override {
        // X's positive limit switch from 0.25 in (card input 3), Z's from
        // 0.2 in (card input 5): each axis homes onto it.
        card_->add_switch({0, 500, true, 3});
        card_->add_switch({2, 400, true, 5});
        hwsim::pravo::set_cards({card_});
        set_pravo_factory([] { return std::make_shared<pravo::CPravo>(); });
        folder_ = fs::temp_directory_path() / ("pv_run_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::copy(fs::path(SOURCE_DIR) / "data/+StepMill3/#STP0001", folder_, fs::copy_options::recursive);
    }
    void TearDown() override {
        run_set_host(nullptr);
        if (ctx_) ctx_->program = nullptr;
        program_text_free(text_);
        machine_.reset();
        set_pravo_factory(nullptr);
        hwsim::pravo::reset_cards();
        fs::remove_all(folder_);
    }

    void Start(const std::string& ini) {
        std::ofstream(folder_ / "Machine.ini") << ini;
        pv_register_backend();
        machine_ = std::make_unique<NcrunMachine>();
        std::string error;
        ASSERT_TRUE(machine_->Prepare(folder_.string(), true, error)) << error;
        ASSERT_TRUE(machine_->Start(machine_->ControllerType(), error)) << error;
        ctx_ = machine_->Context();
        // As ncrun takes the machine: homed, so that a run may start; the
        // programs below home it again.
        ctl_set_homed(ctx_, 1);
        host_.onStatus = [this](int, const std::string& text) {
            std::lock_guard guard(lock_);
            statuses_.push_back(text);
        };
        // As the run bar's message window does: a pause text pauses the run.
        host_.onPause = [this](const std::string&) { ctl_set_run_flags(ctx_, RUN_PAUSED, 1); };
        run_set_host(&host_);
    }

    RunOutcome Run(const std::string& program) {
        const auto path = folder_ / "program.nc";
        std::ofstream(path) << program;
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
        return run_last_outcome();
    }

    // The operator: whenever the run pauses, `onPause` acts and then
    // Continue is pressed.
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

    int StatusIndex(const std::string& text) {
        std::lock_guard guard(lock_);
        for (size_t i = 0; i < statuses_.size(); ++i)
            if (statuses_[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    int LastStatusIndex(const std::string& text) {
        std::lock_guard guard(lock_);
        for (size_t i = statuses_.size(); i-- > 0;)
            if (statuses_[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    double Position(int axis) {
        ctl_update_positions(ctx_);
        return ctx_->axes[axis].position;
    }

    std::shared_ptr<hwsim::pravo::NewStepCard> card_ = std::make_shared<hwsim::pravo::NewStepCard>();
    fs::path folder_;
    std::unique_ptr<NcrunMachine> machine_;
    ControlContext* ctx_ = nullptr;
    HeadlessRunHost host_;
    Document document_;
    ProgramText* text_ = nullptr;
    std::mutex lock_;
    std::vector<std::string> statuses_;
    std::function<void()> onPause;
    std::atomic<int> pauses_{0};
};

// X's and Z's positive limits are the card's switches.
const std::string kSwitches = "[PVConfig]\nInMap0=104 0 4 0 6\n";

TEST_F(PvRun, SetHomesZThenXInTheOrderAndCheckFindsBothAtZero) {
    Start(kSwitches + "[Homing]\nOrder=2 0 1 3\nRefptDelay=50\n");
    const RunOutcome outcome = Run("G90 G20\nG28 X0 Z0 C5\nG30 X0 Z0 C5\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    const int z = StatusIndex("Setting Z-Axis Reference Position");
    const int x = StatusIndex("Setting X-Axis Reference Position");
    ASSERT_GE(z, 0);
    EXPECT_GT(x, z);
    EXPECT_EQ(StatusIndex("Setting Y-Axis Reference Position"), -1);
    // The report lists each axis's deviation; the card finds its switch
    // again within a step (a load on the test machine can add one).
    // The last message of the check carries the whole report.
    const int report = LastStatusIndex("Checking X-Axis Reference Position\nErrors: Z=");
    ASSERT_GE(report, 0);
    double dz = 1, dx = 1;
    {
        std::lock_guard guard(lock_);
        const std::string& text = statuses_[static_cast<size_t>(report)];
        ASSERT_EQ(std::sscanf(text.c_str() + text.find("Z="), "Z=%lf X=%lf", &dz, &dx), 2) << text;
    }
    EXPECT_LE(std::fabs(dz), 0.001);
    EXPECT_LE(std::fabs(dx), 0.001);
    EXPECT_NEAR(Position(0), 0.0, 1e-3);
    EXPECT_NEAR(Position(2), 0.0, 1e-3);
    EXPECT_TRUE(ctx_->HasRunFlags(RUN_HOMED));
}

TEST_F(PvRun, OrderEntryOfMinusOneEndsTheSequence) {
    Start(kSwitches + "[Homing]\nOrder=2 -1 0 1\nRefptDelay=50\n");
    const RunOutcome outcome = Run("G90 G20\nG28 X0 Z0 C5\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_GE(StatusIndex("Setting Z-Axis Reference Position"), 0);
    EXPECT_EQ(StatusIndex("Setting X-Axis Reference Position"), -1);
}

TEST_F(PvRun, CycleStopHoldsTheCardAtOnceAndTheRunGoesOnAfterContinue) {
    // Cycle stop (33) on card input 7.
    Start("[PVConfig]\nInMap1=33 0 8\n");
    onPause = [this] { card_->set_input(7, false); };
    std::thread press([this] {
        platform::testing::eventually([this] { return ctx_ && ctx_->HasRunFlags(RUN_RUNNING) && Position(0) > 0.2; });
        card_->set_input(7, true);
    });
    const RunOutcome outcome = Run("G90 G20\nG1 X1 F30\nG1 X2\nM2\n");
    press.join();
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_EQ(pauses_.load(), 1);
    EXPECT_GE(StatusIndex("Feedhold at Line "), 0);
    EXPECT_NEAR(Position(0), 2.0, 1e-3);
}

}  // namespace
}  // namespace stepper::testing
