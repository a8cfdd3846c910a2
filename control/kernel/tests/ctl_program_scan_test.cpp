/*
 * Checks label lookup, the sub-program prescan and the choice of comment characters against a
 * simulated mill. The scan tests set the sub-program flag, load a small program text and prescan
 * it before looking at results. Lookups then answer with a zero-based program line, or -1 for a
 * miss, while failures of the prescan show in its return value and the context's stop code.
 */
#include <gtest/gtest.h>

#include "control/kernel/core/control_context.h"
#include "control/kernel/exec/program_flow.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/tests/run_test_support.h"

namespace {

using run_test::RunFixture;

// The main program ends before sub-program 5; N30 stands only inside it.
constexpr const char* kProgram =
    "N10 G0 X0\r\n"  // 0
    "N20 G0 X1\r\n"  // 1
    "M98 P5\r\n"     // 2
    "M2\r\n"         // 3
    "O5\r\n"         // 4
    "N30 G1 X2\r\n"  // 5
    "M99\r\n";       // 6

class ProgramScanTest : public RunFixture {
protected:
    void LoadWithSubPrograms(const char* program) {
        StartMill();
        ctl_set_run_flags(ctx, RUN_SUBPROGRAMS, 1);
        Load(program);
    }
};

TEST_F(ProgramScanTest, LabelsAreFoundAsARunFindsThemAndAMissingOneDoesNotStop) {
    LoadWithSubPrograms(kProgram);
    ASSERT_EQ(ctl_prescan_subprograms(ctx), 0);
    ASSERT_EQ(label_insert(77, ctx, 6, 'N'), 1);  // the table wins over the text
    struct Case {
        int32_t label;
        int32_t line;
    };
    for (const Case& c : {Case{20, 1}, Case{20, 1}, Case{77, 6}, Case{30, -1}, Case{99, -1}}) {
        // Reset for each case, so a stop code left by one lookup cannot fail the next.
        ctl_set_stop_code(ctx, STOP_NORMAL);
        EXPECT_EQ(ctl_label_line(ctx, c.label), c.line) << "N" << c.label;
        EXPECT_EQ(ctx->stopCode, STOP_NORMAL) << "N" << c.label;
    }
}

TEST_F(ProgramScanTest, ABrokenSubProgramFailsThePrescanWithItsStopCode) {
    LoadWithSubPrograms("M2\r\nO3\r\nM99\r\nO3\r\nM99\r\n");
    EXPECT_EQ(ctl_prescan_subprograms(ctx), 1);
    EXPECT_EQ(ctx->stopCode, STOP_SUB_DUPLICATE);
}

TEST_F(ProgramScanTest, CommentCharactersComeFromTheCodeTablesOrDefault) {
    EXPECT_EQ(ctl_comment_chars(nullptr), "(;");
    StartMill();
    // May be null, in which case the default is expected here too; the pointer is put back at the
    // end.
    const char* loaded = ctx->commentChars;
    EXPECT_EQ(ctl_comment_chars(ctx), loaded ? loaded : "(;");
    ctx->commentChars = nullptr;
    EXPECT_EQ(ctl_comment_chars(ctx), "(;");
    ctx->commentChars = loaded;
}

}  // namespace
