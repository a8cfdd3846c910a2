/*
 * Checks evaluate_expression through its two results, the returned value and the error code left
 * in the int passed by reference. A table of texts drives one parameterized test over arithmetic,
 * functions and failures. Separate tests cover the exact reading of literals, the bounds on length
 * and operator count, and the error texts. Every failing case here expects the value 0, so it
 * takes the code to tell a failure from a true zero.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <string>

#include "control/kernel/parse/expression.h"

namespace {

struct Case {
    const char* text;
    double value;
    int error;
};

class ExpressionTest : public ::testing::TestWithParam<Case> {};

TEST_P(ExpressionTest, EvaluatesAsTheFieldsAndTheParserExpect) {
    const Case& c = GetParam();
    // Starts at -1, which no case expects, so a call that left the code unwritten would fail even
    // the cases that expect 0.
    int error = -1;
    const double value = evaluate_expression(c.text, error);
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_NEAR(value, c.value, 1e-12) << c.text;
}

// Powers group from the left: 2^3^2 is 8^2 = 64, not 2^9 = 512. 3**4 gives 12, the same as 3*4. A
// missing closing parenthesis is accepted, so (2+3 is 5, while a surplus one is error 5. Empty
// text is 0 without an error, but blanks alone are error 1.
INSTANTIATE_TEST_SUITE_P(Cases, ExpressionTest,
                         ::testing::Values(Case{"", 0, 0}, Case{"12", 12, 0}, Case{" 12 ", 12, 0}, Case{"+12", 12, 0},
                                           Case{"(1+2)*3", 9, 0}, Case{"2^3^2", 64, 0}, Case{"8-2+1", 7, 0},
                                           Case{"10/4", 2.5, 0}, Case{"1E3/8", 125, 0}, Case{"SQRT(16)+1", 5, 0},
                                           Case{"2*SIN(RAD(30))", 1, 0}, Case{"sin(0)", 0, 0}, Case{"Sin(0)", 0, 0},
                                           Case{"-(1+2)*2", -6, 0}, Case{"2^-1", 0.5, 0}, Case{"7%4", 3, 0},
                                           Case{"3**4", 12, 0}, Case{"(2+3", 5, 0}, Case{"DEG(ACOS(0))", 90, 0},
                                           Case{"ATAN(1)*4", 3.14159265358979, 0}, Case{"-.5", -0.5, 0},
                                           Case{"2*-3", -6, 0}, Case{"(1+2)*(3+4)", 21, 0}, Case{"1.5E-1", 0.15, 0},
                                           // errors
                                           Case{"3+", 0, 1}, Case{"2*( )", 0, 1}, Case{"SIN", 0, 1}, Case{"   ", 0, 1},
                                           Case{"5MM", 0, 2}, Case{"SINX", 0, 2}, Case{"1/0", 0, 3},
                                           Case{"1/(2-2)", 0, 3}, Case{"5%0", 0, 3}, Case{"(2))+1", 0, 5},
                                           Case{"(2))+(1", 0, 5}, Case{"SQRT(-1)", 0, 4}, Case{"10^400", 0, 4}));

// Every literal reads to the very double the general decimal conversion
// gives, whether it takes the short path (plain digits) or not.
TEST(ExpressionNumbersTest, LiteralsReadExactlyAsTheGeneralConversion) {
    const char* const literals[] = {
        "0.1",   "0.30000000000000004", "123456789012345", "1234567890123456", "9.999999999999999", ".5", "7.",
        "1.5E2", "0.000001234567891",   "2.5e-3"};
    for (const char* literal : literals) {
        const std::string text = literal;
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        int error = -1;
        // The appended +0 turns the bare literal into a sum without changing its value. EXPECT_EQ
        // allows no tolerance, so a difference in the last bit fails.
        EXPECT_EQ(evaluate_expression(text + "+0", error), expected + 0) << literal;
        EXPECT_EQ(evaluate_expression("-" + text, error), -expected) << literal;
        EXPECT_EQ(error, 0) << literal;
    }
}

TEST(ExpressionBoundsTest, TextLongerThanTheWorkingBufferIsRefused) {
    int error = 0;
    // 246 blanks and one digit make 247 characters, which still pass; the 248 characters below do
    // not. Blanks count towards the length although they do not affect the value.
    const std::string fits = std::string(246, ' ') + "1";
    EXPECT_EQ(evaluate_expression(fits, error), 1.0);
    EXPECT_EQ(error, 0);
    const std::string too_long = std::string(247, ' ') + "1";
    EXPECT_EQ(evaluate_expression(too_long, error), 0.0);
    EXPECT_EQ(error, EXPR_INVALID_CHARACTER);
    // Digits only take the short road, but the bound holds there too.
    EXPECT_EQ(evaluate_expression(std::string(300, '9'), error), 0.0);
    EXPECT_EQ(error, EXPR_INVALID_CHARACTER);
}

TEST(ExpressionBoundsTest, MoreThanNineteenOperatorsAreRefused) {
    std::string nineteen = "1";
    // Nineteen additions to the leading 1 give 20; a twentieth operator is refused.
    for (int i = 0; i < 19; ++i) nineteen += "+1";
    int error = 0;
    EXPECT_EQ(evaluate_expression(nineteen, error), 20.0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(evaluate_expression(nineteen + "+1", error), 0.0);
    EXPECT_EQ(error, EXPR_INVALID_OPERATOR);
    // Signs before parentheses count as operators too.
    std::string signs;
    // The parentheses stay open on purpose: that alone is no error, so the twenty signs are what
    // the refusal comes from.
    for (int i = 0; i < 20; ++i) signs += "-(";
    EXPECT_EQ(evaluate_expression(signs + "1", error), 0.0);
    EXPECT_EQ(error, EXPR_INVALID_OPERATOR);
}

TEST(ExpressionBoundsTest, ErrorTexts) {
    EXPECT_STREQ(expression_error_text(1), "Missing Numbers");
    EXPECT_STREQ(expression_error_text(5), "Too Many Parentheses");
}

}  // namespace
