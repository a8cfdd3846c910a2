#pragma once
// The server's tolerances for tests of its core: t = 0.00001, T = 10 t.

#include <gtest/gtest.h>

#include "control/kernel/core/geometry.h"

namespace turnkit::testing {

class ServerTolerance : public ::testing::Test {
protected:
    void SetUp() override {
        geo_set_tolerance(0.00001);
        geo_scale_tolerance(10.0);
    }
};

}  // namespace turnkit::testing
