// Whole runs on the sample stepper mill in the test's process: the machine
// starts as ncrun starts it, its card is the stepper API's server over a
// simulated new card with X and Z switches, and the tests read the run's
// status texts and the card's positions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PravoAPI/server/pravo_object.h"
#include "control/backends/stepper/backend/pv_backend.h"
#include "control/backends/stepper/device/cpv.h"
#include "control/backends/stepper/device/pv_api.h"
#include "control/backends/stepper/tests/pv_fixture.h"
#include "control/backends/tests/machine_run_fixture.h"
#include "hwsim/pravocard/device_list.h"
#include "hwsim/pravocard/new_card.h"
#include "platform/testing/eventually.h"

namespace stepper::testing {
namespace {

namespace fs = std::filesystem;

// The run's status poll, wrapped so that a test can act on the card right
// after the run step has read the card's faults: in the gap before the step
// polls its current command.
struct StatusPollHook {
    static inline ControllerOps ops{};
    static inline const ControllerOps* original = nullptr;
    static inline std::function<void()> after;
    static int Poll(ControlContext* ctx) {
        const int result = original->ops_poll_status(ctx);
        if (after) after();
        return result;
    }
    static void Install(ControlContext* ctx) {
        original = ctx->ops;
        ops = *original;
        ops.ops_poll_status = &Poll;
        ctx->ops = &ops;
    }
    static void Remove(ControlContext* ctx) {
        after = nullptr;
        if (ctx && original) ctx->ops = original;
        original = nullptr;
    }
};

class PvRun : public backends::testing::MachineRun {
protected:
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
        StatusPollHook::Remove(ctx_);
        MachineRun::TearDown();
        set_pravo_factory(nullptr);
        hwsim::pravo::reset_cards();
        fs::remove_all(folder_);
    }

    void Start(const std::string& ini) {
        std::ofstream(folder_ / "Machine.ini") << ini;
        pv_register_backend();
        StartMachine(folder_, folder_);
    }

    std::shared_ptr<hwsim::pravo::NewStepCard> card_ = std::make_shared<hwsim::pravo::NewStepCard>();
    fs::path folder_;
};

// X's and Z's positive limits are the card's switches, and X homes toward
// them: this card's wiring in place of the sample's.
const std::string kSwitches = "[PVConfig]\nInMap0=104 0 4 0 6\nInMap1=\nInMap2=\n[Axis0]\nHomeNegDir=0\n";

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
    const std::string text = Statuses()[static_cast<size_t>(report)];
    ASSERT_EQ(std::sscanf(text.c_str() + text.find("Z="), "Z=%lf X=%lf", &dz, &dx), 2) << text;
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
    Start("[PVConfig]\nInMap0=\nInMap1=33 0 8\nInMap2=\n");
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

// E-stop on card input 8.
constexpr double kStepsPerInch = 2000;
const std::string kEstop = "InMap1=0 0 9\n";

// An E-stop while Z's search runs stops the run there, and Z keeps the zero
// it had (the machine stays homed with it). The E-stop is pressed in the gap
// between the run step's status poll and its poll of the home command, so
// the run thread sees the aborted search end before it reads the E-stop:
// the worst case for a search that must not count as finished.
TEST_F(PvRun, EstopDuringTheSearchLeavesTheAxisUnzeroed) {
    Start("[PVConfig]\nInMap0=104 0 4 0 6\n" + kEstop + "InMap2=\n[Axis0]\nHomeNegDir=0\n[Homing]\nOrder=2 0\n");
    std::atomic<int64_t> zStart{INT64_MIN};
    std::thread::id runThread;
    onStatus = [&](const std::string& text) {
        if (text.find("Setting Z-Axis") == std::string::npos) return;
        runThread = std::this_thread::get_id();
        zStart = card_->motor_position(2);
    };
    std::atomic<bool> pressed{false};
    StatusPollHook::Install(ctx_);
    StatusPollHook::after = [&] {
        const int64_t from = zStart.load();
        if (from == INT64_MIN || std::this_thread::get_id() != runThread || pressed) return;
        if (std::llabs(card_->motor_position(2) - from) < 40) return;
        pressed = true;
        card_->set_input(8, true);
        CPV* device = pv_device(ctx_);
        platform::testing::eventually([&] { return (device->FaultFlags() & PV_FAULT_ESTOP) != 0; });
    };
    const RunOutcome outcome = Run("G90 G20\nG0 Z-1\nG28 X0 Z-1\nM2\n");
    StatusPollHook::Remove(ctx_);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(outcome.stopCode, STOP_ESTOP) << outcome.text;
    EXPECT_EQ(StatusIndex("Setting X-Axis Reference Position"), -1);
    // Z stopped on its way up from -1 in, short of the switch, and reads
    // where its motor stands (within the few steps an E-stop cuts short).
    EXPECT_LT(Position(2), -0.5);
    EXPECT_NEAR(Position(2), static_cast<double>(card_->motor_position(2)) / kStepsPerInch, 0.01);
    EXPECT_TRUE(ctx_->HasRunFlags(RUN_HOMED));
}

// Where a call containing `text` was first made; -1: never.
int first_call(const std::vector<std::string>& calls, const std::string& text) {
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
}

// The return's intermediate point is passed like any rapid of the program,
// under the operator's override (50 %); only then are the overrides switched
// off (the card's override written as 100) for the search, and on again after.
TEST_F(PvRun, TheIntermediateRapidRunsBeforeTheOverridesAreSwitchedOff) {
    auto card = std::make_shared<RecordingPravo>();
    set_pravo_factory([card] { return card; });
    Start(kSwitches);
    pv_device(ctx_)->SetFeedOverride(0.5);
    card->clear();
    const RunOutcome outcome = Run("G90 G20\nG0 Z-1\nG28 Z-0.5 C4\nM2\n");
    ASSERT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    const auto calls = card->calls();
    const int intermediate = first_call(calls, "at 0 0 -0.5");
    const int off = first_call(calls, "FeedrateOverride 100");
    const int home = first_call(calls, "bufferHomeAxis");
    const int on = first_call(calls, "FeedrateOverride 50");
    ASSERT_GE(intermediate, 0);
    EXPECT_LT(intermediate, off);
    EXPECT_LT(off, home);
    EXPECT_LT(home, on);
}

}  // namespace
}  // namespace stepper::testing
