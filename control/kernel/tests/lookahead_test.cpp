/*
 * Feeds short programs, and in places hand-made blocks, through the look-ahead pipeline on a mill
 * and checks what was started, how many lines were read and how the run stopped. Most tests either
 * hand all lines to RunLines or split the work: Prepare loads the program, the test changes the
 * engine, the pool or the lists, and Run or single exec_step calls carry on from there. Block pool
 * and context are shared state: a test that takes blocks or ends in an error has to give the
 * blocks back and delete the error record it leaves in the context. Lines are counted from 0, both
 * in error records and in the start line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/comp_stage.h"
#include "control/kernel/tests/exec_test_support.h"

namespace {

using exec_test::EngineFixture;
using Types = std::vector<uint32_t>;

class LookaheadTest : public EngineFixture {
protected:
    // The base fixture has to be up before StartMill.
    void SetUp() override {
        EngineFixture::SetUp();
        StartMill();
    }
    void TearDown() override {
        // The held blocks go back before the base fixture is torn down, while the pool they came
        // from is still in use.
        for (CommandBlock* b : held) block_free(b);
        EngineFixture::TearDown();
    }
    // Takes blocks from the pool until only `left` are free.
    void HoldAllBut(uint32_t left) {
        while (pool_free_count() > left) held.push_back(block_alloc(CMD_TEXT));
    }
    // Blocks taken out of circulation by HoldAllBut, owned by the fixture until TearDown frees
    // them. A test that frees them earlier must also clear this vector, or TearDown would free
    // them a second time.
    std::vector<CommandBlock*> held;
};

// The end of the text ends the run as normally as an end code would. The list of started types
// leaves out the line markers, so three rapids are listed although three CMD_LINE blocks were
// started as well; those are counted on their own.
TEST_F(LookaheadTest, AProgramWithoutEndCodeEndsAfterItsLastLine) {
    EXPECT_EQ(RunLines({"G0 X1", "G0 X2", "G0 X3"}), STOP_NORMAL);
    EXPECT_EQ(linesRead, 3) << "no line is read after the last";
    EXPECT_EQ(StartedTypes(), (Types{CMD_RAPID, CMD_RAPID, CMD_RAPID}));
    EXPECT_EQ(StartedOf(CMD_LINE).size(), 3u);
    EXPECT_NEAR(Position(0), 3.0, 1e-9);
}

// Emits a rapid and then a dwell in one call, and ends.
int32_t rapid_then_dwell(ExecEngine* e, CommandBlock* sequence) {
    // A call without an engine emits nothing and leaves the step as it is.
    if (!e) return 1;
    exec_add_command(e, block_new_rapid(AxisPoint{{1, 0, 0, 0}, POINT_MACHINE, 0x1}, Point4{}));
    exec_add_command(e, block_new_dwell(0.5));
    // A step of -1 marks the sequence as finished, so it is not called again and the pair is
    // emitted once.
    sequence->sequence.step = -1;
    return 1;
}

// The block emitted last is started first: rapid then dwell comes out as dwell then rapid. A
// sequence that needs a given order therefore has to emit its blocks backwards. The program is
// empty, so the sequence pushed onto the parse list by hand is the run's whole work.
TEST_F(LookaheadTest, BlocksEmittedInOneCallRunInReverseOrder) {
    Prepare({});
    blist_push_back(&engine->parseList, block_new_sequence(0, nullptr, rapid_then_dwell));
    EXPECT_EQ(Run(), STOP_NORMAL);
    EXPECT_EQ(StartedTypes(), (Types{CMD_DWELL, CMD_RAPID}));
}

// Emits one rapid that climbs while it travels.
int32_t climbing_rapid(ExecEngine* e, CommandBlock* sequence) {
    if (!e) return 1;
    // Mask 0x5 is bits 0 and 2: the first axis goes to 1 and the third to 2 in the same move.
    exec_add_command(e, block_new_rapid(AxisPoint{{1, 0, 2, 0}, POINT_MACHINE, 0x5}, Point4{}));
    sequence->sequence.step = -1;
    return 1;
}

// With RUN_RAPID_Z_SAFE set, the one rapid with mask 0x5 is started as two, 0x4 and then 0x1. The
// reversal seen with separately emitted blocks must not reach these halves, or the tool would
// travel sideways before it had risen.
TEST_F(LookaheadTest, AnEmittedRapidSplitForSafetyKeepsItsOrder) {
    ctl_set_run_flags(ctx, RUN_RAPID_Z_SAFE, 1);
    Prepare({});
    blist_push_back(&engine->parseList, block_new_sequence(0, nullptr, climbing_rapid));
    EXPECT_EQ(Run(), STOP_NORMAL);
    const auto rapids = StartedOf(CMD_RAPID);
    ASSERT_EQ(rapids.size(), 2u);
    EXPECT_EQ(rapids[0].copy.line.end.mask, 0x4) << "up first";
    EXPECT_EQ(rapids[1].copy.line.end.mask, 0x1);
    ctl_set_run_flags(ctx, RUN_RAPID_Z_SAFE, 0);
}

// The four good lines still run although the fifth is faulty, and its number is 4. G999 and M777
// are both unknown, so the parser makes two records: the first moves to the context and gives the
// stop text, the second remains in the engine's list.
TEST_F(LookaheadTest, AParseErrorStopsAtItsLineAfterTheLinesBefore) {
    EXPECT_EQ(RunLines({"G0 X1", "G0 X2", "G0 X3", "G0 X4", "G0 X5 G999 M777"}), STOP_PARSE_ERROR);
    EXPECT_EQ(StartedTypes(), (Types{CMD_RAPID, CMD_RAPID, CMD_RAPID, CMD_RAPID}));
    ASSERT_NE(ctx->errorRecord, nullptr);
    EXPECT_EQ(ctx->errorRecord->code, IERR_UNKNOWN_CODE);
    EXPECT_EQ(ctx->errorRecord->line, 4);
    EXPECT_EQ(StopText(), "Unknown Code");
    ASSERT_EQ(engine->errors->count, 1u) << "the second record stays with the parser";
    EXPECT_EQ(static_cast<ErrorRecord*>(list_first_data(engine->errors))->line, 4);
    // The record belongs to the context once the run has stopped. It is deleted here and the
    // pointer cleared, so that nothing later can use or delete it again.
    delete ctx->errorRecord;
    ctx->errorRecord = nullptr;
}

// With RUN_OPTIONAL_SKIP set, the line that begins with a slash gives neither a rapid nor a line
// marker: three lines in, two markers out, and the axis ends at 2 without a visit to 5.
TEST_F(LookaheadTest, ABlockSkippedByBlockSkipLeavesNoLine) {
    ctl_set_run_flags(ctx, RUN_OPTIONAL_SKIP, 1);
    EXPECT_EQ(RunLines({"G0 X1", "/G0 X5", "G0 X2"}), STOP_NORMAL);
    EXPECT_EQ(StartedOf(CMD_LINE).size(), 2u);
    EXPECT_EQ(StartedTypes(), (Types{CMD_RAPID, CMD_RAPID}));
    EXPECT_NEAR(Position(0), 2.0, 1e-9);
}

// The arc runs from X1 to X4, a chord of 3, which needs a radius of at least 1.5; R1 cannot span
// it. The rapid before it still runs, and the third line is never read.
TEST_F(LookaheadTest, InterpreterErrorsEndTheRunWithTheirText) {
    EXPECT_EQ(RunLines({"G0 X1", "G2 X4 Y0 R1", "G0 X2"}), STOP_PARSE_ERROR);
    EXPECT_EQ(StopText(), interp_error_text(IERR_RADIUS_TOO_SMALL));
    EXPECT_EQ(StartedTypes(), (Types{CMD_RAPID}));
    EXPECT_EQ(linesRead, 2) << "interpretation stops at the faulty line";
    delete ctx->errorRecord;
    ctx->errorRecord = nullptr;
}

// A run's end shows the error in the operator's language, wherever in the
// pipeline it arose: the parser's record, the interpreter's result, the
// look-ahead's limit check.
struct TranslatedError {
    // Also used as the name of the test instance, so it may hold no spaces or punctuation.
    const char* stage;
    std::vector<std::string> lines;
    // Run flags set for the run and cleared after it; 0 leaves the flags alone.
    uint32_t runFlags;
    // The text before translation; the test puts the brackets of its translator around it.
    const char* english;
};

class TranslatedErrorTest : public LookaheadTest, public ::testing::WithParamInterface<TranslatedError> {};

TEST_P(TranslatedErrorTest, TheRunEndsWithTheTranslatedText) {
    kernel_services().translate = [](const std::string& text) { return "<" + text + ">"; };
    if (GetParam().runFlags) ctl_set_run_flags(ctx, GetParam().runFlags, 1);
    EXPECT_EQ(RunLines(GetParam().lines), STOP_PARSE_ERROR);
    EXPECT_EQ(StopText(), std::string("<") + GetParam().english + ">");
    if (GetParam().runFlags) ctl_set_run_flags(ctx, GetParam().runFlags, 0);
}

// In each row a good rapid to X1 comes first and the second line is the faulty one. The limit row
// needs both of its flags: the feed to X25 is refused with the machine marked as homed and the
// soft limits switched on.
INSTANTIATE_TEST_SUITE_P(
    Stages, TranslatedErrorTest,
    ::testing::Values(TranslatedError{"Parser", {"G0 X1", "G0 X5 G999"}, 0, "Unknown Code"},
                      TranslatedError{"Interpreter", {"G0 X1", "G2 X4 Y0 R1"}, 0, "Specified RADIUS is TOO SMALL"},
                      TranslatedError{
                          "LimitCheck",
                          {"G0 X1", "G1 X25 F10"},
                          RUN_HOMED | RUN_SOFT_LIMITS,
                          "Motion Exceeds Soft Limits! Correct program, or change or disable Soft Limits."}),
    [](const ::testing::TestParamInfo<TranslatedError>& info) { return std::string(info.param.stage); });

struct EmptyStage {
    int32_t (*stage)(ExecEngine*);
    int32_t code;
    const char* text;
};

class EmptyStageTest : public LookaheadTest, public ::testing::WithParamInterface<EmptyStage> {};

// Prepare has loaded a line, but no step has run yet, so the buffer that the stage reads from is
// still empty. The direct call returns 0 and leaves an error behind, and the Run after it ends
// with that error although the loaded program itself is valid.
TEST_P(EmptyStageTest, AStageCalledWithNothingToDoEndsTheRunWithItsText) {
    Prepare({"G0 X1"});
    EXPECT_EQ(GetParam().stage(engine), 0);
    EXPECT_EQ(Run(), STOP_PARSE_ERROR);
    EXPECT_EQ(StopText(), GetParam().text);
    delete ctx->errorRecord;
    ctx->errorRecord = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Stages, EmptyStageTest,
                         ::testing::Values(EmptyStage{exec_stage_comp, 3, "PARSE Buffer empty"},
                                           EmptyStage{exec_stage_interpret, 4, "INTERPRET Buffer empty"},
                                           EmptyStage{exec_stage_comp_out, 7, "Cutter Comp Buffer empty"}));

// With nothing pending the call returns 0, yet the node is filled in completely: it gets an error
// block that carries the code and text, and the end handler. A caller must not take 0 to mean that
// the node was left untouched.
TEST_F(LookaheadTest, TakingFromAnEmptyPendingBufferGivesItsError) {
    Prepare({});
    QueueNode* node = node_alloc();
    EXPECT_EQ(exec_take_ready(engine, node), 0);
    ASSERT_NE(node->block, nullptr);
    EXPECT_EQ(node->block->type, CMD_ERROR);
    EXPECT_EQ(node->block->error.code, IERR_PENDING_BUFFER_EMPTY);
    EXPECT_STREQ(node->block->error.text, "PENDING Buffer empty");
    EXPECT_EQ(node->handler, &handler_end);
    node_free(node);
}

// Nine free blocks are too few for a step to go ahead. Each of the first sixteen steps returns 0
// without reading a line or stopping the run, which gives running commands time to return their
// blocks. What happens after the sixteenth is covered by the tests that follow.
TEST_F(LookaheadTest, WithFewFreeBlocksTheStepWaitsSixteenTimes) {
    Prepare({"G0 X1"});
    HoldAllBut(9);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(exec_step(engine), 0) << i;
    EXPECT_EQ(linesRead, 0) << "nothing done while waiting";
    EXPECT_EQ(ctx->stopCode, STOP_NONE);
}

// No block comes back here, as the test itself holds them, so waiting cannot help. Once the waits
// are used up, the run must stop with the memory error.
TEST_F(LookaheadTest, AStarvedPoolEndsTheRunInsteadOfHanging) {
    Prepare({"G0 X1", "G0 X2"});
    HoldAllBut(5);
    EXPECT_EQ(Run(), STOP_PARSE_ERROR);
    EXPECT_EQ(StopText(), "Out of Memory Error");
    delete ctx->errorRecord;
    ctx->errorRecord = nullptr;
}

// An error that found no free block is kept as a bare type and code in the engine. The first half
// has no block at all, so a single step must write the stop code and the record without one; the
// second half has free blocks and takes the usual way through an error block.
TEST_F(LookaheadTest, AnErrorWithoutABlockIsMadeLaterOrEndsTheRun) {
    Prepare({"G0 X1"});
    // Marks the input as read to its end, so the deferred error is what is left to handle and not
    // the loaded line.
    engine->flags |= ENGINE_END_OF_INPUT;
    engine->deferredType = CMD_ERROR;
    engine->deferredCode = IERR_OUT_OF_MEMORY;
    // The pool is emptied after Prepare, so that loading the program is not what runs short.
    HoldAllBut(0);
    exec_step(engine);
    EXPECT_EQ(ctx->stopCode, STOP_PARSE_ERROR) << "nothing in flight: the run ends at once";
    ASSERT_NE(ctx->errorRecord, nullptr);
    EXPECT_EQ(ctx->errorRecord->code, IERR_OUT_OF_MEMORY);
    delete ctx->errorRecord;
    ctx->errorRecord = nullptr;

    // The blocks return to the pool for the second half, and the vector is cleared because
    // TearDown would otherwise free them again.
    for (CommandBlock* b : held) block_free(b);
    held.clear();
    Prepare({"G0 X1"});
    // Prepare has set the engine up anew, so the deferred error is entered a second time.
    engine->flags |= ENGINE_END_OF_INPUT;
    engine->deferredType = CMD_ERROR;
    engine->deferredCode = IERR_OUT_OF_MEMORY;
    EXPECT_EQ(Run(), STOP_PARSE_ERROR) << "with a free block the error block is made";
    EXPECT_EQ(StopText(), "Out of Memory Error");
    delete ctx->errorRecord;
    ctx->errorRecord = nullptr;
}

// Compensation is switched on directly, without a program, and the pool is then held down to nine
// free blocks. When waiting has not helped, the step gives up what compensation holds back instead
// of ending the run with a memory error.
TEST_F(LookaheadTest, CompensationHoldingThePoolGetsItsWarningAndARestart) {
    Prepare({});
    CommandBlock* start = block_new_comp_start(CMD_COMP_START_LEFT, nullptr, 0, 1);
    comp_begin(start);
    // The start block is still the test's own after comp_begin and is freed here.
    block_free(start);
    HoldAllBut(9);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(exec_step(engine), 0);
    // The seventeenth step is the one that acts, after sixteen that waited.
    exec_step(engine);
    Types parse;
    for (CommandBlock* b = engine->parseList.first; b; b = b->next) parse.push_back(b->type);
    // The restart waits in the parse list as a mode command, while the cancel has already moved on
    // to the compensation list, behind the warning.
    EXPECT_EQ(parse, (Types{CMD_COMP_MODE})) << "a cancel and a restart of compensation";
    // The cancel released the warning that compensation kept.
    ASSERT_EQ(engine->compList.count, 2u);
    const CommandBlock* warning = engine->compList.first;
    EXPECT_EQ(warning->type, CMD_MESSAGE);
    EXPECT_STREQ(warning->message.text, "Cutter Comp Warning: Too many Non-Motion events.");
    EXPECT_EQ(warning->message.flags, MSG_WARNING | MSG_WAIT);
    EXPECT_EQ(warning->next->type, CMD_COMP_CANCEL);
    // The kept warning now sits in the compensation list, so the state must no longer point to it.
    EXPECT_EQ(comp_state().kept, nullptr);
}

class RunFromLineTest : public LookaheadTest {};

TEST_F(RunFromLineTest, AtTheTargetOnlyTheMarkerRuns) {
    ctx->startLine = 2;
    EXPECT_EQ(RunLines({"G0 X0", "G0 Y0", "G0 X2"}), STOP_NORMAL);
    EXPECT_EQ(StartedTypes(), (Types{CMD_RUN_FROM_LINE, CMD_RAPID}));
}

// The skipped lines lead to X2 Y3 Z1 while the machine stands at zero. The third axis has to rise,
// so mask 0x4 goes first and 0x3 follows at the new height; the start line then takes X on to 4.
TEST_F(RunFromLineTest, TheThirdAxisRisesFirstAndAlone) {
    ctx->startLine = 2;
    EXPECT_EQ(RunLines({"G0 Z1", "G0 X2 Y3", "G0 X4"}), STOP_NORMAL);
    EXPECT_EQ(StartedTypes(), (Types{CMD_RUN_FROM_LINE, CMD_MESSAGE, CMD_FEED_MOVE, CMD_FEED_MOVE, CMD_RAPID}));
    const auto moves = StartedOf(CMD_FEED_MOVE);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].copy.line.end.mask, 0x4);
    EXPECT_DOUBLE_EQ(moves[0].copy.line.end.v[2], 1.0);
    EXPECT_EQ(moves[1].copy.line.end.mask, 0x3);
    EXPECT_EQ(pauses.size(), 1u) << "the operator confirms the positioning move";
    EXPECT_NEAR(Position(0), 4.0, 1e-9);
    EXPECT_NEAR(Position(1), 3.0, 1e-9);
    EXPECT_NEAR(Position(2), 1.0, 1e-9);
}

// The machine stands at 2 on the third axis and the skipped line leads to 0.5, which is down. The
// order is therefore the reverse of the rising case: X travels at the old height and the third
// axis comes down after it.
TEST_F(RunFromLineTest, TheThirdAxisFallsLast) {
    ctx->axes[2].position = 2.0;
    ctx->startLine = 1;
    EXPECT_EQ(RunLines({"G0 X1 Z0.5", "G0 X4"}), STOP_NORMAL);
    const auto moves = StartedOf(CMD_FEED_MOVE);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].copy.line.end.mask, 0x1) << "X alone at the high Z (Y does not move)";
    EXPECT_EQ(moves[1].copy.line.end.mask, 0x4);
    EXPECT_DOUBLE_EQ(moves[1].copy.line.end.v[2], 0.5);
}

TEST_F(RunFromLineTest, TheLatheMovesEveryAxisInOneFeed) {
    kernel_services().latheDialect = true;
    ctx->axes[2].position = 2.0;
    ctx->startLine = 1;
    EXPECT_EQ(RunLines({"G0 X1 Z0.5", "G0 X4"}), STOP_NORMAL);
    // Put back before the checks, because a failing ASSERT_EQ leaves the test at once and the
    // setting lies outside this fixture.
    kernel_services().latheDialect = false;
    EXPECT_EQ(StartedTypes(), (Types{CMD_RUN_FROM_LINE, CMD_MESSAGE, CMD_FEED_MOVE, CMD_RAPID}));
    const auto moves = StartedOf(CMD_FEED_MOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].copy.line.end.mask, 0x5) << "X and the third axis together (Y does not move)";
    EXPECT_DOUBLE_EQ(moves[0].copy.line.end.v[0], 1.0);
    EXPECT_DOUBLE_EQ(moves[0].copy.line.end.v[2], 0.5);
    EXPECT_EQ(pauses.size(), 1u) << "the operator confirms the positioning move";
}

// Blocks that hold the look-ahead until they have run (a pause that syncs the
// position, a skip move on an enabled input) are freed unexecuted before the
// start line; the run must still read on and end at the last line.
struct HeldLookAheadCase {
    // Shown in failure messages and turned into the name of the test instance.
    const char* name;
    std::vector<std::string> program;
    int startLine;
};

// GoogleTest finds this overload by the argument's type and prints the case name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const HeldLookAheadCase& c, std::ostream* os) { *os << c.name; }

class RunFromLinePastHeldLookAheadTest : public RunFromLineTest,
                                         public ::testing::WithParamInterface<HeldLookAheadCase> {};

TEST_P(RunFromLinePastHeldLookAheadTest, TheRunEndsAtTheLastLine) {
    const HeldLookAheadCase& c = GetParam();
    ctx->inputs.Set(4, true);  // a skip that did run would end at once
    ctx->startLine = c.startLine;
    Prepare(c.program);
    EXPECT_EQ(Run(5, 200000), STOP_NORMAL) << c.name;
    const Types started = StartedTypes();
    EXPECT_EQ(std::count(started.begin(), started.end(), CMD_PAUSE), 0) << "skipped before the start line";
    EXPECT_EQ(std::count(started.begin(), started.end(), CMD_SKIP_MOVE), 0) << "skipped before the start line";
    // X3 Y1 is the end of the last motion line in each program, so reaching it shows that the
    // look-ahead was released and read on.
    EXPECT_NEAR(Position(0), 3.0, 1e-9) << c.name;
    EXPECT_NEAR(Position(1), 1.0, 1e-9) << c.name;
}

// Each start line lies behind the blocks that hold the look-ahead: after one, after three in a
// row, or after a line that holds both kinds. The last program has no end code, so there the end
// of the text has to end the run.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunFromLinePastHeldLookAheadTest,
    ::testing::Values(HeldLookAheadCase{"pause", {"G0 X1", "M0 Q1", "G0 X2", "G0 X3 Y1", "M2"}, 2},
                      HeldLookAheadCase{"skip", {"G0 X1", "G31 X1.5 F10 H5", "G0 X2", "G0 X3 Y1", "M2"}, 2},
                      HeldLookAheadCase{"both", {"M0 Q1", "G31 X1.5 F10 H5", "M0 Q1", "G0 X3 Y1", "M2"}, 3},
                      HeldLookAheadCase{"in one line", {"G0 X1", "M0 Q1 G31 X2 F10 H5", "G0 X3 Y1"}, 2}),
    [](const ::testing::TestParamInfo<HeldLookAheadCase>& info) {
        std::string name = info.param.name;
        // Test names may not contain spaces, so "in one line" becomes "in_one_line".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace
