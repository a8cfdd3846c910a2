/*
 * Checks the number readers and writers behind the INI values. The readers take the longest valid
 * number at the start of the text and give 0 when there is none, so they report no error.
 */
#include "MivoCfg/ini/ini_numbers.h"

#include <gtest/gtest.h>

namespace mivocfg {
namespace {

struct NumberCase {
    const char* text;
    std::int32_t as_long;
    std::uint32_t as_dword;
    std::int32_t as_decimal;
};

TEST(CfgIniNumbers, ReadIntegersWithTheCLibraryRules) {
    // read_long and read_dword follow the C prefixes, so "010" is 8, but read_decimal makes it 10
    // and stops at the x of "0x1F" with 0. Values out of range clamp; only a small negative wraps
    // in read_dword, -7 giving 0xFFFFFFF9.
    const NumberCase cases[] = {
        {"12", 12, 12, 12},
        {"010", 8, 8, 10},
        {"0x1F", 31, 31, 0},
        {" -7", -7, 0xFFFFFFF9u, -7},
        {"12abc", 12, 12, 12},
        {"7a", 7, 7, 7},
        {"TRUE", 0, 0, 0},
        {"", 0, 0, 0},
        {"0xffffffff", 2147483647, 0xFFFFFFFFu, 0},
        {"-1", -1, 0xFFFFFFFFu, -1},
        {"99999999999", 2147483647, 0xFFFFFFFFu, 2147483647},
        {"-99999999999", -2147483647 - 1, 0xFFFFFFFFu, -2147483647 - 1},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(read_long(c.text), c.as_long) << c.text;
        EXPECT_EQ(read_dword(c.text), c.as_dword) << c.text;
        EXPECT_EQ(read_decimal(c.text), c.as_decimal) << c.text;
    }
}

TEST(CfgIniNumbers, ReadRealsAsDecimalOnly) {
    EXPECT_DOUBLE_EQ(read_real(" -1.5e2xyz"), -150.0);
    EXPECT_DOUBLE_EQ(read_real(".5"), 0.5);
    EXPECT_DOUBLE_EQ(read_real("3e"), 3.0);
    EXPECT_DOUBLE_EQ(read_real("0x10"), 0.0);
    EXPECT_DOUBLE_EQ(read_real("inf"), 0.0);
    EXPECT_DOUBLE_EQ(read_real("."), 0.0);
}

TEST(CfgIniNumbers, WriteTheirTextForms) {
    EXPECT_EQ(long_text(-42), "-42");
    EXPECT_EQ(dword_text(-1), "0xffffffff");
    EXPECT_EQ(dword_text(0), "0x0");
    EXPECT_EQ(dword_text(0x1A2B), "0x1a2b");
    EXPECT_EQ(real_text(2.5), "2.500000");
    // Six decimals round this to zero, but the sign survives.
    EXPECT_EQ(real_text(-0.0000004), "-0.000000");
    const std::string huge = real_text(1e125);  // longer than any fixed buffer the files were written with
    EXPECT_GT(huge.size(), 127u);
    EXPECT_DOUBLE_EQ(read_real(huge), 1e125);
}

}  // namespace
}  // namespace mivocfg
