/*
 * Tests the execution engine's tables, its node and block pools, and the messages a command
 * receives during its life. Most tests use the engine that the simulated mill starts, while one
 * builds its own context to see creation fail. The pools are checked by comparing free counts
 * before and after, so each test must give back the nodes and blocks it takes.
 */
#include <gtest/gtest.h>

#include "control/kernel/exec/command_transforms.h"
#include "control/kernel/tests/exec_test_support.h"

namespace {

using exec_test::EngineFixture;

class ExecEngineTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        StartMill();
    }
};

TEST_F(ExecEngineTest, TheControllerStartsWithTheEngineAndItsTables) {
    EXPECT_NE(engine->interp, nullptr);
    EXPECT_EQ(engine->ctx, ctx);
    EXPECT_STREQ(ctx->commentChars, "(;");
    EXPECT_GE(node_pool_free_count(), 256);
    Prepare({});
    // COMMAND_TYPE_COUNT is one past the last type; the lookup answers null for it instead of
    // reading beyond the table.
    EXPECT_EQ(exec_get_handler(engine, COMMAND_TYPE_COUNT), nullptr);
    EXPECT_EQ(exec_get_handler(engine, CMD_AUX_MOVE), &nop_ok);
    EXPECT_EQ(exec_get_handler(engine, CMD_DWELL), &handler_dwell);
    EXPECT_EQ(exec_get_handler(engine, CMD_AUX_ON), nullptr) << "types without a default handler";
    EXPECT_NE(transform_get(engine->transforms, CMD_ARC_CW), nullptr);
}

TEST_F(ExecEngineTest, TheDefaultHandlerFallsBackOnlyWhereTheTableHasOne) {
    CommandBlock* aux = block_alloc(CMD_AUX_ON);
    EXPECT_EQ(handler_default(engine, aux, HM_LOOKAHEAD), 1) << "no default: 1 and nothing called";
    block_free(aux);

    CommandBlock* barrier = block_alloc(CMD_BARRIER);
    // Cleared beforehand, so that finding the flag set below can only come from the barrier
    // handler.
    ctl_set_run_flags(ctx, RUN_QUEUE_BARRIER, 0);
    EXPECT_EQ(handler_default(engine, barrier, HM_LOOKAHEAD), 1);
    EXPECT_TRUE(ctx->HasRunFlags(RUN_QUEUE_BARRIER)) << "the barrier handler ran";
    block_free(barrier);
    ctl_set_run_flags(ctx, RUN_QUEUE_BARRIER, 0);
}

TEST_F(ExecEngineTest, BackEndTypesAreAMaskOfTypesBelowEighty) {
    // No length is passed, so -1 ends the list. 80 and 100 are outside the range the mask covers.
    const int32_t types[] = {3, 7, 79, 80, 100, -1};
    exec_set_backend_types(engine, types);
    for (uint32_t t : {3u, 7u, 79u}) {
        CommandBlock b{};
        b.type = t;
        EXPECT_TRUE(exec_backend_type(engine, &b)) << t;
    }
    CommandBlock other{};
    other.type = CMD_LINE;
    EXPECT_FALSE(exec_backend_type(engine, &other));
}

TEST_F(ExecEngineTest, SubProgramTablesHaveAtLeastFiveEntries) {
    // 3 is raised to the minimum of 5, while 40 is above it and is kept.
    exec_set_max_subs(3);
    exec_set_max_sub_depth(40);
    EXPECT_EQ(exec_max_subs(), 5);
    EXPECT_EQ(exec_max_sub_depth(), 40);
    // These limits belong to no single engine, so they are set to 20 again lest later tests run
    // with 5 and 40.
    exec_set_max_subs(20);
    exec_set_max_sub_depth(20);
}

TEST_F(ExecEngineTest, AFreedNodeFreesItsBlockAndIsTakenNext) {
    const int freeNodes = node_pool_free_count();
    QueueNode* node = node_alloc();
    ASSERT_NE(node, nullptr);
    EXPECT_NE(node->backendStorage, nullptr) << "the simulation's storage is attached to every node";
    const uint32_t freeBlocks = pool_free_count();
    node->block = block_alloc(CMD_DWELL);
    node->flags = NODE_DRAIN_BEFORE;
    EXPECT_EQ(pool_free_count(), freeBlocks - 1);
    // Freeing the node also frees the dwell block it holds, so the test must not free that block
    // itself. The next allocation returns this same node, which is why its flags and block have to
    // be reset.
    node_free(node);
    EXPECT_EQ(pool_free_count(), freeBlocks);
    EXPECT_EQ(node_pool_free_count(), freeNodes);
    QueueNode* again = node_alloc();
    EXPECT_EQ(again, node);
    EXPECT_EQ(again->flags, 0u) << "a reused node starts clean";
    EXPECT_EQ(again->block, nullptr);
    node_free(again);
}

TEST_F(ExecEngineTest, ClearingTheQueuesFreesEveryNodeWithItsMessage) {
    Prepare({});
    Record(CMD_DWELL);
    const int freeNodes = node_pool_free_count();
    for (NodeList* list : {&ctx->pending, &ctx->sent}) {
        QueueNode* node = node_alloc();
        node->block = block_new_dwell(1);
        // Record has put the recorder in this table entry, so the nodes report what they are sent.
        node->handler = ctx->handlers[CMD_DWELL];
        node->next = list->first;
        list->first = list->last = node;
        list->count = 1;
    }
    exec_clear_queues(ctx);
    EXPECT_EQ(node_pool_free_count(), freeNodes);
    EXPECT_EQ(ctx->pending.count + ctx->sent.count, 0u);
    // Entries read type:message. Each node gets the same single message, whether it was still
    // pending or already sent.
    EXPECT_EQ(messages, (std::vector<std::string>{"7:8", "7:8"}));
}

TEST(ExecEngineCreationTest, AMissingCodeTableFailsTheEngine) {
    // A bare context without the fixture, since the engine must fail to start here.
    ControlContext context;
    context.codeTableName = "/nonexistent/Machine.COD";
    EXPECT_EQ(exec_create(&context), 0);
    EXPECT_EQ(context.engine, nullptr);
}

}  // namespace

namespace {

// Global because the callback is a plain function pointer and cannot capture a test's variables.
std::vector<int32_t> g_callbackMessages;

int32_t recording_callback(void*, void*, int32_t message) {
    g_callbackMessages.push_back(message);
    // Answering 1 to HM_POLL means done, so the runner polls once and goes on to HM_STOP; 0 would
    // make it poll again.
    return 1;
}

TEST_F(ExecEngineTest, ACallbackReceivesEveryMessageItself) {
    g_callbackMessages.clear();
    Prepare({});
    // Placed straight in the parse list, as the prepared program has no lines that could produce
    // it.
    blist_push_back(&engine->parseList, block_new_callback(recording_callback, nullptr));
    EXPECT_EQ(Run(), STOP_NORMAL);
    // The last message is the release of its block, which lets it free its argument.
    EXPECT_EQ(g_callbackMessages, (std::vector<int32_t>{HM_LOOKAHEAD, HM_QUEUED, HM_SEND, HM_START, HM_POLL, HM_STOP,
                                                        HM_FREE, HM_DISCARD}));
    g_callbackMessages.clear();
    block_free(block_new_callback(recording_callback, nullptr));
    EXPECT_EQ(g_callbackMessages, (std::vector<int32_t>{HM_DISCARD})) << "freed unexecuted, it is told";
}

}  // namespace
