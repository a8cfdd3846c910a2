#pragma once
// A broker initialised on the simulation bridge, reset and opened, for tests
// of the object model; a fresh controller for every case.

#include <gtest/gtest.h>

#include "Lib/Nolvex/host/lifecycle.h"
#include "Lib/Nolvex/tests/loopback_controls.h"

namespace nolvex::testing {

class OpenedBrokerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Initialize("Pontiro_Emluator.dll"), 0);
        ASSERT_EQ(Reset(0, 1), 0);
        ASSERT_EQ(Open(nullptr), 0);
    }
    void TearDown() override {
        Close();
        Finalize();
    }

    LoopbackControls loopback;
};

}  // namespace nolvex::testing
