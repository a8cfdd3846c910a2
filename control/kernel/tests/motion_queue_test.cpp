/*
 * Moves nodes by hand through the motion queue, from pending to sent, current and finished, and
 * checks when the next one may be sent and what a start or an end leaves in the context. The
 * back-end is a copy of the fixture's operations in which the tests decide when a motion is done.
 * Queue adds a node, ctl_send_next_node sends it, and Finish starts it if necessary and lets it
 * end. The tests near the end leave this path: one starts commands without a node of their own,
 * another runs a program on the simulator.
 */
#include <vector>

#include "control/kernel/core/block_list.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/exec/motion_queue.h"
#include "control/kernel/sim/sim_backend.h"
#include "control/kernel/core/node_list.h"
#include "control/kernel/tests/run_test_support.h"

namespace {

// The machine's answers that the queue waits for.
bool g_motionDone = false;

// The operations table holds plain functions, so the answer has to come from a global that the
// tests switch.
int motion_done(ControlContext*) { return g_motionDone ? 1 : 0; }

// Nothing more is sent until what was sent has finished.
int begin_drain(ControlContext* ctx) {
    // With nothing sent there is nothing to wait for, and the flag stays clear.
    if (ctx->nodesSent > 0) ctl_set_run_flags(ctx, RUN_WAIT_DRAIN, 1);
    return 1;
}

class MotionQueueTest : public run_test::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        StartMill();
        // The table is copied, so the replaced entries do not reach other users of the original.
        // The context points into this fixture from here on.
        ops = *ctx->ops;
        ops.ops_motion_done = motion_done;
        ops.ops_begin_drain = begin_drain;
        ctx->ops = &ops;
        // Room for four nodes and four moves, so that a refusal to send in these tests has another
        // cause unless a test lowers a limit.
        ctx->sendWindow = 4;
        ctx->maxMovesBuffered = 4;
        g_motionDone = false;
    }
    void TearDown() override {
        // Nodes still queued are cleared while the context exists, before the base fixture takes
        // it down.
        if (ctx) exec_clear_queues(ctx);
        RunFixture::TearDown();
    }

    // A node without handler that waits for the machine.
    QueueNode* Queue(uint32_t flags = NODE_COUNTS_MOTION, CommandBlock* block = nullptr) {
        // A new node is made with the node queued before it at hand, which is why lastQueued has
        // to be kept up to date below.
        QueueNode* node = ctl_new_node(ctx, ctx->lastQueued);
        node->flags = flags;
        node->block = block;
        node_list_push_back(ctx->pending, node);
        ctx->lastQueued = node;
        return node;
    }
    // Starts what was sent and lets the machine finish it.
    void Finish() {
        // Needs a node that has been sent or is already running. A failing ASSERT here leaves this
        // helper but not the test that called it.
        ASSERT_TRUE(ctx->sent.first || ctx->current);
        if (!ctx->current) ctl_start_next_node(ctx);
        g_motionDone = true;
        ASSERT_EQ(ctl_poll_current_node(ctx), 1);
        // Reset at once, or the next node would count as finished on its first poll.
        g_motionDone = false;
    }

    // Storage behind ctx->ops; it has to outlast each use of the context.
    ControllerOps ops{};
};

// A move counts as buffered from its sending until its end, not just until its start: movesSent is
// still in the way while the first one runs, and drops to 0 when it has finished.
TEST_F(MotionQueueTest, WithOneMoveBufferedTheSecondMoveWaitsForTheFirst) {
    ctx->maxMovesBuffered = 1;
    Queue();
    Queue();
    ASSERT_EQ(ctl_can_send(ctx), 1);
    ASSERT_EQ(ctl_send_next_node(ctx), 1);
    EXPECT_EQ(ctx->movesSent, 1);
    EXPECT_EQ(ctl_can_send(ctx), 0);
    ctl_start_next_node(ctx);
    EXPECT_EQ(ctl_poll_current_node(ctx), 0);  // still moving
    EXPECT_EQ(ctl_can_send(ctx), 0);
    Finish();
    EXPECT_EQ(ctx->movesSent, 0);
    EXPECT_EQ(ctl_can_send(ctx), 1);
}

