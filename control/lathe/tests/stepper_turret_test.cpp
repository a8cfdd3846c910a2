// The turret as the stepper card's extra axis: its set-up on the simulated
// new card, the card moves of a change, and the homing asked for before a
// run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/lathe/lathe_turret.h"
#include "hwsim/pravocard/device_list.h"
#include "hwsim/pravocard/new_card.h"
#include "PravoAPI/server/pravo_object.h"

namespace lathe {
namespace {

// The stepper back-end's device as the turret sees it: the card's API.
class CardLink : public StepperChangerLink {
public:
    // The signal and platter members are inert: these tests look only at the card's API and the
    // axis flags.
    void SetOutput(int, bool) override {}
    bool IsOutputOn(int) const override { return false; }
    bool IsInputOn(int) const override { return false; }
    // Clearing withApi imitates a back-end that is present but offers no API, while the object
    // itself lives on for TearDown to disconnect.
    IPravo* Api() const override { return withApi ? api.get() : nullptr; }
    CommandHandler PlatterCallback() const override { return nullptr; }
    uint32_t NextCommandNumber() override { return 1; }
    int32_t TurretAxisFlags() const override { return flags; }

    std::shared_ptr<pravo::CPravo> api = std::make_shared<pravo::CPravo>();
    int32_t flags = 0;
    bool withApi = true;
};

// The turret on a lathe context of the stepper back-end.
class LatheTurret : public CATCPVTurret {
public:
    void Use(ControlContext* ctx) {
        ctx_ = ctx;
        active = true;
    }
};

struct MoveCase {
    int stationZeroTool;  // the run-time table's tool in station 0
    int mode, from, to;
    bool seek;
    double distance, feed;
};

class StepperTurretMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(StepperTurretMove, StationZeroChoosesBetweenRelativeMovesAndTheHomeSeek) {
    const MoveCase& c = GetParam();
    CATCPVTurret turret;
    turret.stationCount = 8;
    // A nonzero tool in station 0 selects relative travel, and 0 selects the seek.
    turret.SetRunStationTool(0, c.stationZeroTool);
    const TurretMoveRequest move = stepper_turret_move(turret, c.mode, c.from, c.to);
    EXPECT_EQ(move.seek, c.seek);
    EXPECT_DOUBLE_EQ(move.distance, c.distance);
    EXPECT_DOUBLE_EQ(move.feed, c.feed);
}

// From 6 to 0 of 8 is (0 - 6 + 8) mod 8 = 2 stations, so 2 * 0.125 + 0.025 = 0.275. The relative
// back-up is -1/12, while the seeking one depends on the station count: -0.25 / 8. The last
// back-up is -0.001 in both kinds.
INSTANTIATE_TEST_SUITE_P(Moves, StepperTurretMove,
                         ::testing::Values(MoveCase{1, 0, 6, 0, false, 2 * 0.125 + 0.025, 20},
                                           MoveCase{1, 1, 6, 0, false, -1.0 / 12, 5},
                                           MoveCase{1, 2, 6, 0, false, -0.001, 1}, MoveCase{0, 0, 6, 2, true, 0, 20},
                                           MoveCase{0, 1, 6, 2, true, -0.25 / 8, 5},
                                           MoveCase{0, 2, 6, 2, true, -0.001, 1}));

class TurretOnCard : public ::testing::Test {
protected:
    // The simulated card must be in the list before Connect(0) can find it, and the link is
    // published only once connected.
    void SetUp() override {
        hwsim::pravo::set_cards({card_});
        ASSERT_EQ(link_.api->Connect(0), platform::com::S_OK);
        set_stepper_changer_link(&link_);
        ctx_.kind = KIND_STEPPER;
        ctx_.axisCount = 2;
        // This is the context's flag and not the turret's own homed state, which the first test
        // still expects to be false after Initialize.
        ctl_set_run_flags(&ctx_, RUN_HOMED, 1);
        ctx_.toolChanger = &turret_;
        turret_.Use(&ctx_);
        kernel_services().messageBox = [this](const std::string& text, bool) { said_.push_back(text); };
        // Replaces the real run: it keeps the lines for the test and marks the turret homed, as a
        // finished change to tool 0 does.
        kernel_services().runLines = [this](ControlContext*, const std::vector<std::string>& lines) {
            ran_ = lines;
            turret_.SetHomed(true);  // the homing change ends homed
            return 1;
        };
    }
    // The context, the global link and the service callbacks all point into this fixture, so they
    // are detached before its members are destroyed.
    void TearDown() override {
        set_turret_home_prompt(nullptr);
        ctx_.toolChanger = nullptr;
        set_stepper_changer_link(nullptr);
        link_.api->Disconnect();
        hwsim::pravo::reset_cards();
        reset_kernel_services();
    }
    // The call's result is ignored; a failed read leaves on at 0 and counts as not enabled.
    bool AxisEnabled(uint32_t axis) {
        pravo::VARIANT_BOOL on = 0;
        link_.api->get_AxisEnabled(axis, &on);
        return on != 0;
    }
    bool AtcEnabled() {
        pravo::VARIANT_BOOL on = 0;
        link_.api->get_ATCEnabled(&on);
        return on != 0;
    }

