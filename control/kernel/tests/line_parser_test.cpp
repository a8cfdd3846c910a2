#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "control/kernel/tests/nc_test_support.h"

namespace {

class LineParserTest : public ::testing::Test {
protected:
    int32_t parse(std::string& line) { return parse_line(&m.table, m.overlay, ctx(), line, m.errors); }
    ParseContext* ctx() { return m.interp->parse; }
    double address(char c) { return parse_address(ctx(), c - 'A'); }
    bool present(char c) { return parse_has_address(ctx(), c - 'A'); }
    const ErrorRecord* first_error() { return static_cast<const ErrorRecord*>(list_first_data(m.errors)); }

    NcMachine m;
};

TEST_F(LineParserTest, MacroAssignmentAndReference) {
    std::string line = "#100=5 X#100";
    EXPECT_EQ(parse(line), 0);
    EXPECT_EQ(line, " X5");
    EXPECT_EQ(address('X'), 5.0);
    EXPECT_EQ(ctx()->axis[0], 5.0);

    line = "#100= X1";
    EXPECT_EQ(parse(line), 0);
    EXPECT_FALSE(parse_get_variable(ctx(), 100).has_value()) << "an empty value deletes";
    line = "X#100";
    EXPECT_EQ(parse(line), 0);
    EXPECT_EQ(line, "X0") << "an unset variable reads 0";

    line = "#101=[1+2*3] #102=#101 #103=-2.5e1 Y#102 Z#103";
    EXPECT_EQ(parse(line), 0);
    EXPECT_EQ(ctx()->axis[1], 7.0);
    EXPECT_EQ(ctx()->axis[2], -25.0);
    EXPECT_EQ(parse_get_variable(ctx(), 101).value(), "7");
}

// A bracket's value is kept as nine significant digits in the shortest of
// the plain and exponent forms, as "%.9g" writes it.
TEST_F(LineParserTest, ABracketValueIsKeptAsItsNineDigitText) {
    const struct {
        const char* expression;
        const char* text;
    } cases[] = {
        {"[1/3]", "0.333333333"}, {"[0-2/3]", "-0.666666667"}, {"[123456789*10]", "1.23456789e+09"},
        {"[1/100000]", "1e-05"},  {"[1/10000]", "0.0001"},     {"[0.1+0.2]", "0.3"},
        {"[0*-1]", "-0"},         {"[999999999.5]", "1e+09"},  {"[2.5*4]", "10"},
    };
    for (const auto& c : cases) {
        std::string line = std::string("#100=") + c.expression;
        EXPECT_EQ(parse(line), 0) << c.expression;
        EXPECT_EQ(parse_get_variable(ctx(), 100).value_or("unset"), c.text) << c.expression;
    }
}

TEST_F(LineParserTest, IndirectReferencesAndRanges) {
    parse_set_variable(ctx(), 100, "500");
    parse_set_variable(ctx(), 500, "12.5");
    std::string line = "X#9100";
    EXPECT_EQ(parse(line), 0);
    EXPECT_EQ(ctx()->axis[0], 12.5);

    struct Case {
        const char* line;
        int32_t error;
        int column;
    };
    const Case cases[] = {
        {"X#99", IERR_MACRO_RANGE, 2},  // '9' makes it indirect through variable 9
        {"G1 X#150", IERR_MACRO_RANGE, 5},      {"#532=1", IERR_MACRO_RANGE, 1},
        {"X#9101", IERR_MACRO_RANGE, 2},  // 101 is unset: it names variable 0
        {"#100=[1/0]", IERR_INVALID_SYNTAX, 1}, {"#100=[2", IERR_INVALID_SYNTAX, 1},
        {"#100=[V11]", IERR_INVALID_SYNTAX, 1}, {"X#", IERR_MACRO_RANGE, 2},
    };
    for (const Case& c : cases) {
        error_list_clear(m.errors);
        std::string text = c.line;
        EXPECT_EQ(parse(text), c.error) << c.line;
        ASSERT_NE(first_error(), nullptr) << c.line;
        EXPECT_EQ(first_error()->column, c.column) << c.line;
        EXPECT_EQ(first_error()->text, interp_error_text(c.error));
    }
}

TEST_F(LineParserTest, BracketExpressionsAndVValues) {
    ctx()->vValues[0] = 1.25;
    std::string line = "X[2*3] Y[V1*2] Z[#100+1]";
    EXPECT_EQ(parse(line), 0);
    EXPECT_EQ(ctx()->axis[0], 6.0);
    EXPECT_EQ(ctx()->axis[1], 2.5);
    EXPECT_EQ(ctx()->axis[2], 1.0);
    line = "X1E2";
    EXPECT_EQ(parse(line), 0);
    EXPECT_EQ(ctx()->axis[0], 100.0);
    line = "X[1+]";
    EXPECT_EQ(parse(line), IERR_INVALID_SYNTAX);
}

TEST_F(LineParserTest, WordsNeedNumbersUnlessTheTableExcusesThem) {
    struct Case {
        const char* line;
        int32_t error;
    };
    const Case cases[] = {
        {"X", IERR_MISSING_NUMBERS},
        {"G1 F", IERR_MISSING_NUMBERS},
        {"X-", IERR_MISSING_NUMBERS},
        {"%", 0},
        {"G7", IERR_UNKNOWN_CODE},
        {"E5", IERR_UNKNOWN_ADDRESS},
        {"G1 X1 Y2", 0},
        {"g1 x1", 0},
        {"N10 G0 X1", 0},
    };
    for (const Case& c : cases) {
        std::string text = c.line;
        EXPECT_EQ(parse(text), c.error) << c.line;
    }
}

// Every number form an axis word may carry reads to the very double the
// general decimal conversion gives (the common forms take a shorter path).
TEST_F(LineParserTest, AxisNumbersReadExactlyAsTheGeneralConversion) {
    const char* const numbers[] = {"0.1",
                                   "-0.5050",
                                   "123456789012345",
                                   "1234567890123456",
                                   "0.000000000000001",
                                   "9.999999999999999",
                                   "12345.678901234567",
                                   "-0",
                                   ".5",
                                   "7.",
                                   "+2.25",
                                   "+-2",
                                   "1.5e2",
                                   "2E-3",
                                   "1-2",
                                   "1.2.3",
                                   "0.30000000000000004",
                                   "-987654.3210"};
    for (const char* number : numbers) {
        std::string line = std::string("X") + number;
        ASSERT_EQ(parse(line), 0) << number;
        std::string_view text = number;
        if (text.front() == '+') text.remove_prefix(1);
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        EXPECT_EQ(std::signbit(address('X')), std::signbit(expected)) << number;
        EXPECT_EQ(address('X'), expected) << number;
    }
}

TEST_F(LineParserTest, GroupsAxisAndCentreWords) {
    std::string line = "G2 G91 X1 Y-2 I0.5 J0 F20 S1000 M3";
    EXPECT_EQ(parse(line), 0);
    EXPECT_TRUE(parse_has_group(ctx(), 1));
    EXPECT_EQ(ctx()->groups[1], 2);
    EXPECT_EQ(ctx()->groups[3], 0);
    EXPECT_EQ(ctx()->axisMask, 0x3);
    EXPECT_EQ(ctx()->centreMask, 0x3);
    EXPECT_EQ(ctx()->centre[0], 0.5);
    EXPECT_EQ(address('F'), 20.0);
    EXPECT_TRUE(parse_has_group2(ctx(), 1));
    EXPECT_EQ(ctx()->groups2[1], 10);
    AxisPoint end{};
    parse_get_end_point(ctx(), end);
    EXPECT_EQ(point_kind(end), static_cast<uint32_t>(POINT_INCREMENTAL));
}

TEST_F(LineParserTest, CommentsEndTheBlockAndStopSubstitution) {
    std::string line = "G1 X1 (move #100 Y2) Y3";
    EXPECT_EQ(parse(line), 0);
    EXPECT_EQ(line, "G1 X1 (move #100 Y2) Y3") << "nothing after the comment changes";
    EXPECT_EQ(ctx()->axisMask, 0x1);
    line = "X2 ; Y#999";
    EXPECT_EQ(parse(line), 0);
    EXPECT_EQ(ctx()->axisMask, 0x1);
}

TEST_F(LineParserTest, BlockSkipByPass) {
    m.interp->flags |= INTERP_OPTIONAL_SKIP;
    struct Case {
        const char* line;
        int pass;
        bool skipped;
    };
    const Case cases[] = {
        {"/2 X1", 1, true},  {"/2 X1", 2, false},  {"/2 X1", 3, true}, {"/2 X1", 4, false},
        {"/-3 X1", 1, true}, {"/-3 X1", 3, false}, {"/ X1", 2, true},  {"/0 X1", 4, true},
    };
    for (const Case& c : cases) {
        m.interp->sub.pass = c.pass;
        std::string text = c.line;
        EXPECT_EQ(parse(text), 0) << c.line;
        EXPECT_EQ((ctx()->blockFlags & BLOCK_SKIPPED) != 0, c.skipped) << c.line << " pass " << c.pass;
    }
    m.interp->flags &= static_cast<uint8_t>(~INTERP_OPTIONAL_SKIP);
    std::string text = "/ X1";
    EXPECT_EQ(parse(text), 0);
    EXPECT_FALSE(ctx()->blockFlags & BLOCK_SKIPPED) << "without Block Skip the slash is ignored";
}

TEST_F(LineParserTest, OptionalStopOnlyWhileSwitchedOn) {
    std::string line = "M1";
    EXPECT_EQ(parse(line), 0);
    EXPECT_FALSE(parse_has_group2(ctx(), 0));
    m.interp->flags |= INTERP_OPTIONAL_STOP;
    EXPECT_EQ(parse(line), 0);
    EXPECT_TRUE(parse_has_group2(ctx(), 0));
    EXPECT_EQ(ctx()->groups2[0], 1);
}

TEST_F(LineParserTest, ErrorsAreCollectedWithColumnsAndParsingGoesOn) {
    std::string line = "G7 X1 Q Y2";
    EXPECT_EQ(parse(line), IERR_UNKNOWN_CODE);
    ASSERT_EQ(m.errors->count, 2u);
    auto* first = static_cast<ErrorRecord*>(m.errors->first->data);
    auto* second = static_cast<ErrorRecord*>(m.errors->last->data);
    EXPECT_EQ(first->column, 1);
    EXPECT_EQ(second->code, IERR_MISSING_NUMBERS);
    EXPECT_EQ(second->column, 7);
    EXPECT_EQ(ctx()->axisMask, 0x3) << "words after an error are still parsed";

    line = "G7 X1 Q Y2";
    EXPECT_EQ(parse_line(&m.table, nullptr, ctx(), line, nullptr), IERR_UNKNOWN_CODE);
    EXPECT_EQ(ctx()->axisMask, 0) << "without an error list the first error ends the parse";
}

TEST_F(LineParserTest, SubstitutedLinesAreCutAt127Characters) {
    parse_set_variable(ctx(), 100, std::string(60, '1'));
    std::string line = "X#100 Y#100 Z#100";
    parse(line);
    EXPECT_EQ(line.size(), kLineMaxLength);
    std::string long_line(300, ' ');
    long_line += "X1";
    EXPECT_EQ(parse(long_line), 0);
    EXPECT_EQ(ctx()->axisMask, 0) << "text beyond 127 characters is not read";
}

// A table with expansions, an overlay and a decimal code, written for these cases.
const char* const kExpansionTable = R"({
Comments: "("
{
	'G'
	(1 '\129' 1)
	(54.1 '\142' 7)
	(65 '\205' 0 "X1 Y1")
	(66 '\205' 0 "G65")
	(67 '\205' 0 "G66")
	(68 '\205' 0 "G67")
	(69 '\205' 0 "G68")
	(71 '\205' 0 "G1 Q")
}
{
	'X'
	(* '\192' 0)
}
{
	'Y'
	(* '\192' 1)
}
}
)";

