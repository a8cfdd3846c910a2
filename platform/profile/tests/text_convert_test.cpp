/*
 * Checks the conversions between text and numbers that the profile code and command-line options
 * rely on. The scan functions read as far as a number goes, like sscanf, while the parse and read
 * functions accept only a whole word within range. The formatting functions are compared with
 * fixed texts and with printf. Two tests switch the process locale to show that a decimal comma or
 * a Turkish "i" does not change results; they put the old locale back, since it is shared by the
 * whole process.
 */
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
    // The leading 0 is itself a complete number, so the result is 0 and not nullopt.
    EXPECT_EQ(scan_long("08"), 0);  // octal stops at 8
    EXPECT_EQ(scan_long("  -0x10"), -16);
    EXPECT_EQ(scan_long("+12abc"), 12);
    EXPECT_EQ(scan_long("-987612345"), -987612345);
    EXPECT_EQ(scan_long(""), std::nullopt);
    EXPECT_EQ(scan_long("abc"), std::nullopt);
    // A sign without a digit after it is not a number.
    EXPECT_EQ(scan_long("-"), std::nullopt);
    // This is the largest signed 64-bit value, so it must be read without overflow.
    EXPECT_EQ(scan_int64("0x7fffffffffffffff"), 0x7fffffffffffffffLL);
    EXPECT_EQ(scan_int64("12345678901"), 12345678901LL);
    EXPECT_EQ(scan_int64("x"), std::nullopt);
}

TEST(TextConvert, ScanDoubleAsPercentLf) {
    EXPECT_EQ(scan_double("2.5"), 2.5);
    // Blanks in front are skipped, the exponent counts, and reading ends at 'x'.
    EXPECT_EQ(scan_double("  -1e3xyz"), -1000.0);
    EXPECT_EQ(scan_double(".5"), 0.5);
    EXPECT_EQ(scan_double("abc"), std::nullopt);
    EXPECT_EQ(scan_double(""), std::nullopt);
    // Unlike scan_double, this form cannot report failure: a text without a number gives 0.0.
    EXPECT_EQ(strtod_c("abc"), 0.0);
    EXPECT_EQ(strtod_c("3.25"), 3.25);
}

// The result counts the numbers read before the first mismatch, so "1,x,3" gives 1 even though a
// number follows later.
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
    // "%g" changes to an exponent once it reaches 6 or falls below -4, so 100000 and 0.0001 stay
    // plain while 1000000 and 0.00001 do not.
    EXPECT_EQ(format_g(1000000.0), "1e+06");
    EXPECT_EQ(format_g(0.0001), "0.0001");
    EXPECT_EQ(format_g(0.00001), "1e-05");
    EXPECT_EQ(format_g(1.0 / 3.0), "0.333333");
    EXPECT_EQ(format_fixed(2.5, 6), "2.500000");
    EXPECT_EQ(format_fixed(-0.1, 3), "-0.100");
    // Same text as the C library in the "C" locale.
    char buffer[64];
    // The values lie on both sides of the change to exponents. 123456.5 is an exact tie at six
    // digits, so the rounding is compared as well.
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
    // LOCPATH has to be set before this call, because the C library looks for the named locale
    // there. A null result means that it could not be loaded.
    return std::setlocale(category, name) != nullptr;
}

TEST(TextConvert, IndependentOfTheProcessLocale) {
    // A null name only asks for the current setting. The text is copied because a later setlocale
    // call may overwrite it.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!use_test_locale(LC_NUMERIC, test::kCommaLocale)) GTEST_SKIP() << "no comma locale could be compiled here";
    // Makes sure that the comma is really in force; without it the checks below would prove
    // nothing.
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
    // strcasecmp folds letters by LC_CTYPE, so both i's of "Dido" depend on the restored rules.
    EXPECT_EQ(::strcasecmp("Dido", "DIDO"), 0);
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), "C.UTF-8");
    // Both categories were changed, so both are put back for the tests that follow.
    std::setlocale(LC_NUMERIC, numbers.c_str());
    std::setlocale(LC_CTYPE, letters.c_str());
}

// A command-line word is a number only as a whole: "12abc", " 7" and an
// out-of-range value are refused instead of read as far as they go.
TEST(ParseWholeNumber, OnlyTheWholeWordInRangeIsANumber) {
    // Base 16 takes the digits with or without "0x", and base 0 lets the prefix decide, so "010"
    // is 8 there. nullopt marks a refused word.
    struct Case {
        const char* text;
        int base;
        std::optional<long long> value;
    } cases[] = {
        {"42", 10, 42},
        {"-7", 10, -7},
        {"0x1F", 16, 31},
        {"1f", 16, 31},
        {"0x10", 0, 16},
        {"010", 0, 8},
        {"9", 0, 9},
        {"12abc", 10, std::nullopt},
        {" 7", 10, std::nullopt},
        {"", 10, std::nullopt},
        {"abc", 10, std::nullopt},
        {"99999999999999999999", 10, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_whole_number<long long>(c.text, c.base), c.value) << c.text;
    // 256 is one more than an unsigned char can hold.
    EXPECT_EQ(parse_whole_number<unsigned char>("256"), std::nullopt);  // the type's own range
    EXPECT_EQ(parse_whole_number<unsigned long long>("ffffffffffffffff", 16), 0xFFFFFFFFFFFFFFFFull);
}

// What a tool's option takes: the whole word, within the caller's range,
// into the field; anything else leaves the field as it was.
TEST(ReadWholeNumber, TakesOnlyAWholeWordInTheRangeIntoTheField) {
    struct Case {
        const char* text;
        long long low, high;
        int base;
        bool taken;
        int value;  // the field afterwards (it starts at -1)
    } cases[] = {
        {"255", 0, 255, 10, true, 255}, {"256", 0, 255, 10, false, -1}, {"-1", 0, 255, 10, false, -1},
        {"0x10", 0, 255, 0, true, 16},  {"ff", 0, 255, 16, true, 255},  {"12a", 0, 255, 10, false, -1},
        {"-5", -10, 10, 10, true, -5},  {"", 0, 255, 10, false, -1},
    };
    for (const Case& c : cases) {
        // The field starts at -1, so after a refused word it must still be -1.
        int field = -1;
        EXPECT_EQ(read_whole_number(c.text, c.low, c.high, field, c.base), c.taken) << c.text;
        EXPECT_EQ(field, c.value) << c.text;
    }
    unsigned long long all = 0;
    // Range type and field type are both named. The extra parentheses keep the macro from
    // splitting its argument at the comma between them.
    EXPECT_TRUE((read_whole_number<unsigned long long, unsigned long long>("ffffffffffffffff", 0, ~0ull, all, 16)));
    EXPECT_EQ(all, ~0ull);
    float real = 7;
    EXPECT_TRUE(read_finite_number("2.5", real));
    EXPECT_EQ(real, 2.5f);
    // "nan" is refused, and the field keeps the 2.5 from the call before.
    EXPECT_FALSE(read_finite_number("nan", real));
    EXPECT_EQ(real, 2.5f);
}

TEST(ParseFiniteNumber, OnlyAWholeFiniteNumber) {
    EXPECT_EQ(parse_finite_number("2.5"), 2.5);
    EXPECT_EQ(parse_finite_number("-1e-3"), -1e-3);
    // "1e999" is beyond the range of double and is refused like "inf"; " 1" fails for its leading
    // blank.
    for (const char* bad : {"", "2.5x", " 1", "inf", "nan", "1e999", "abc"})
        EXPECT_EQ(parse_finite_number(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace platform
