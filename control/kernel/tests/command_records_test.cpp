/*
 * Exercises the pooled command blocks: taking them through block_alloc and the block_new_* makers,
 * linking them in a BlockList, measuring their length, time and direction, and giving them back
 * with block_free. The pool is shared by the whole process, so the fixture compares the free count
 * with the pool size after each test and then rebuilds the pool. A test therefore has to free
 * every block it took, whether it still holds the block directly or through a list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "control/kernel/core/block_list.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/core/interp_errors.h"

namespace {

// Every test leaves the pool empty, so each can size it afresh.
class CommandPoolTest : public ::testing::Test {
protected:
    // The count is taken before pool_release, because a released pool can no longer show a leak.
    // Setting 512 again undoes a test that shrank the pool.
    void TearDown() override {
        EXPECT_EQ(pool_free_count(), pool_size()) << "a test leaked blocks";
        pool_release();
        pool_set_size(512);
    }
};

// The literal has 132 characters, five more than the 127 that fit a block's own text.
TEST_F(CommandPoolTest, AFixedMessageLongerThanABlockTextIsKeptWhole) {
    static const char* const kLong =
        "The machine is in wrong position to start at this line. The machine will make a linear move to the "
        "correct position if you continue.";
    CommandBlock* whole = block_new_fixed_message(false, true, kLong, 1);
    CommandBlock* shortOne = block_new_fixed_message(false, true, "Check the tool", 1);
    CommandBlock* copied = block_new_message(false, true, kLong, 1);
    ASSERT_TRUE(whole && shortOne && copied);
    // Comparing two char pointers compares addresses, so this shows that the block refers to the
    // caller's string itself. Text given to block_new_fixed_message must therefore outlive the
    // block.
    EXPECT_EQ(whole->message.wholeText, kLong);
    EXPECT_EQ(std::string(whole->message.text).size(), 127u);
    EXPECT_EQ(shortOne->message.wholeText, nullptr);
    EXPECT_STREQ(shortOne->message.text, "Check the tool");
    EXPECT_EQ(copied->message.wholeText, nullptr);
    for (CommandBlock* b : {whole, shortOne, copied}) block_free(b);
}

// With only four blocks the pool is soon empty. Both block_alloc and the makers report that by
// null, so callers have to check the result.
TEST_F(CommandPoolTest, ExhaustedPoolYieldsNullAndTheFreedSlotIsTakenNext) {
    pool_release();
    pool_set_size(4);
    std::vector<CommandBlock*> blocks;
    for (int i = 0; i < 4; ++i) blocks.push_back(block_new_spindle(1));
    for (CommandBlock* b : blocks) ASSERT_NE(b, nullptr);
    EXPECT_EQ(pool_free_count(), 0u);
    EXPECT_EQ(block_alloc(CMD_END), nullptr);
    EXPECT_EQ(block_new_rapid({}, {}), nullptr);

    block_free(blocks[2]);
    CommandBlock* again = block_alloc(CMD_DWELL);
    EXPECT_EQ(again, blocks[2]);
    EXPECT_EQ(again->type, static_cast<uint32_t>(CMD_DWELL));
    EXPECT_EQ(again->intValue, 0) << "a taken block is zeroed";
    // The vector still covers all four slots, since again is the same pointer as blocks[2].
    // Freeing again separately would be a second free.
    for (CommandBlock* b : blocks) block_free(b);
}

// The free count is the witness: the first free raises it by one, and the repeated,
// stack-allocated and null ones must leave it there.
TEST_F(CommandPoolTest, DoubleFreeAndForeignPointersAreIgnored) {
    CommandBlock* b = block_alloc(CMD_END);
    const uint32_t free_before = pool_free_count();
    block_free(b);
    EXPECT_EQ(pool_free_count(), free_before + 1);
    block_free(b);
    EXPECT_EQ(pool_free_count(), free_before + 1);
    CommandBlock outside{};
    block_free(&outside);
    block_free(nullptr);
    EXPECT_EQ(pool_free_count(), free_before + 1);
}

int g_discarded = 0;
int32_t count_discard(void*, void* block, int32_t message) {
    if (message == HM_DISCARD && block) ++g_discarded;
    return 1;
}

// Only the outer block is freed in each step. The count returns to its starting value only if the
// chained and feed moves go back to the pool with their owner.
TEST_F(CommandPoolTest, FreeingABlockReleasesWhatItOwns) {
    const uint32_t all = pool_free_count();
    CommandBlock* chained = block_new_feed_move({}, 1, {});
    block_free(block_new_error(chained, IERR_BAD_ARC, "x"));
    CommandBlock* skip = block_new_skip_move({}, {}, 1, 0, 1, false, 0);
    skip->skip.feedMove = block_new_feed_move({}, 1, {});
    block_free(skip);
    block_free(block_new_error_list(error_record_new(IERR_UNKNOWN_CODE, 3), IERR_UNKNOWN_CODE, nullptr));
    g_discarded = 0;
    // Freeing a callback block sends its handler HM_DISCARD exactly once, which is the handler's
    // chance to let go of its own data.
    block_free(block_new_callback(count_discard, nullptr));
    EXPECT_EQ(g_discarded, 1);
    EXPECT_EQ(pool_free_count(), all);

    // A copy does not share ownership, so both can be freed.
    CommandBlock* error = block_new_error(block_new_rapid({}, {}), IERR_BAD_ARC, "bad");
    CommandBlock* copy = block_copy(error);
    EXPECT_STREQ(copy->error.text, "bad");
    // The copy's link is cleared. If it were kept, freeing the copy would return the rapid to the
    // pool while the original still pointed at it.
    EXPECT_EQ(copy->error.chained, nullptr);
    block_free(copy);
    block_free(error);
    EXPECT_EQ(pool_free_count(), all);
}

TEST_F(CommandPoolTest, TextsAreCutAt127Characters) {
    const std::string long_text(300, 'x');
    CommandBlock* b = block_new_text(long_text.c_str());
    EXPECT_EQ(std::string(b->text.text), std::string(127, 'x'));
    block_free(b);
}

TEST_F(CommandPoolTest, BlockListsMoveBlocksWithoutCopying) {
    BlockList a, b;
    CommandBlock* x = block_new_int(CMD_OUTPUT_ON, 1);
    CommandBlock* y = block_new_int(CMD_OUTPUT_ON, 2);
    CommandBlock* z = block_new_int(CMD_OUTPUT_ON, 3);
    blist_push_back(&a, y);
    blist_push_front(&a, x);
    blist_insert_before(&a, nullptr, z);  // not a member: appended
    EXPECT_EQ(a.count, 3u);
    EXPECT_EQ(blist_first(&a), x);
    EXPECT_EQ(blist_last(&a), z);

    // Removing a block from a list that does not hold it answers false and changes nothing, so y
    // can still be taken out of list a.
    EXPECT_FALSE(blist_remove(&b, y));
    EXPECT_TRUE(blist_remove(&a, y));
    blist_push_back(&b, y);
    // List a holds 1, 3 and list b holds 2 at this point, so the append gives 2, 1, 3 and leaves a
    // empty.
    blist_append_list(&b, &a);
    EXPECT_EQ(a.count, 0u);
    EXPECT_EQ(a.first, nullptr);
    EXPECT_EQ(b.count, 3u);
    std::vector<int> order;
    for (CommandBlock* n = b.first; n; n = n->next) order.push_back(n->intValue);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
    // Walks the back links from 3 over 1 to 2, which the forward loop above cannot check.
    EXPECT_EQ(b.last->prev->prev, b.first);

    EXPECT_EQ(blist_pop_front(&b), x);  // returns the new first
    EXPECT_FALSE(blist_contains(&b, y));
    // Popping only unlinks y, so the test still owns it; the two blocks left in the list are freed
    // with the list.
    block_free(y);
    blist_free_all(&b);
    EXPECT_EQ(b.count, 0u);
}

TEST_F(CommandPoolTest, EndPointsAndLengths) {
    CommandBlock* dwell = block_new_dwell(2.5);
    EXPECT_EQ(dwell->intValue, 2500);
    EXPECT_EQ(block_end_point(dwell), nullptr);
    EXPECT_NEAR(block_time(dwell, 10), 2.5 / 60, 1e-12);

    CommandBlock* rapid = block_new_rapid({{3, 4, 0, 0}, 0, 0}, {0, 0, 0, 0});
    EXPECT_EQ(block_length(rapid), 0.0) << "an empty end mask has no length";
    // Mask bits 0 and 1 bring X and Y into the length: the square root of 9 + 16 is 5, and 5 at
    // feed 10 takes 0.5.
    rapid->line.end.mask = 0x3;
    EXPECT_DOUBLE_EQ(block_length(rapid), 5.0);
    double length = 0;
    EXPECT_DOUBLE_EQ(block_time(rapid, 10, &length), 0.5);
    EXPECT_DOUBLE_EQ(length, 5.0);

    CommandBlock* feed = block_new_feed_move({{3, 4, 0, 0}, 0, 0x3}, 2, {});
    EXPECT_DOUBLE_EQ(block_time(feed, 10), 2.5) << "the block's own feed wins";

    // A quarter arc of radius 1, counter-clockwise from (1,0) to (0,1).
    const double quarter = std::numbers::pi / 2;
    // Both arcs have their centre at (0,0). Mode 1 gives it as an offset from the start, (1,0) +
    // (-1,0), and mode 2 gives it absolutely.
    CommandBlock* relative =
        block_new_arc(CMD_ARC_CCW, {1, 0, 0, 0}, {{0, 1, 0, 0}, 2, 0x3}, {{-1, 0, 0, 0}, 1, 0x3}, PLANE_XY, 0, 1, 10);
    CommandBlock* absolute =
        block_new_arc(CMD_ARC_CCW, {1, 0, 0, 0}, {{0, 1, 0, 0}, 2, 0x3}, {{0, 0, 0, 0}, 2, 0x3}, PLANE_XY, 0, 1, 10);
    EXPECT_NEAR(block_length(relative), quarter, 1e-12);
    EXPECT_NEAR(block_length(absolute), quarter, 1e-12);
    absolute->type = CMD_ARC_CW;  // the long way round
    EXPECT_NEAR(block_length(absolute), 3 * quarter, 1e-12);

    Vec2 dir;
    ASSERT_TRUE(block_start_direction(relative, dir, 0, 1));
    EXPECT_NEAR(dir.x, 0, 1e-12);
    EXPECT_NEAR(dir.y, 1, 1e-12);
    // Depends on the type having been switched to clockwise above; counter-clockwise the direction
    // here would be (-1,0).
    ASSERT_TRUE(block_end_direction(absolute, dir, 0, 1));  // clockwise at (0,1)
    EXPECT_NEAR(dir.x, 1, 1e-12);
    EXPECT_NEAR(dir.y, 0, 1e-12);
    EXPECT_FALSE(block_start_direction(dwell, dir, 0, 1));

    for (CommandBlock* b : {dwell, rapid, feed, relative, absolute}) block_free(b);
}

// The low four bits of the mode hold the kind of point. The maker replaces just those, so 0x10
// survives.
TEST_F(CommandPoolTest, MachineMoveIsAlwaysInMachineCoordinates) {
    CommandBlock* b = block_new_machine_move({{1, 2, 3, 0}, 0x10, 0x7}, {});
    EXPECT_EQ(point_kind(b->line.end), static_cast<uint32_t>(POINT_MACHINE));
    EXPECT_EQ(b->line.end.mode & ~0xFu, 0x10u) << "the other mode bits are kept";
    block_free(b);
}

}  // namespace
