// Program text into blocks: the rewriting rules and their examples.

#include <gtest/gtest.h>

#include "control/emulation/core/emul_blocks.h"

namespace {

using Lines = std::vector<std::string>;

struct SplitCase {
    const char* name;
    Lines lines;
    Lines blocks;
};

class SplitBlocks : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitBlocks, RewritesLinesIntoBlocks) {
    Lines lines = GetParam().lines;
    ASSERT_TRUE(emul::split_blocks(lines, "("));
    EXPECT_EQ(lines, GetParam().blocks);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitBlocks,
                         ::testing::Values(SplitCase{"words_and_comment",
                                                     {"N10G01X1.5Y-2 (CUT) ", ";G00 Z5;"},
                                                     {"N10 G01 X1.5 Y-2 ( CUT);", "G00 Z5;"}},
                                           SplitCase{"block_spans_lines", {"G01X1(A", "B);"}, {"G01 X1 ( AB) ;"}},
                                           SplitCase{"line_holds_blocks", {"G0X1;G1Y2;"}, {"G0 X1;", "G1 Y2;"}},
                                           SplitCase{"n_and_o_upper_case", {"o12n5g1x2;"}, {"O12 N5 g1 x2;"}},
                                           SplitCase{"rest_without_end", {"G01 X1", "Y2"}, {"G01 X1 Y2"}},
                                           // The block after an M20 block is kept exactly as written.
                                           SplitCase{
                                               "m20_carries", {"M20;", "X1Y2;", "X1Y2;"}, {"M20;", "X1Y2 ;", "X1 Y2;"}},
                                           SplitCase{"m200_does_not", {"M200;", "X1Y2;"}, {"M200;", "X1 Y2;"}},
                                           // ... but not its leading blanks, as when M20 ends a block mid-line.
                                           SplitCase{"m20_mid_line", {"G01 X1 M20; Y2 ;"}, {"G01 X1 M20;", "Y2 ;"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SplitBlocksRules, EmptyListIsFalseAndBlankLinesGiveNoBlock) {
    Lines none;
    EXPECT_FALSE(emul::split_blocks(none, "("));
    Lines blank{"", "  "};
    EXPECT_TRUE(emul::split_blocks(blank, "("));
    EXPECT_TRUE(blank.empty());
}

TEST(SplitBlocksRules, CommentCharactersComeFromTheCodeTable) {
    // With ";" a comment start too (the sample mill's table gives "(;"),
    // the end of block is set off like a comment.
    Lines lines{"G00Z5;"};
    emul::split_blocks(lines, "(;");
    EXPECT_EQ(lines, Lines{"G00 Z5 ;"});
    Lines braces{"G1X1{NOTE X}"};
    emul::split_blocks(braces, "{");
    EXPECT_EQ(braces, Lines{"G1 X1 {NOTE X}"});
}

TEST(SplitBlocksRules, LongLinesAreKeptWhole) {
    std::string words;
    for (int i = 0; i < 60; ++i) words += "X" + std::to_string(i);
    Lines lines{words + ";"};
    emul::split_blocks(lines, "(");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GT(lines[0].size(), 171u);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 4), "X59;");
}

TEST(EditorLines, SemicolonCommentBecomesParenthesised) {
    EXPECT_EQ(emul::editor_line_to_block("G01 X1 ; FEED"), "G01 X1 ( FEED ) ;");
    EXPECT_EQ(emul::editor_lines_to_blocks({"G01 X1 ; FEED"}, "("), Lines{"G01 X1 ( FEED ) ;"});
    // A ";" inside a parenthesised comment is dropped; an empty line is ";".
    EXPECT_EQ(emul::editor_line_to_block("g1 (a;b)"), "G1 (AB) ;");
    EXPECT_EQ(emul::editor_lines_to_blocks({"", "x1;;"}, "("), (Lines{";", "X1;"}));
}

}  // namespace
