/*
 * Pins the exact level names, including the values just outside the named range, and the mapping
 * from level to mask bit.
 */
#include "platform/log/log_level.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(LogLevel, NamesHaveTheirFixedWidth) {
    const struct {
        int level;
        std::string_view name;
    } cases[] = {
        {16, "Verbose   "}, {17, "Warning   "}, {18, "Error     "}, {19, "DebugErr  "},
        {20, "DebugWarn "}, {21, "Debug     "}, {22, "Sieg API  "}, {15, "Unknown "},
        {23, "Unknown "},   {0, "Unknown "},    {-1, "Unknown "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(log_level_name(static_cast<LogLevel>(c.level)), c.name) << c.level;
    }
}

TEST(LogLevel, BitNumberWrapsModulo32) {
    static_assert(log_level_bit(LOG_VERBOSE) == 0x10000u);
    // 18 + 32 = 50, and 50 & 31 = 18.
    static_assert(log_level_bit(static_cast<LogLevel>(18 + 32)) == log_level_bit(LOG_ERROR));
    // -14 converted to unsigned keeps 18 in its low five bits.
    static_assert(log_level_bit(static_cast<LogLevel>(18 - 32)) == log_level_bit(LOG_ERROR));
    static_assert(log_level_bit(static_cast<LogLevel>(31)) == 0x80000000u);
    // 0xC0000 has bits 18 and 19 set, but not bit 21.
    static_assert(mask_has_level(0xC0000u, LOG_DEBUG_ERR) && !mask_has_level(0xC0000u, LOG_DEBUG));
    // The checks above are done while compiling; nothing is left to fail at run time.
    SUCCEED();
}

}  // namespace
}  // namespace platform
