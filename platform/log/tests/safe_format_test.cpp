#include "platform/log/safe_format.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(SafeFormat, ConversionsTakeArgumentsAsText) {
    EXPECT_EQ(format_message("Cannot open file: %s", {"/x/y"}), "Cannot open file: /x/y");
    EXPECT_EQ(format_message("%d%% of %s", {"50", "run"}), "50% of run");
    // Flags, width, precision and length modifiers belong to the conversion.
    EXPECT_EQ(format_message("%-8.3lf mm", {"1.5"}), "1.5 mm");
    // A translation with more conversions than arguments, or with %n, can
    // never read or write beyond the arguments.
    EXPECT_EQ(format_message("%s %s %n %x", {"a"}), "a  %n ");
    EXPECT_EQ(format_message("100%", {}), "100%");
}

}  // namespace
}  // namespace platform
