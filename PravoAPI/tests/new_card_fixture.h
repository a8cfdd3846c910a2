#pragma once
// A fresh simulated new card as the only card of the device list, on a
// self-advancing manual clock, opened as a stepper device.

#include <gtest/gtest.h>

#include <memory>

#include "PravoAPI/device/step_device.h"
#include "PravoAPI/newcard/new_pci_stepper.h"
#include "hwsim/pravocard/device_list.h"
#include "hwsim/pravocard/new_card.h"
#include "platform/time/clock.h"

namespace pravo {

class NewCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hwsim::pravo::set_cards({card_});
    device_ = CStepDevice::create();
    ASSERT_EQ(device_->Open(0), kOk);
    engine_ = dynamic_cast<CNewPCIStepper*>(device_->getEngine());
    ASSERT_NE(engine_, nullptr);
  }
  void TearDown() override {
    device_.reset();
    scoped_.reset();
    hwsim::pravo::reset_cards();
  }

  platform::ManualClock clock_{1000, true};
  std::unique_ptr<platform::ScopedClock> scoped_ = std::make_unique<platform::ScopedClock>(clock_);
  std::shared_ptr<hwsim::pravo::NewStepCard> card_ = std::make_shared<hwsim::pravo::NewStepCard>();
  std::unique_ptr<CStepDevice> device_;
  CNewPCIStepper* engine_ = nullptr;
};

}  // namespace pravo