// Two moves are out when the draining node reaches the head. It has to wait while the number sent
// goes from 2 to 1 to 0; the wait flag then clears by itself and the node may go.
TEST_F(MotionQueueTest, ANodeThatDrainsFirstIsSentOnlyWhenNothingIsSent) {
    Queue();
    Queue();
    QueueNode* waiting = Queue(NODE_DRAIN_BEFORE);
    ctl_send_next_node(ctx);
    ctl_send_next_node(ctx);
    EXPECT_EQ(ctx->pending.first, waiting);
    EXPECT_EQ(ctl_can_send(ctx), 0);
    Finish();
    EXPECT_EQ(ctl_can_send(ctx), 0);  // one is still out
    Finish();
    EXPECT_EQ(ctx->nodesSent, 0);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_WAIT_DRAIN));
    EXPECT_EQ(ctl_can_send(ctx), 1);
}

// Three of four moves are sent when the hold arrives. It is placed ahead of the fourth, and the
// request flag gives way to the active one. The window of 4 would still have room, so it is the
// hold that keeps further nodes back until all three have finished.
TEST_F(MotionQueueTest, AFeedHoldTakesEffectAfterTheMovesAlreadySent) {
    for (int i = 0; i < 4; ++i) Queue();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(ctl_send_next_node(ctx), 1);
    ctl_set_run_flags(ctx, RUN_FEEDHOLD_REQUEST, 1);
    ops.ops_feed_hold = nullptr;  // the kernel queues the hold itself
    ASSERT_EQ(ctl_feed_hold(ctx), 1);
    EXPECT_TRUE(ctx->HasRunFlags(RUN_HOLD_ACTIVE));
    EXPECT_FALSE(ctx->HasRunFlags(RUN_FEEDHOLD_REQUEST));
    QueueNode* hold = ctx->pending.first;
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(hold->block, nullptr);
    // The hold has no block, so its handler is what identifies it.
    EXPECT_EQ(hold->handler, exec_get_handler(ctx->engine, CMD_HOLD));
    for (int finished = 0; finished < 3; ++finished) {
        EXPECT_EQ(ctl_can_send(ctx), 0) << finished;
        Finish();
    }
    EXPECT_EQ(ctl_can_send(ctx), 1);
    EXPECT_EQ(ctx->pending.first, hold);
}

// Sending such a node stops nothing. The start returns 0 and passes the node's result on as the
// stop code, and the error block's code and text go into a record that takes its line from the
// context.
TEST_F(MotionQueueTest, ANodeWithAResultStopsTheRunWhenItsTurnComes) {
    ctx->line = 4;
    CommandBlock* error = block_new_error(nullptr, 1030, "Missing numbers");
    QueueNode* failing = Queue(0, error);
    failing->result = STOP_PARSE_ERROR;
    ctl_send_next_node(ctx);
    EXPECT_EQ(ctl_start_next_node(ctx), 0);
    EXPECT_EQ(ctx->stopCode, STOP_PARSE_ERROR);
    ASSERT_NE(ctx->errorRecord, nullptr);
    EXPECT_EQ(ctx->errorRecord->code, 1030);
    EXPECT_EQ(ctx->errorRecord->line, 4);
    EXPECT_EQ(ctx->errorRecord->text, "Missing numbers");
    delete ctx->errorRecord;
    ctx->errorRecord = nullptr;

    // The first stop and its nodes are cleared away so that the second result is seen on its own.
    ctx->stopCode = STOP_NONE;
    exec_clear_queues(ctx);
    Queue(0)->result = STOP_NORMAL;
    ctl_send_next_node(ctx);
    EXPECT_EQ(ctl_start_next_node(ctx), 0);
    EXPECT_EQ(ctx->stopCode, STOP_NORMAL);
}

