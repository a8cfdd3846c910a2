/*
 * Runs valid serial numbers and near misses through the validity check.
 */
#include <gtest/gtest.h>

#include "Kitwright/core/serial_number.h"

namespace kitwright {
namespace {

TEST(SerialNumber, OnlyTheTwoFormsAreValid) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"123-11AA-1234", true},   {"1234-11AA-1234", true}, {"  123-11aA-1234 ", true},
        {"123-11A1-1234", false},  {"12-311AA-1234", false}, {"1234-11AA-123", false},
        {"123-11AA-12345", false}, {"123_11AA-1234", false}, {"", false},
    };
    // For example, "12-311AA-1234" has a valid length of 13, but its dash stands at index 2, where
    // the shape wants a digit.
    for (const auto& c : cases) EXPECT_EQ(is_serial_number_valid(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace kitwright