const char* const kOverlay = R"({
Comments: ""
{
	'G'
	(1 '\129' 0)
	(5 '\192' 2)
}
}
)";

class ExpansionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(load_code_table_text(table, kExpansionTable), 0);
        ASSERT_EQ(load_code_table_text(overlay, kOverlay), 0);
        ctx = parse_context_create();
        errors = list_new();
    }
    void TearDown() override {
        error_list_clear(errors);
        list_delete(errors);
        parse_context_free(ctx);
    }
    int32_t parse(std::string& line, const CodeTable* over = nullptr) {
        error_list_clear(errors);
        return parse_line(&table, over, ctx, line, errors);
    }

    CodeTable table, overlay;
    ParseContext* ctx = nullptr;
    PtrList* errors = nullptr;
};

TEST_F(ExpansionTest, FourNestedExpansionsAreAcceptedAndAFifthIsNot) {
    std::string line = "G68";  // G68 -> G67 -> G66 -> G65 -> X1 Y1
    EXPECT_EQ(parse(line), 0);
    EXPECT_EQ(ctx->axisMask, 0x3);
    EXPECT_EQ(line, "X1 Y1");
    line = "G69";
    EXPECT_EQ(parse(line), IERR_EXPANSION_DEPTH);
}

TEST_F(ExpansionTest, ErrorsInsideAnExpansionReportTheExpandedWord) {
    std::string line = "X0 G71";
    EXPECT_EQ(parse(line), IERR_MISSING_NUMBERS);
    EXPECT_EQ(static_cast<ErrorRecord*>(errors->first->data)->column, 4);
}

TEST_F(ExpansionTest, OverlayFirstThenMachineTable) {
    std::string line = "G1 G5.0 X2";
    EXPECT_EQ(parse(line, &overlay), 0);
    EXPECT_EQ(ctx->groups[1], 0) << "the overlay redefines G1";
    EXPECT_EQ(ctx->axis[2], 5.0) << "G5 only the overlay knows";
    line = "G54.1";
    EXPECT_EQ(parse(line, &overlay), 0) << "codes the overlay lacks come from the machine table";
    EXPECT_EQ(ctx->groups[14], 7) << "G54.1 is code 5410";
}

}  // namespace