// While a move runs, the current target is its end and the return value is its axis mask, 0x3 for
// the first two axes. When it has ended, the current target gives 0 and the last finished move
// answers instead; before any has finished, that call gives 0 too.
TEST_F(MotionQueueTest, TheTargetIsTheCurrentMoveThenTheLastFinishedMove) {
    const AxisPoint end{{2, -3, 0, 0}, POINT_MACHINE, 0x3};
    Queue(NODE_COUNTS_MOTION, block_new_feed_move(end, 10, Point4{}));
    ctl_send_next_node(ctx);
    ctl_start_next_node(ctx);
    double target[4] = {};
    EXPECT_EQ(ctl_current_target(ctx, target), 0x3);
    EXPECT_DOUBLE_EQ(target[1], -3);
    EXPECT_EQ(ctl_get_target_position(ctx, target), 0);  // nothing finished yet
    Finish();
    EXPECT_EQ(ctl_current_target(ctx, target), 0);
    ASSERT_EQ(ctl_get_target_position(ctx, target), 1);
    EXPECT_DOUBLE_EQ(target[0], 2);
    // A set position moves nothing: the target stays where the move ended.
    const AxisPoint shift{{7, 7, 7, 0}, POINT_MACHINE, 0x7};
    Queue(0, block_new_set_position(shift, Point4{}, Point4{}, false));
    ctl_send_next_node(ctx);
    Finish();
    EXPECT_DOUBLE_EQ(ctx->lastTarget[0], 2);
    EXPECT_EQ(ctx->lastCommandType, CMD_FEED_MOVE);
}

// What the test handler (as the message) and its hook (100 + the message) got.
std::vector<int32_t> g_messages;
// Makes the handler below report an operator stop when it is started.
bool g_failAtStart = false;

int32_t acts_at_start(void*, void* second, int32_t message) {
    g_messages.push_back(message);
    // The second argument is used as a node even when the command has none from the pool; a
    // handler reports failure by writing its result there.
    if (g_failAtStart && message == HM_START) static_cast<QueueNode*>(second)->result = STOP_OPERATOR;
    return 1;
}

int32_t watching_hook(void*, void*, int32_t message) {
    // The offset of 100 lets one list show both who got a message and in which order.
    g_messages.push_back(100 + message);
    return 1;
}

// Does nothing; that the back-end has such a function at all is what matters.
void prepares_nothing(ControlContext*, QueueNode*, QueueNode*) {}

