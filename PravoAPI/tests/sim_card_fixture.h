#pragma once
// A fresh simulated card as the only card of the device list, on a
// self-advancing manual clock (or the real one, for the engine thread),
// opened as a stepper device with the card's engine.

#include <gtest/gtest.h>

#include <memory>

#include "PravoAPI/device/step_device.h"
#include "PravoAPI/oldcard/old_pci_stepper.h"
#include "hwsim/pravocard/device_list.h"
#include "hwsim/pravocard/old_card.h"
#include "platform/time/clock.h"

namespace pravo {

template <class Card, class Engine>
class CardTest : public ::testing::Test {
protected:
    void SetUp() override {
        hwsim::pravo::set_cards({card_});
        device_ = CStepDevice::create();
        ASSERT_EQ(device_->Open(0), kOk);
        engine_ = dynamic_cast<Engine*>(device_->getEngine());
        ASSERT_NE(engine_, nullptr);
        card_->clear_write_log();
    }
    void TearDown() override {
        device_.reset();
        scoped_.reset();
        hwsim::pravo::reset_cards();
    }

    platform::ManualClock clock_{1000, true};
    std::unique_ptr<platform::ScopedClock> scoped_ = std::make_unique<platform::ScopedClock>(clock_);
    std::shared_ptr<Card> card_ = std::make_shared<Card>();
    std::unique_ptr<CStepDevice> device_;
    Engine* engine_ = nullptr;
};

using SimCardTest = CardTest<hwsim::pravo::OldStepCard, COldPCIStepper>;

}  // namespace pravo
