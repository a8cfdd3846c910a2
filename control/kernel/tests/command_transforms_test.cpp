/*
 * Checks the transforms, which take one command block and answer with the same block, a
 * replacement, or null when nothing is to be run directly. The fixture hands the transforms a fake
 * engine through three callbacks: one for the interpreter, one for the list of interpreted blocks
 * and one for the command handlers. A transform takes over the block it is given, so a test frees
 * only what comes back, and some tests compare the pool's free count to prove that replaced blocks
 * were returned.
 */
#include <gtest/gtest.h>

#include <vector>

#include "control/kernel/core/block_list.h"
#include "control/kernel/exec/command_transforms.h"
#include "control/kernel/interp/interp_context.h"

namespace {

// A stand-in for the execution engine: an interpreter and an INTERPRET buffer.
struct FakeEngine {
    InterpreterContext* interp = interp_create(parse_context_create(), nullptr);
    BlockList interpreted;
    int lookaheads = 0;
    // When set, the lookahead puts a dwell in front of the list, imitating a handler that needs
    // something done before the move.
    bool insertAhead = false;
    // Runs after TearDown, since the engine is a member of the fixture, and returns blocks that a
    // test left queued.
    ~FakeEngine() {
        blist_free_all(&interpreted);
        interp_destroy(interp);
    }
};

// An ExecEngine pointer in these tests is really the address of a FakeEngine. It may only be
// passed along and cast back here, never dereferenced as an ExecEngine.
FakeEngine* fake(ExecEngine* e) { return reinterpret_cast<FakeEngine*>(e); }

int32_t rapid_lookahead(void* engine, void* block, int32_t message) {
    FakeEngine* f = fake(static_cast<ExecEngine*>(engine));
    if (message == HM_LOOKAHEAD) {
        ++f->lookaheads;
        if (f->insertAhead) blist_push_front(&f->interpreted, block_new_dwell(1));
    }
    (void)block;
    return 1;
}

class TransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        TransformEngineAccess access;
        access.interpreter = [](ExecEngine* e) { return fake(e)->interp; };
        access.interpretedList = [](ExecEngine* e) { return &fake(e)->interpreted; };
        // Only rapids get a handler, so the lookahead count rises for no other type.
        access.handler = [](ExecEngine*, uint32_t type) -> CommandHandler {
            return type == CMD_RAPID ? rapid_lookahead : nullptr;
        };
        transform_set_engine_access(access);
        table = transform_table_copy();
        free_before = pool_free_count();
    }
    void TearDown() override {
        transform_table_free(table);
        transform_set_engine_access({});
    }
    ExecEngine* engine() { return reinterpret_cast<ExecEngine*>(&f); }
    // Looks the transform up by the block's own type and calls it unchecked, so it suits only
    // types that have an entry; a rapid would call null.
    CommandBlock* apply(CommandBlock* b) { return transform_get(table, b->type)(engine(), b); }

    FakeEngine f;
    TransformHandler* table = nullptr;
    uint32_t free_before = 0;
};

// A type without a transform gives null, and so does a missing table, so a caller has to test the
// result before calling it.
TEST_F(TransformTest, DefaultTableEntries) {
    EXPECT_EQ(transform_get(table, CMD_OUTPUT_ON), &transform_output_spindle);
    EXPECT_EQ(transform_get(table, CMD_RAPID), nullptr);
    EXPECT_EQ(transform_get(table, 74), nullptr);
    EXPECT_EQ(transform_get(nullptr, CMD_OUTPUT_ON), nullptr);
}

