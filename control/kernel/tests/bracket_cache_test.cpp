#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "control/kernel/core/interp_errors.h"
#include "control/kernel/parse/expression.h"
#include "control/kernel/parse/line_parser.h"
#include "control/kernel/parse/parse_context.h"

namespace {

// What the bracket gives when its references are substituted as text and
// the text is evaluated: the reading a compiled bracket must keep.
int32_t substituted_value(ParseContext* ctx, const std::string& text, double& value) {
    std::string expression;
    if (int32_t e = substitute_expression(ctx, text, expression)) return e;
    int error = 0;
    value = evaluate_expression(expression, error);
    return error ? IERR_INVALID_SYNTAX : 0;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class BracketCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ctx = parse_context_create(); }
    void TearDown() override { parse_context_free(ctx); }
    ParseContext* ctx = nullptr;
};

// Each bracket is evaluated twice for every value of #100 (compiled, then
// from the cache) and must give the substituted text's value and error.
TEST_F(BracketCacheTest, CompiledBracketsReadAsTheirSubstitutedText) {
    const std::vector<std::string> brackets = {
        "#100+1",     "2*#100",  "2-#100",   "2*-#100", "-#100",      "2^#100",         "#100*#101",
        "#100#101",   "5#100",   "#100.5",   "#100E2",  "SQRT(#100)", "sin(#100)",      "#100/#101",
        "(#100+2))",  "#9102+1", "#100",     "V1+#100", "V1",         "#100%#101",      "1+#100+",
        "(((#100)))", "ABC#100", "#100 + 3", "#99+1",   "V11",        "#100*0.9-#101/4"};
    const std::vector<std::string> values = {
        "5", "-0.5", "-.5", ".5", "5.", "1e-05", "1E3", "+2", "0", "12345678901234567890", "abc", "-"};
    parse_set_variable(ctx, 101, "4");
    parse_set_variable(ctx, 102, "100");
    ctx->vValues[0] = 1.25;
    for (const std::string& bracket : brackets) {
        for (const std::string& v : values) {
            parse_set_variable(ctx, 100, v);
            double expected = 0, first = 0, again = 0;
            const int32_t wanted = substituted_value(ctx, bracket, expected);
            EXPECT_EQ(evaluate_bracket(ctx, bracket, first), wanted) << bracket << " with #100=" << v;
            EXPECT_EQ(evaluate_bracket(ctx, bracket, again), wanted) << bracket << " with #100=" << v;
            if (wanted == 0) {
                EXPECT_TRUE(same_bits(first, expected)) << bracket << " with #100=" << v << ": " << first;
                EXPECT_TRUE(same_bits(again, expected)) << bracket << " with #100=" << v << ": " << again;
            }
        }
    }
}

// A macro loop reads the same lines again and again: one compiled form per
// bracket, whatever the variables hold; brackets of bare numbers (a line's
// substituted text) are not kept.
TEST_F(BracketCacheTest, OneCompiledFormPerBracketText) {
    double value = 0;
    for (int i = 0; i < 100; ++i) {
        parse_set_variable(ctx, 100, std::to_string(i));
        ASSERT_EQ(evaluate_bracket(ctx, "#100+0.001", value), 0);
        EXPECT_DOUBLE_EQ(value, i + 0.001);
        ASSERT_EQ(evaluate_bracket(ctx, std::to_string(i) + "*2", value), 0);
        EXPECT_EQ(value, 2.0 * i);
    }
    EXPECT_EQ(ctx->brackets.Size(), 1u);
}

// A bracket whose references the line's substitution has written out is
// read as it stands: it must give what substituting it again would.
TEST_F(BracketCacheTest, ABracketWithoutReferencesReadsAsItsSubstitutedText) {
    for (const std::string text : {"1+2", "2*-.5", "SQRT(16)", "sin(30)", "1/0", "ABC", "", "(((3)))", "1E3+1", "3+",
                                   "0.1+0.2", "12345678901234567890*1"}) {
        double expected = 0, value = 0;
        const int32_t wanted = substituted_value(ctx, text, expected);
        EXPECT_EQ(evaluate_bracket(ctx, text, value), wanted) << text;
        if (wanted == 0) {
            EXPECT_TRUE(same_bits(value, expected)) << text << ": " << value;
        }
    }
    EXPECT_EQ(ctx->brackets.Size(), 0u);
}

TEST_F(BracketCacheTest, AnIndirectReferenceToAnInvalidVariableStillFails) {
    double value = 0;
    parse_set_variable(ctx, 100, "101");
    parse_set_variable(ctx, 101, "7");
    EXPECT_EQ(evaluate_bracket(ctx, "#9100*2", value), 0);
    EXPECT_EQ(value, 14.0);
    parse_set_variable(ctx, 100, "99");
    EXPECT_EQ(evaluate_bracket(ctx, "#9100*2", value), IERR_MACRO_RANGE);
}

}  // namespace
