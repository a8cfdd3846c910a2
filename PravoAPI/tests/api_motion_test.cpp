#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "PravoAPI/server/pravo_object.h"
#include "hwsim/pravocard/device_list.h"
#include "hwsim/pravocard/new_card.h"
#include "hwsim/pravocard/old_card.h"

namespace pravo {
namespace {

using platform::com::S_OK;

// How each simulated card places axis 0's home switch: the input the engine
// reads for it.
std::int32_t placeHomeSwitch(hwsim::pravo::OldStepCard& card, std::int64_t at) {
    card.add_switch({0, at, true, 0x04});
    return 1;
}
std::int32_t placeHomeSwitch(hwsim::pravo::NewStepCard& card, std::int64_t at) {
    card.add_switch({0, at, true, 3});
    return 3;
}

// The stepper API end to end: CPravo on each simulated card, the engine
// thread in run mode on the real clock. Axis 0: 100 steps per unit.
template <class Card>
class ApiMotionTest : public ::testing::Test {
protected:
    static constexpr double kSpu = 100;

    void SetUp() override {
        hwsim::pravo::set_cards({card_});
        ASSERT_EQ(pravo_->Connect(0), S_OK);
        ASSERT_EQ(pravo_->put_DriverMode(3), S_OK);
        ASSERT_EQ(pravo_->put_AxisEnabled(0, VARIANT_TRUE), S_OK);
        ASSERT_EQ(pravo_->configureAxis(0, kSpu, 500, 5, 0, 0, 100, VARIANT_FALSE, 0, 0), S_OK);
    }
    void TearDown() override {
        pravo_->put_DriverMode(0);
        pravo_.reset();
        hwsim::pravo::reset_cards();
    }
    std::uint32_t lastCompleted() {
        std::uint32_t id = 0;
        pravo_->get_LastCompletedID(&id);
        return id;
    }
    bool idle() {
        VARIANT_BOOL idle = VARIANT_FALSE;
        pravo_->get_Idle(&idle);
        return idle == VARIANT_TRUE;
    }
    template <class Condition>
    bool within(int ms, Condition condition) {
        for (int waited = 0; waited < ms; waited += 5) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }
    double position() {
        double x = 0;
        pravo_->getAxisPosition(0, &x);
        return x;
    }

    std::shared_ptr<Card> card_ = std::make_shared<Card>();
    std::shared_ptr<CPravo> pravo_ = std::make_shared<CPravo>();
};

using Cards = ::testing::Types<hwsim::pravo::OldStepCard, hwsim::pravo::NewStepCard>;
TYPED_TEST_SUITE(ApiMotionTest, Cards);

TYPED_TEST(ApiMotionTest, BufferedMoveArrivesAndCompletesItsId) {
    const double target[8] = {10};
    ASSERT_EQ(this->pravo_->bufferLinearX(41, 0x01, 50, 0, target), S_OK);
    ASSERT_TRUE(this->within(5000, [&] { return this->lastCompleted() == 41; }));
    EXPECT_DOUBLE_EQ(this->position(), 10.0);
    EXPECT_EQ(this->card_->motor_position(0), 1000);
}

TYPED_TEST(ApiMotionTest, StopDeceleratesThenPurgesTheQueue) {
    const double far[8] = {600};
    const double back[8] = {0};
    ASSERT_EQ(this->pravo_->bufferLinearX(1, 0x01, 50, 0, far), S_OK);
    ASSERT_EQ(this->pravo_->bufferLinearX(2, 0x01, 50, 0, back), S_OK);
    ASSERT_TRUE(this->within(5000, [&] { return this->card_->motor_position(0) > 500; }));
    ASSERT_EQ(this->pravo_->stopMotion(STOP_STOP), S_OK);
    ASSERT_TRUE(this->within(5000, [&] { return this->idle() && this->lastCompleted() == 2; }));
    const std::int64_t stoppedAt = this->card_->motor_position(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(this->card_->motor_position(0), stoppedAt);  // the motor stands
    EXPECT_GT(stoppedAt, 500);
    EXPECT_LT(stoppedAt, 60000);
    EXPECT_DOUBLE_EQ(this->position(), static_cast<double>(stoppedAt) / TestFixture::kSpu);
}

TYPED_TEST(ApiMotionTest, HomingEndsOnTheSwitchAndRetracts) {
    const std::int32_t input = placeHomeSwitch(*this->card_, 500);  // at 5 units and beyond
    ASSERT_EQ(this->pravo_->setAxisInputs(0, input, 0, 0), S_OK);
    ASSERT_EQ(this->pravo_->configureAxisHoming(0, 20, 2, 5, 1, VARIANT_FALSE), S_OK);
    ASSERT_EQ(this->pravo_->bufferHomeAxis(7, 0), S_OK);
    ASSERT_TRUE(this->within(10000, [&] { return this->lastCompleted() == 7; }));
    // The slow approach stops a few steps past the switch; the retract takes 1 unit off.
    const std::int64_t at = this->card_->motor_position(0);
    EXPECT_GE(at, 400);
    EXPECT_LE(at, 420);
    EXPECT_DOUBLE_EQ(this->position(), static_cast<double>(at) / TestFixture::kSpu);
}

TYPED_TEST(ApiMotionTest, HomingFromBeyondTheSwitchBacksOffToItsEdge) {
    const std::int32_t input = placeHomeSwitch(*this->card_, 500);
    ASSERT_EQ(this->pravo_->setAxisInputs(0, input, 0, 0), S_OK);
    ASSERT_EQ(this->pravo_->configureAxisHoming(0, 20, 2, 5, 1, VARIANT_FALSE), S_OK);
    // From beyond the switch: the approach ends at once and the back-off finds the switch's edge.
    const double beyond[8] = {10};
    ASSERT_EQ(this->pravo_->bufferLinearX(8, 0x01, 50, 0, beyond), S_OK);
    ASSERT_EQ(this->pravo_->bufferHomeAxis(9, 0), S_OK);
    ASSERT_TRUE(this->within(10000, [&] { return this->lastCompleted() == 9; }));
    const std::int64_t again = this->card_->motor_position(0);
    EXPECT_GE(again, 400);
    EXPECT_LE(again, 420);
    EXPECT_DOUBLE_EQ(this->position(), static_cast<double>(again) / TestFixture::kSpu);
}

TYPED_TEST(ApiMotionTest, ABaseFeedBelowOneUnitIsKeptAndTheMoveEnds) {
    // 0.2 units a second: cut to a whole number it was 0, and the move never
    // started or stopped short in its final deceleration.
    ASSERT_EQ(this->pravo_->configureAxis(0, TestFixture::kSpu, 500, 0.2, 0, 0, 100, VARIANT_FALSE, 0, 0), S_OK);
    const double target[8] = {0.5};
    ASSERT_EQ(this->pravo_->bufferLinearX(5, 0x01, 50, 0, target), S_OK);
    ASSERT_TRUE(this->within(15000, [&] { return this->lastCompleted() == 5; }));
    EXPECT_DOUBLE_EQ(this->position(), 0.5);
}

}  // namespace
}  // namespace pravo