TEST_F(TransformTest, OutputZeroStandsForTheSpindle) {
    CommandBlock* other = block_new_output(true, 3);
    EXPECT_EQ(apply(other), other);
    block_free(other);

    CommandBlock* off = apply(block_new_output(false, 0));
    EXPECT_EQ(off->type, static_cast<uint32_t>(CMD_SPINDLE));
    EXPECT_EQ(off->intValue, 0);
    block_free(off);
    CommandBlock* on = apply(block_new_output(true, 0));
    EXPECT_EQ(on->intValue, 1);
    block_free(on);
    // The direction comes from the interpreter's mirror of the outputs: with output 8 off,
    // switching on gives 1, and with it on gives 2.
    f.interp->outputMirror.Set(8, true);
    CommandBlock* reverse = apply(block_new_output(true, 0));
    EXPECT_EQ(reverse->intValue, 2) << "output 8 reverses the spindle";
    block_free(reverse);
    EXPECT_EQ(pool_free_count(), free_before) << "replaced blocks are freed";
}

TEST_F(TransformTest, MovesBecomeRapidsOrCarryTheirFeedMove) {
    CommandBlock* aux = apply(block_new_aux_move({{1, 2, 3, 0}, 2, 0x4}, {}, 5));
    EXPECT_EQ(aux->type, static_cast<uint32_t>(CMD_RAPID));
    EXPECT_EQ(aux->line.end.v[2], 3.0);
    block_free(aux);

    CommandBlock* skip = block_new_skip_move({{1, 0, 0, 0}, 2, 1}, {}, 7, 3, 1, false, 0);
    EXPECT_EQ(apply(skip), skip);
    // The skip block itself is kept and gains a feed move at its own feed of 7. It owns that move,
    // so freeing the skip block is enough.
    ASSERT_NE(skip->skip.feedMove, nullptr);
    EXPECT_EQ(skip->skip.feedMove->line.feed, 7.0);
    block_free(skip);
    EXPECT_EQ(pool_free_count(), free_before);
}

TEST_F(TransformTest, MachineMoveWaitsAtTheFrontUnlessSomethingWasInsertedAhead) {
    // The list was empty, so after the lookahead the converted rapid is still at the front. It
    // stays queued there and null tells the caller that there is no block to take.
    EXPECT_EQ(apply(block_new_machine_move({{1, 0, 0, 0}, 0, 1}, {})), nullptr);
    ASSERT_EQ(f.interpreted.count, 1u);
    EXPECT_EQ(f.interpreted.first->type, static_cast<uint32_t>(CMD_RAPID));
    EXPECT_EQ(point_kind(f.interpreted.first->line.end), static_cast<uint32_t>(POINT_MACHINE));
    EXPECT_EQ(f.lookaheads, 1);

    // The lookahead now puts a dwell before the new rapid. The transform unlinks that dwell and
    // returns it, as it has to run first, and the caller becomes its owner.
    f.insertAhead = true;
    CommandBlock* ahead = apply(block_new_machine_move({{2, 0, 0, 0}, 0, 1}, {}));
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(ahead->type, static_cast<uint32_t>(CMD_DWELL));
    EXPECT_FALSE(blist_contains(&f.interpreted, ahead));
    block_free(ahead);
}

TEST_F(TransformTest, SpindleLockRunsItsSequence) {
    CommandBlock* off = apply(block_new_spindle_lock(0));
    EXPECT_EQ(off->type, static_cast<uint32_t>(CMD_SPINDLE_MODE));
    block_free(off);

    f.interp->spindleDirection = 1;
    CommandBlock* seq = apply(block_new_spindle_lock(1));
    // The type has to be settled first, because the loop below calls the block's generator until
    // step turns negative. Each block it produces lands in the interpreted list.
    ASSERT_EQ(seq->type, static_cast<uint32_t>(CMD_SEQUENCE));
    while (seq->sequence.step >= 0) seq->sequence.generator(engine(), seq);
    std::vector<uint32_t> types;
    for (CommandBlock* b = f.interpreted.first; b; b = b->next) types.push_back(b->type);
    // With a spindle direction set, the mode change comes last, after a spindle command and a
    // wait.
    EXPECT_EQ(types, (std::vector<uint32_t>{CMD_SPINDLE, CMD_WAIT_SPINDLE, CMD_SPINDLE_MODE}));
    EXPECT_EQ(f.interpreted.last->intValue, 1);
    block_free(seq);

    EXPECT_EQ(transform_discard(engine(), block_new_spindle(1)), nullptr);
}

}  // namespace