// A ready command that lets its queuing, sending and polling pass starts
// without a node on a back-end that prepares none and goes through the
// rest of its life at once: its handler and hook get the messages they take
// in a node's order, the machine's target is its end, and its block goes
// back to the pool. Any other command waits for a node of its own.
TEST_F(MotionQueueTest, ACommandThatNeedsNoNodeStartsWithoutOne) {
    // The passes that a command must ignore before it may start without a node.
    constexpr uint8_t kPassed = handler_message_bit(HM_QUEUED) | handler_message_bit(HM_SEND) |
                                handler_message_bit(HM_POLL);
    constexpr uint8_t kStop = handler_message_bit(HM_STOP), kFree = handler_message_bit(HM_FREE);
    constexpr uint8_t kStart = handler_message_bit(HM_START), kPoll = handler_message_bit(HM_POLL);
    struct Case {
        const char* name;
        uint8_t ignored;  // the node messages the handler declares it ignores
        uint8_t hooked;   // the messages a hook takes
        bool prepares, fails;
        // 1 means started and finished, 0 left in the pending list for a node of its own, and -1
        // started but failed.
        int expected;
        std::vector<int32_t> messages;
    };
    // The rows change one condition at a time. A hook on the start gets the message in place of
    // the handler, whereas a hook on the polls is enough to demand a node. The failing row does
    // not ignore the free message, so its handler still gets it after the failed start.
    const Case cases[] = {
        {"it acts at its start alone", kPassed | kStop | kFree, 0, false, false, 1, {HM_START}},
        {"it also stops", kPassed | kFree, 0, false, false, 1, {HM_START, HM_STOP}},
        {"a hook takes its start", kPassed | kStop | kFree, kStart, false, false, 1, {100 + HM_START}},
        {"a hook takes its polls", kPassed | kStop | kFree, kPoll, false, false, 0, {}},
        {"it polls", kPassed & ~kPoll, 0, false, false, 0, {}},
        {"the back-end prepares nodes", kPassed | kStop | kFree, 0, true, false, 0, {}},
        {"it fails at its start", kPassed | kStop, 0, false, true, -1, {HM_START, HM_FREE}},
    };
    CommandHandler table[COMMAND_TYPE_COUNT] = {};
    table[CMD_RAPID] = acts_at_start;
    CommandHandler* const handlers = ctx->engine->handlers;
    ctx->engine->handlers = table;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handler_declare_ignored(acts_at_start, c.ignored);
        ctx->messageHooks[CMD_RAPID] = {c.hooked ? watching_hook : nullptr, c.hooked};
        ops.ops_prepare_node = c.prepares ? &prepares_nothing : nullptr;
        g_messages.clear();
        g_failAtStart = c.fails;
        ctx->stopCode = STOP_NONE;
        ctx->lastTarget = {};
        // Counted before the rapid is made, so an equal count later shows that its block went back
        // to the pool.
        const uint32_t freeBlocks = pool_free_count();
        const int freeNodes = node_pool_free_count();
        CommandBlock* rapid = block_new_rapid(AxisPoint{{1.5, -2, 0, 0}, POINT_MACHINE, 0x3}, Point4{});
        blist_push_back(&ctx->engine->pendingList, rapid);

        EXPECT_EQ(ctl_start_without_node(ctx), c.expected);
        EXPECT_EQ(g_messages, c.messages);
        EXPECT_EQ(node_pool_free_count(), freeNodes);
        if (c.expected == 0) {
            EXPECT_EQ(ctx->engine->pendingList.first, rapid);
            // A refused command stays in the pending list, so the test takes it out before freeing
            // it; otherwise the list would keep a dangling pointer into the next case.
            blist_remove(&ctx->engine->pendingList, rapid);
            block_free(rapid);
            continue;
        }
        EXPECT_EQ(ctx->engine->pendingList.first, nullptr);
        EXPECT_EQ(pool_free_count(), freeBlocks);
        // lastTarget was zeroed for this case, so 1.5 can come from this rapid alone, and a failed
        // start must leave it at 0.
        EXPECT_DOUBLE_EQ(ctx->lastTarget[0], c.fails ? 0 : 1.5);
        EXPECT_EQ(ctx->stopCode, c.fails ? STOP_OPERATOR : STOP_NONE);
    }
    // The declaration belongs to the handler function and the table is local to this test, so both
    // are undone before the test ends.
    handler_declare_ignored(acts_at_start, 0);
    ctx->messageHooks[CMD_RAPID] = {};
    ctx->engine->handlers = handlers;
    ctx->stopCode = STOP_NONE;
}

TEST_F(MotionQueueTest, ATrippedLimitSwitchRefusesTheRun) {
    // Back to the simulator's own operations, as this test needs its limit switches and not the
    // replaced answers.
    ctx->ops = &sim_operations();
    ctx->axes[0].position = -25;  // past the negative limit
    RunProgram("G0 X1\r\nM2\r\n");
    // The refusal comes before any start: neither flag is set, the operator gets the message, and
    // the axis stays at -25.
    EXPECT_FALSE(ctx->HasRunFlags(RUN_RUNNING | RUN_STARTING));
    ASSERT_EQ(host.ProgramMessages().size(), 1u);
    EXPECT_EQ(host.ProgramMessages()[0], "LIMIT HIT!  Move away before running.");
    EXPECT_FALSE(document.running);
    EXPECT_DOUBLE_EQ(At(0), -25);
}

}  // namespace
