#include "platform/profile/text_convert.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <strings.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <string>

#include "platform/testing/test_locales.h"

namespace platform {
namespace {

TEST(TextConvert, ScanLongAsPercentLi) {
    EXPECT_EQ(scan_long("0x10"), 16);
    EXPECT_EQ(scan_long("0X1f"), 31);
    EXPECT_EQ(scan_long("010"), 8);
    EXPECT_EQ(scan_long("08"), 0);  // octal stops at 8
    EXPECT_EQ(scan_long("  -0x10"), -16);
    EXPECT_EQ(scan_long("+12abc"), 12);
    EXPECT_EQ(scan_long("-987612345"), -987612345);
    EXPECT_EQ(scan_long(""), std::nullopt);
    EXPECT_EQ(scan_long("abc"), std::nullopt);
    EXPECT_EQ(scan_long("-"), std::nullopt);
    EXPECT_EQ(scan_int64("0x7fffffffffffffff"), 0x7fffffffffffffffLL);
    EXPECT_EQ(scan_int64("12345678901"), 12345678901LL);
    EXPECT_EQ(scan_int64("x"), std::nullopt);
}

TEST(TextConvert, ScanDoubleAsPercentLf) {
    EXPECT_EQ(scan_double("2.5"), 2.5);
    EXPECT_EQ(scan_double("  -1e3xyz"), -1000.0);
    EXPECT_EQ(scan_double(".5"), 0.5);
    EXPECT_EQ(scan_double("abc"), std::nullopt);
    EXPECT_EQ(scan_double(""), std::nullopt);
    EXPECT_EQ(strtod_c("abc"), 0.0);
    EXPECT_EQ(strtod_c("3.25"), 3.25);
}

TEST(TextConvert, ScanDoublesStopsLikeSscanf) {
    double v[3] = {};
    EXPECT_EQ(scan_doubles("1, 2,3", ',', v, 3), 3);
    EXPECT_EQ(v[1], 2.0);
    EXPECT_EQ(scan_doubles("1 ,2,3", ',', v, 3), 1);  // the ',' must follow the number at once
    EXPECT_EQ(scan_doubles("1,x,3", ',', v, 3), 1);
    EXPECT_EQ(scan_doubles("", ',', v, 3), 0);
    EXPECT_EQ(scan_doubles("4 5", ' ', v, 2), 2);
    EXPECT_EQ(v[1], 5.0);
}

TEST(TextConvert, FormatAsPrintf) {
    EXPECT_EQ(format_long(-12), "-12");
    EXPECT_EQ(format_g(2.5), "2.5");
    EXPECT_EQ(format_g(3.0), "3");
    EXPECT_EQ(format_g(0.0), "0");
    EXPECT_EQ(format_g(100000.0), "100000");
    EXPECT_EQ(format_g(1000000.0), "1e+06");
    EXPECT_EQ(format_g(0.0001), "0.0001");
    EXPECT_EQ(format_g(0.00001), "1e-05");
    EXPECT_EQ(format_g(1.0 / 3.0), "0.333333");
    EXPECT_EQ(format_fixed(2.5, 6), "2.500000");
    EXPECT_EQ(format_fixed(-0.1, 3), "-0.100");
    // Same text as the C library in the "C" locale.
    char buffer[64];
    for (double value : {123.456, -9.87654321e-5, 6.02e23, 0.5, 1e15, 123456.5}) {
        std::snprintf(buffer, sizeof buffer, "%g", value);
        EXPECT_EQ(format_g(value), buffer);
    }
}

// What a Qt program does to the C library at start: every category from the
// user's environment, here the test locale of that name.
bool use_test_locale(int category, const char* name) {
    if (!test::has_test_locale(name)) return false;
    ::setenv("LOCPATH", test::test_locale_folder().c_str(), 1);
    return std::setlocale(category, name) != nullptr;
}

TEST(TextConvert, IndependentOfTheProcessLocale) {
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!use_test_locale(LC_NUMERIC, test::kCommaLocale)) GTEST_SKIP() << "no comma locale could be compiled here";
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
    EXPECT_EQ(scan_double("2.5"), 2.5);
    EXPECT_EQ(format_g(2.5), "2.5");
    EXPECT_EQ(format_fixed(2.5, 1), "2.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(TextConvert, KeepCTextRulesPutsBackThePointAndTheCaseOfI) {
    const std::string numbers = std::setlocale(LC_NUMERIC, nullptr), letters = std::setlocale(LC_CTYPE, nullptr);
    if (!use_test_locale(LC_NUMERIC, test::kCommaLocale) || !use_test_locale(LC_CTYPE, test::kDotlessILocale))
        GTEST_SKIP() << "the test locales could not be compiled here";
    ASSERT_NE(std::toupper('i'), 'I');  // what a Turkish user's program would get
    keep_c_text_rules();
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", 2.5);
    EXPECT_STREQ(buffer, "2.5");
    EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
    EXPECT_EQ(std::toupper('i'), 'I');
    EXPECT_EQ(::strcasecmp("Dido", "DIDO"), 0);
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), "C.UTF-8");
    std::setlocale(LC_NUMERIC, numbers.c_str());
    std::setlocale(LC_CTYPE, letters.c_str());
}

}  // namespace
}  // namespace platform
