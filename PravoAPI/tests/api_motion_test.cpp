#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "PravoAPI/server/pravo_object.h"
#include "PravoAPI/tests/sim_card_fixture.h"

namespace pravo {
namespace {

using platform::com::S_OK;

// The stepper API end to end: CPravo on the simulated old card, the engine
// thread in run mode on the real clock. Axis 0: 100 steps per unit.
class ApiMotionTest : public SimCardTest {
 protected:
  static constexpr double kSpu = 100;

  void SetUp() override {
    scoped_.reset();
    SimCardTest::SetUp();
    device_.reset();  // the object opens its own
    ASSERT_EQ(pravo_->Connect(0), S_OK);
    ASSERT_EQ(pravo_->put_DriverMode(3), S_OK);
    ASSERT_EQ(pravo_->put_AxisEnabled(0, VARIANT_TRUE), S_OK);
    ASSERT_EQ(pravo_->configureAxis(0, kSpu, 500, 5, 0, 0, 100, VARIANT_FALSE, 0, 0), S_OK);
  }
  void TearDown() override {
    pravo_->put_DriverMode(0);
    pravo_.reset();
    SimCardTest::TearDown();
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

  std::shared_ptr<CPravo> pravo_ = std::make_shared<CPravo>();
};

TEST_F(ApiMotionTest, BufferedMoveArrivesAndCompletesItsId) {
  const double target[8] = {10};
  ASSERT_EQ(pravo_->bufferLinearX(41, 0x01, 50, 0, target), S_OK);
  ASSERT_TRUE(within(5000, [&] { return lastCompleted() == 41; }));
  EXPECT_DOUBLE_EQ(position(), 10.0);
  EXPECT_EQ(card_->motor_position(0), 1000);
}

TEST_F(ApiMotionTest, StopDeceleratesThenPurgesTheQueue) {
  const double far[8] = {600};
  const double back[8] = {0};
  ASSERT_EQ(pravo_->bufferLinearX(1, 0x01, 50, 0, far), S_OK);
  ASSERT_EQ(pravo_->bufferLinearX(2, 0x01, 50, 0, back), S_OK);
  ASSERT_TRUE(within(5000, [&] { return card_->motor_position(0) > 500; }));
  ASSERT_EQ(pravo_->stopMotion(STOP_STOP), S_OK);
  ASSERT_TRUE(within(5000, [&] { return idle() && lastCompleted() == 2; }));
  const std::int64_t stoppedAt = card_->motor_position(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(card_->motor_position(0), stoppedAt);  // the motor stands
  EXPECT_GT(stoppedAt, 500);
  EXPECT_LT(stoppedAt, 60000);
  EXPECT_DOUBLE_EQ(position(), static_cast<double>(stoppedAt) / kSpu);
}

TEST_F(ApiMotionTest, HomingEndsOnTheSwitchAndRetracts) {
  card_->add_switch({0, 500, true, 0x04});  // input 1 at 5 units and beyond
  ASSERT_EQ(pravo_->setAxisInputs(0, 1, 0, 0), S_OK);
  ASSERT_EQ(pravo_->configureAxisHoming(0, 20, 2, 5, 1, VARIANT_FALSE), S_OK);
  ASSERT_EQ(pravo_->bufferHomeAxis(7, 0), S_OK);
  ASSERT_TRUE(within(10000, [&] { return lastCompleted() == 7; }));
  // The slow approach stops a few steps past the switch; the retract takes 1 unit off.
  const std::int64_t at = card_->motor_position(0);
  EXPECT_GE(at, 400);
  EXPECT_LE(at, 420);
  EXPECT_DOUBLE_EQ(position(), static_cast<double>(at) / kSpu);
}

}  // namespace
}  // namespace pravo
