/*
 * Checks the text and number helpers with tables of inputs and expected results, mostly at the
 * edges: empty and null text, missing quotes, the end of a file and the point where exponents
 * begin. The helpers are plain functions, and each test stands alone.
 */
#include <cstdio>

#include <gtest/gtest.h>

#include "control/kernel/core/number_text.h"
#include "control/kernel/core/support_utils.h"

namespace {

// Empty text passes all three checks, and so does a lone sign for the signed one, so passing does
// not prove that there is a value to convert. Exponents, spaces and a second point fail
// everywhere.
TEST(SupportUtils, NumberChecks) {
    struct Case {
        const char* text;
        bool digits, unsignedNumber, signedNumber;
    };
    const Case cases[] = {
        {"", true, true, true},         {"123", true, true, true},    {"1.5", false, true, true},
        {"1.2.3", false, false, false}, {"+", false, false, true},    {"-3.5", false, false, true},
        {"3e5", false, false, false},   {"+-1", false, false, false}, {" 1", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_digits(c.text), c.digits) << c.text;
        EXPECT_EQ(is_unsigned_number(c.text), c.unsignedNumber) << c.text;
        EXPECT_EQ(is_signed_number(c.text), c.signedNumber) << c.text;
    }
}

// A name is the letter O in either case and exactly four digits. Zero stands for a bad name, so
// the valid O0000 cannot be told from one.
TEST(SupportUtils, FanucProgramNames) {
    const std::pair<const char*, int> cases[] = {{"O0000", 0}, {"o1234", 1234}, {"O9999", 9999}, {"O12345", 0},
                                                 {"O12a4", 0}, {"P1234", 0},    {"O001", 0}};
    for (const auto& [text, value] : cases) EXPECT_EQ(parse_fanuc_program_name(text), value) << text;
}

TEST(SupportUtils, TextsAndCopies) {
    EXPECT_EQ(trim_trailing_zeros("1.500000"), "1.5");
    EXPECT_EQ(trim_trailing_zeros("2.000000"), "2");
    EXPECT_EQ(trim_trailing_zeros("0.000000"), "0");
    EXPECT_EQ(trim_trailing_zeros("100"), "100");  // no point: untouched
    std::string path;
    EXPECT_EQ(add_trailing_backslash(path), "/");
    path = "a/b";
    EXPECT_EQ(add_trailing_backslash(path), "a/b/");
    EXPECT_EQ(add_trailing_backslash(path), "a/b/");
    EXPECT_EQ(extract_quoted("no quotes"), "no quotes");
    EXPECT_EQ(extract_quoted("x \"inner text\" y"), "inner text");
    EXPECT_EQ(extract_quoted("\"\""), "");
    EXPECT_EQ(extract_quoted("\"unclosed"), "");
    // copy_text_n adds the terminator after the characters it copies, so a limit of 4 needs five
    // bytes.
    char buffer[8];
    copy_text_n(buffer, "abcdefghij", 4);
    EXPECT_STREQ(buffer, "abcd");
    copy_text_n(buffer, nullptr, 4);
    EXPECT_STREQ(buffer, "");
    char* end = ltoa_end(buffer, -42);
    EXPECT_STREQ(buffer, "-42");
    // The returned pointer is at the terminator, three characters on for -42, so that more text
    // can be appended there.
    EXPECT_EQ(end, buffer + 3);
    end = copy_text_end(buffer, "xy");
    EXPECT_EQ(*end, '\0');
    EXPECT_EQ(end - buffer, 2);
}

TEST(SupportUtils, FieldReaders) {
    std::FILE* file = std::tmpfile();
    std::fputs("Name: Mill\nLength:2.5\nMask: 0x1F\nno colon here\n", file);
    // Each reader takes one line, so the calls must follow the order of the file. The text keeps
    // the blank after the colon, and the long accepts hexadecimal.
    std::rewind(file);
    EXPECT_EQ(read_field_text(file), " Mill");
    EXPECT_DOUBLE_EQ(read_field_double(file), 2.5);
    EXPECT_EQ(read_field_long(file), 0x1F);
    EXPECT_FALSE(read_field_text(file).has_value());
    // The line without a colon has been used up by the call before; this one meets the end of the
    // file.
    EXPECT_FALSE(read_field_text(file).has_value());
    std::fclose(file);
}

}  // namespace

namespace {

TEST(ReadableNumber, NoExponentBelowOneBillion) {
    struct Case {
        double value;
        const char* text;
    };
    // Large values lose their fraction, as 1653824.4 shows, and from 1e9 on the exponent form is
    // used.
    const Case cases[] = {
        {0, "0"},
        {15, "15"},
        {1.5, "1.5"},
        {0.0001, "0.0001"},
        {0.00005, "0.00005"},
        {-0.0000123, "-0.0000123"},
        {123456, "123456"},
        {1653824.4, "1653824"},
        {-2500000, "-2500000"},
        {999999999, "999999999"},
        {1e9, "1e+09"},
        {2.5e12, "2.5e+12"},
    };
    for (const Case& c : cases) EXPECT_EQ(readable_number(c.value), c.text) << c.value;
}

}  // namespace
