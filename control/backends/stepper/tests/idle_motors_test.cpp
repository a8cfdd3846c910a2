// A home search of one axis on the old card a sample machine is fitted
// with, the engine set up for three axes as the control sets it up: the
// motors of the other axes stand. The engine runs beat by beat on a manual
// clock at its slowest beat, the pace of a slow engine in a loaded run.
#include <gtest/gtest.h>

#include <memory>

#include "PravoAPI/device/step_device.h"
#include "PravoAPI/engine/stepper.h"
#include "hwsim/pravocard/device_list.h"
#include "hwsim/pravocard/old_card.h"
#include "hwsim/pravocard/sim_machine.h"
#include "platform/time/clock.h"

namespace stepper::testing::idle_motors {
namespace {

constexpr std::uint32_t kBeatMs = 200;
constexpr int kMotors = 3;

pravo::CPVFloat per_second(double inch_per_minute) { return pravo::CPVFloat::fromDouble(inch_per_minute / 60); }

class IdleMotors : public ::testing::Test {
protected:
    void SetUp() override { clock_.drive_from_this_thread(); }
    void TearDown() override {
        device_.reset();
        hwsim::pravo::reset_cards();
    }

    // Every motor 2000 steps per inch with its home switch 500 steps above
    // power-up on its own card input (1 to 3), as the sample mills have them.
    void FitCard() {
        hwsim::pravo::reset_cards();
        hwsim::pravo::SimMachine machine;
        for (int m = 0; m < kMotors; ++m)
            machine.motors.push_back({.motor = m,
                                      .stroke = 20000,
                                      .standoff = 500,
                                      .overtravel = 170,
                                      .homeTowardSmaller = false,
                                      .homeEndInput = m + 1});
        ASSERT_TRUE(hwsim::pravo::fit_simulated_machine(machine));
        card_ = std::dynamic_pointer_cast<hwsim::pravo::OldStepCard>(hwsim::pravo::card(0));
        ASSERT_NE(card_, nullptr);
    }

    pravo::CStepper* OpenEngine() {
        device_ = pravo::CStepDevice::create();
        EXPECT_EQ(device_->Open(0), pravo::kOk);
        pravo::CStepper* engine = device_->getEngine();
        engine->_doConfigureForMode(3);
        for (std::uint32_t a = 0; a < kMotors; ++a) {
            engine->enableAxis(a, true);
            engine->configureAxis(a, 2000, 20, per_second(6), 0, 20000, per_second(80), false, 0, 0);
            engine->setAxisInputs(a, static_cast<std::int32_t>(a) + 1, 0, 0);
            engine->configureAxisHoming(a, per_second(25), per_second(0.5), per_second(20),
                                        pravo::CPVFloat::fromDouble(0.035), false);
        }
        return engine;
    }

    platform::ManualClock clock_{1000, true};
    platform::ScopedClock scoped_{clock_};
    std::shared_ptr<hwsim::pravo::OldStepCard> card_;
    std::unique_ptr<pravo::CStepDevice> device_;
};

// Homing X alone takes over a minute of the machine's time (its slow
// approach at 0.5 in/min): Y and Z, whose counters the engine has set up
// and only reads, must not take a step meanwhile. A stray step count on
// them reaches their switches and stops the next move on a limit.
TEST_F(IdleMotors, HomingXAloneLeavesTheOtherMotorsWhereTheyStand) {
    FitCard();
    pravo::CStepper* engine = OpenEngine();
    ASSERT_TRUE(engine->doBufferHomeAxis(1, 0));
    int beats = 0;
    for (; beats < 5000 && engine->lastCompleted() != 1; ++beats) {
        clock_.advance(kBeatMs);
        engine->Process();
    }
    ASSERT_EQ(engine->lastCompleted(), 1u) << "X did not home in " << beats << " beats";
    EXPECT_NEAR(static_cast<double>(card_->motor_position(0)), 500 - 70, 8) << "X homed off its switch";
    EXPECT_EQ(card_->motor_position(1), 0) << "Y stepped while X homed";
    EXPECT_EQ(card_->motor_position(2), 0) << "Z stepped while X homed";
}

}  // namespace
}  // namespace stepper::testing::idle_motors