    std::shared_ptr<hwsim::pravo::NewStepCard> card_ = std::make_shared<hwsim::pravo::NewStepCard>();
    CardLink link_;
    LatheTurret turret_;
    ControlContext ctx_;
    std::vector<std::string> said_;
    std::vector<std::string> ran_;
};

// With two axes in the context, Z and X are 0 and 1, which makes the turret axis 2.
TEST_F(TurretOnCard, InitializeGivesTheAxisAfterZAndXToTheTurretAndLeavesItUnhomed) {
    link_.flags = 2;  // with an encoder
    ASSERT_EQ(turret_.Initialize(), 1);
    EXPECT_TRUE(AtcEnabled());
    EXPECT_TRUE(AxisEnabled(2));
    EXPECT_FALSE(turret_.IsHomed()) << "the card's turret must find its home first";
}

TEST_F(TurretOnCard, WithoutTheApiTheTurretIsNotEnabled) {
    link_.withApi = false;
    EXPECT_EQ(turret_.Initialize(), 0);
    EXPECT_EQ(said_, (std::vector<std::string>{"ATC Not Enabled"}));
}

// A cancelled prompt must leave no trace of a run: CheckReadyToRun answers 0 and runLines was
// never called.
TEST_F(TurretOnCard, AnUnhomedTurretAsksAndCancelRefusesTheRun) {
    ASSERT_EQ(turret_.Initialize(), 1);
    set_turret_home_prompt([](int) { return TurretHomeChoice::Cancel; });
    EXPECT_EQ(turret_.CheckReadyToRun(), 0);
    ASSERT_EQ(said_.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(said_[0].rfind("The Turret must be homed", 0), 0u) << said_[0];
    EXPECT_TRUE(ran_.empty());
}

TEST_F(TurretOnCard, HomingThenStationGoesBackToTheToolOfTheCurrentStation) {
    ASSERT_EQ(turret_.Initialize(), 1);
    turret_.stationCount = 8;
    // Station 5 counted from 0 is offered to the operator as 6. It also holds tool 6, which is the
    // number the last line must ask for.
    turret_.SetStationTool(5, 6);
    turret_.SetCurrentStation(5);
    turret_.configVerified = 1;
    // Static so that the lambda can reach it without a capture.
    static int offered = 0;
    set_turret_home_prompt([](int station) {
        offered = station;
        return TurretHomeChoice::HomeThenStation;
    });
    EXPECT_EQ(turret_.CheckReadyToRun(), 1);
    EXPECT_EQ(offered, 6) << "the station is offered 1-based";
    // The first line is the message, whose wording is not checked here; the homing and the return
    // follow it.
    ASSERT_EQ(ran_.size(), 3u);
    EXPECT_EQ(ran_[1], "M6T0");
    EXPECT_EQ(ran_[2], "M6T6");
}

}  // namespace
}  // namespace lathe
