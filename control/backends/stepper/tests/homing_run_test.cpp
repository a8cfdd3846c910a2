// Whole runs on the sample stepper mill in the test's process: the machine
// starts as ncrun starts it, its card is the stepper API's server over a
// simulated new card with X and Z switches, and the tests read the run's
// status texts and the card's positions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "PravoAPI/server/pravo_object.h"
#include "control/backends/stepper/backend/pv_backend.h"
#include "control/backends/stepper/device/pv_api.h"
#include "control/backends/tests/machine_run_fixture.h"
#include "hwsim/pravocard/device_list.h"
#include "hwsim/pravocard/new_card.h"
#include "platform/testing/eventually.h"

namespace stepper::testing {
namespace {

namespace fs = std::filesystem;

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

}  // namespace
}  // namespace stepper::testing
