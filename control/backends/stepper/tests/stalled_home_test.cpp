// A home search on the card a sample machine is fitted with, when the
// stepper API's engine is held off during the slow approach, as a loaded
// machine holds off its thread (in a run at --speed 50, for fifty times as
// long in the machine's time). The engine is stepped beat by beat on a
// manual clock, so the stall is exactly as long as the test says.
#include <gtest/gtest.h>

#include <memory>

#include "PravoAPI/device/step_device.h"
#include "PravoAPI/engine/stepper.h"
#include "hwsim/pravocard/device_list.h"
#include "hwsim/pravocard/old_card.h"
#include "hwsim/pravocard/sim_machine.h"
#include "platform/time/clock.h"

namespace stepper::testing {
namespace {

// The sample mill's X in motor steps: 2000 per inch, its home switch (card
// input 1) active from 500 steps on, homed toward it at 25, 0.5 and 20
// in/min with a retract of 0.035 in (70 steps).
constexpr std::int64_t kSwitchAt = 500;
constexpr std::int64_t kRetract = 70;
constexpr std::uint32_t kBeatMs = 25;
constexpr std::uint64_t kStallMs = 10000;  // at 0.5 in/min: 167 steps of travel

pravo::CPVFloat per_second(double inch_per_minute) { return pravo::CPVFloat::fromDouble(inch_per_minute / 60); }

class StalledHome : public ::testing::TestWithParam<bool> {
protected:
    // Only this thread moves the time: a sleeping thread elsewhere must not
    // hand the engine stalls of its own.
    void SetUp() override { clock_.drive_from_this_thread(); }
    void TearDown() override {
        device_.reset();
        hwsim::pravo::reset_cards();
    }

    // The card of the device list: fitted to the machine as the control
    // fits it, or placed by hand with the same switch.
    void PlaceCard(bool fitted) {
        hwsim::pravo::reset_cards();
        if (fitted) {
            hwsim::pravo::SimMachine machine;
            machine.motors.push_back({.motor = 0,
                                      .stroke = 20000,
                                      .standoff = kSwitchAt,
                                      .overtravel = 170,
                                      .homeTowardSmaller = false,
                                      .homeEndInput = 1});
            ASSERT_TRUE(hwsim::pravo::fit_simulated_machine(machine));
            card_ = std::dynamic_pointer_cast<hwsim::pravo::OldStepCard>(hwsim::pravo::card(0));
        } else {
            card_ = std::make_shared<hwsim::pravo::OldStepCard>();
            card_->add_switch({0, kSwitchAt, true, 0x04});  // card input 1
            hwsim::pravo::set_cards({card_});
        }
        ASSERT_NE(card_, nullptr);
    }

    // Homes X, holding the engine off once the slow approach runs; answers
    // where the search left the motor.
    std::int64_t HomeWithAStall() {
        device_ = pravo::CStepDevice::create();
        EXPECT_EQ(device_->Open(0), pravo::kOk);
        pravo::CStepper* engine = device_->getEngine();
        engine->_doConfigureForMode(3);
        engine->enableAxis(0, true);
        engine->configureAxis(0, 2000, 20, per_second(6), 0, 20000, per_second(80), false, 0, 0);
        engine->setAxisInputs(0, 1, 0, 0);
        engine->configureAxisHoming(0, per_second(25), per_second(0.5), per_second(20),
                                    pravo::CPVFloat::fromDouble(0.035), false);
        EXPECT_TRUE(engine->doBufferHomeAxis(1, 0));
        // The slow approach is the third run of the search: out, back, in.
        int turns = 0;
        std::int64_t last = card_->motor_position(0);
        int direction = 0;
        bool stalled = false;
        for (int beat = 0; beat < 20000 && engine->lastCompleted() != 1; ++beat) {
            clock_.advance(kBeatMs);
            engine->Process();
            const std::int64_t at = card_->motor_position(0);
            const int now = at > last ? 1 : (at < last ? -1 : direction);
            if (now != direction) ++turns;
            direction = now;
            last = at;
            if (turns == 3 && !stalled) {
                clock_.advance(kStallMs);
                stalled = true;
            }
        }
        EXPECT_TRUE(stalled);
        EXPECT_EQ(engine->lastCompleted(), 1u);
        return card_->motor_position(0);
    }

    platform::ManualClock clock_{1000, true};
    platform::ScopedClock scoped_{clock_};
    std::shared_ptr<hwsim::pravo::OldStepCard> card_;
    std::unique_ptr<pravo::CStepDevice> device_;
};

// The fitted card stands with its engine: the search ends within a few
// steps of the switch's edge less the retract, where the axis is then
// zeroed. A card that catches up the whole stall runs its slow approach
// blind past the edge, and the axis would be zeroed inside the switch.
TEST_P(StalledHome, TheFittedCardEndsItsSearchAtTheSwitchDespiteTheStall) {
    const bool fitted = GetParam();
    PlaceCard(fitted);
    const std::int64_t overshoot = HomeWithAStall() - (kSwitchAt - kRetract);
    if (fitted) {
        EXPECT_GE(overshoot, 0);
        EXPECT_LE(overshoot, 8);
    } else {
        EXPECT_GT(overshoot, 100) << "the stall did not reach the slow approach";
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, StalledHome, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Fitted" : "PlacedByHand");
                         });

}  // namespace
}  // namespace stepper::testing
