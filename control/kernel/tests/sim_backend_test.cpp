/*
 * Drives single command blocks through the handlers of the simulated machine and checks the
 * planned rates, axis positions, outputs and published changes that result. A motion test builds a
 * block with Rapid or Feed, hands it to Run, moves the manual clock with Advance and asks Finished
 * whether the move is over, while Plan shows the numbers worked out for each axis. Time passes
 * when a test advances the clock, so durations can be checked to the millisecond. The tests share
 * one node, and its old block has to be freed before another is put in.
 */
#include <cmath>

#include "control/kernel/machine/backend_registry.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/machine/machine_view.h"
#include "control/kernel/machine/position_server.h"
#include "control/kernel/sim/sim_backend.h"
#include "control/kernel/sim/sim_clock.h"
#include "control/kernel/tests/control_test_support.h"

namespace {

using control_test::ControllerFixture;

// Runs single command blocks through the simulation's handlers on a queue
// node of its own, as the motion queue does.
class SimulationTest : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        // The two settings go in straight after the first line of the configuration text. The
        // reset list names 12 twice and also 600, which is not among the ValidOUT0 numbers, so the
        // reset test runs with a repeated and an unlisted entry.
        std::string config = control_test::kThreeAxisMill;
        config.insert(config.find('\n') + 1, "ValidOUT0=12 13 101\nAuxResetOutputs=12 12 600 13\n");
        Start(config);
        // Comes after Start because the call goes through ctx->ops. Plan reads what it leaves in
        // node.backendStorage.
        ctx->ops->ops_node_storage_alloc(ctx, &node);
    }
    // The block and the node storage are released first, since freeing the storage still needs
    // ctx; the base fixture goes last.
    void TearDown() override {
        block_free(node.block);
        node.block = nullptr;
        ctx->ops->ops_node_storage_free(ctx, &node);
        ControllerFixture::TearDown();
    }

    // The arrays in the plan are indexed by axis, so index 0 belongs to mask bit 0x1 and index 2
    // to 0x4.
    const SimNodeStorage& Plan() const { return *static_cast<SimNodeStorage*>(node.backendStorage); }

    // Queues and starts a block; returns the moving axes.
    uint8_t Run(CommandBlock* block) {
        // The node owns its block, so the block of an earlier Run is freed before the new one
        // takes its place. The mask is read after the handler has run because queueing can drop
        // axes from it, as the short move test shows.
        block_free(node.block);
        node.block = block;
        node.handler = ctl_get_handler(ctx, static_cast<int>(block->type));
        EXPECT_EQ(node.handler(ctx, &node, HM_QUEUED), 1);
        EXPECT_EQ(node.handler(ctx, &node, HM_START), 1);
        return block_end_point(block)->mask;
    }
    CommandBlock* Rapid(Point4 start, Point4 end, uint8_t mask) {
        return block_new_rapid(AxisPoint{end, POINT_MACHINE, mask}, start);
    }
    CommandBlock* Feed(Point4 start, Point4 end, uint8_t mask, double feed) {
        return block_new_feed_move(AxisPoint{end, POINT_MACHINE, mask}, feed, start);
    }
    bool Finished() { return node.handler(ctx, &node, HM_POLL) != 0; }
    // Moving the clock alone leaves the axis positions as they were; ctl_update_positions brings
    // them up to the new time.
    void Advance(uint64_t ms) {
        manualClock.advance(ms);
        ctl_update_positions(ctx);
    }

    QueueNode node;
};

TEST_F(SimulationTest, ARapidOfTwoInchesAtEightyTakes1501Milliseconds) {
    EXPECT_EQ(Run(Rapid({0, 0, 0, 0}, {2, 0, 0, 0}, 0x1)), 0x1);
    // Two inches at 80 in/min take 2 / 80 * 60000 = 1500 ms, and the plan holds one more. The rate
    // is in milliseconds per inch, 60000 / 80 = 750, so a larger number means a slower axis.
    EXPECT_EQ(Plan().duration[0], 1501);
    EXPECT_EQ(Plan().rate[0], 750);
    Advance(750);
    EXPECT_DOUBLE_EQ(ctx->axes[0].position, 1.0);
    Advance(750);
    EXPECT_FALSE(Finished());
    Advance(1);
    EXPECT_TRUE(Finished());
    EXPECT_DOUBLE_EQ(ctx->axes[0].position, 2.0);
}

TEST_F(SimulationTest, AFeedMoveSharesTheFeedOverTheAxes) {
    Run(Feed({0, 0, 0, 0}, {3, 4, 0, 0}, 0x3, 10));
    // The path is 5 inches long (3, 4, 5), which takes 30000 ms at 10 in/min. Each axis spreads
    // that time over its own distance, 30000 / 3 = 10000 and 30000 / 4 = 7500 ms per inch, so both
    // arrive together.
    EXPECT_EQ(Plan().rate[0], 10000);  // 6 in/min
    EXPECT_EQ(Plan().rate[1], 7500);   // 8 in/min
    EXPECT_EQ(Plan().duration[0], 30001);
    EXPECT_EQ(Plan().duration[1], 30001);
    Advance(30000);
    EXPECT_FALSE(Finished());
    Advance(1);
    EXPECT_TRUE(Finished());
    EXPECT_DOUBLE_EQ(ctx->axes[0].position, 3.0);
    EXPECT_DOUBLE_EQ(ctx->axes[1].position, 4.0);
}

TEST_F(SimulationTest, NegativeMovesAndTheMaximumFeed) {
    ctx->axes[2].position = 0;
    Run(Feed({0, 0, 0, 0}, {0, 0, -1, 0}, 0x4, 500));  // limited to MaxFeed 50
    // The limit of 50 in/min gives 60000 / 50 = 1200 ms per inch, where the programmed 500 would
    // give 120. The sign of the rate carries the direction; the duration stays positive.
    EXPECT_EQ(Plan().rate[2], -1200);
    EXPECT_EQ(Plan().duration[2], 1201);
    Advance(1201);
    EXPECT_DOUBLE_EQ(ctx->axes[2].position, -1.0);
}

TEST_F(SimulationTest, ShortAxisMovesAreDroppedFromTheMove) {
    // X has 0.0001 inch to go and is taken out of the mask, which turns 0x3 into 0x2. X then stays
    // at exactly 0 and does not creep to its programmed end.
    EXPECT_EQ(Run(Rapid({0, 0, 0, 0}, {0.0001, -1, 0, 0}, 0x3)), 0x2);
    Advance(2000);
    EXPECT_DOUBLE_EQ(ctx->axes[0].position, 0.0);
    EXPECT_DOUBLE_EQ(ctx->axes[1].position, -1.0);
}

TEST_F(SimulationTest, HalfTheFeedOverrideDoublesTheRealTime) {
    ctl_set_feed_override(ctx, 0.5);
    Run(Rapid({0, 0, 0, 0}, {2, 0, 0, 0}, 0x1));
    // The plan still says 1501 ms, but simulated time runs at half speed, so 3002 real
    // milliseconds are needed and 3001 are one short.
    Advance(3001);
    EXPECT_FALSE(Finished());
    Advance(1);
    EXPECT_TRUE(Finished());
}

TEST_F(SimulationTest, AFeedHoldFreezesTheMoveAndThePausedTimeDoesNotCount) {
    // ops_feed_hold is given no node, so the held move has to be reachable through ctx->current.
    // The pointer is cleared at the end, before TearDown frees what the node holds.
    ctx->current = &node;
    ctl_set_run_flags(ctx, RUN_HOLD_BUTTON, 1);
    std::string pauseText;
    kernel_services().pause = [&](ControlContext*, const std::string& text) { pauseText = text; };
    ctx->line = 41;
    Run(Rapid({0, 0, 0, 0}, {2, 0, 0, 0}, 0x1));
    Advance(750);
    ASSERT_EQ(ctx->ops->ops_feed_hold(ctx), 1);
    // The text shows one more than ctx->line, so 41 reads as 42.
    EXPECT_EQ(pauseText, "Feedhold at Line 42");
    EXPECT_TRUE(ctx->HasRunFlags(RUN_HOLD_ACTIVE));
    EXPECT_EQ(ctl_moving_axes(ctx, 0x1), 0);
    // A minute of hold moves nothing and uses up none of the move: after the resume the remaining
    // 751 of the 1501 ms are still due.
    Advance(60000);
    EXPECT_DOUBLE_EQ(ctx->axes[0].position, 1.0);
    ctx->ops->ops_resume(ctx);
    Advance(750);
    EXPECT_FALSE(Finished());
    Advance(1);
    EXPECT_TRUE(Finished());
    ctx->current = nullptr;
}

// The operator may jog during a hold and come back, or not: either way the
// rest of the move runs from where the axes stand to the move's end, at the
// move's feed (3 inches at F20 take 9 s; 1.5 are left at the hold).
TEST_F(SimulationTest, AHeldFeedMoveFinishesAtItsEndAtItsFeedAfterAJogAway) {
    ctx->current = &node;
    ctl_set_run_flags(ctx, RUN_HOLD_BUTTON, 1);
    struct Case {
        const char* name;
        double jogTo;  // where the axis is jogged during the hold; < 0: no jog
        uint64_t restMs;
    } cases[] = {{"not jogged", -1, 4500}, {"jogged back to the hold", 0.5, 4500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left the axis at 3.0, the end of its move, so each case has to put it
        // back to the start.
        ctx->axes[0].position = 0;
        Run(Feed({0, 0, 0, 0}, {3, 0, 0, 0}, 0x1, 20));
        Advance(4500);
        ASSERT_EQ(ctx->ops->ops_feed_hold(ctx), 1);
        const double held = ctx->axes[0].position;
        EXPECT_NEAR(held, 1.5, 1e-3);
        if (c.jogTo >= 0) {
            // The first target is the jog away and the second the way back. One inch at 30 in/min
            // takes 2 s, so 10 s are ample for either.
            for (double to : {c.jogTo, held}) {
                const double target[4] = {to, 0, 0, 0};
                ASSERT_TRUE(ctl_move_to(ctx, target, 30));
                Advance(10000);
                EXPECT_DOUBLE_EQ(ctx->axes[0].position, to);
            }
        }
        EXPECT_FALSE(Finished());  // a held move is not done
        ctx->ops->ops_resume(ctx);
        // Checks a window of 10 ms on each side of the 4500, which leaves room for rounding in the
        // position at the hold and in the rest of the move.
        Advance(c.restMs - 10);
        EXPECT_FALSE(Finished());
        Advance(20);
        EXPECT_TRUE(Finished());
        EXPECT_DOUBLE_EQ(ctx->axes[0].position, 3.0);
    }
    ctx->current = nullptr;
}

TEST_F(SimulationTest, StoppingKeepsThePositionReached) {
    Run(Rapid({0, 0, 0, 0}, {2, 0, 0, 0}, 0x1));
    Advance(375);
    ctl_stop_motion(ctx);
    Advance(5000);
    // 375 ms at 750 ms per inch make 0.5 inch. The later five seconds add nothing, and a stopped
    // move polls as finished although its end was not reached.
    EXPECT_DOUBLE_EQ(ctx->axes[0].position, 0.5);
    EXPECT_TRUE(Finished());
}

TEST_F(SimulationTest, JogsStopAtTheSoftLimitsOnceHomed) {
    ctx->jogStep = 5;
    ctl_jog(ctx, 0x1, 0);
    Advance(60000);
    EXPECT_DOUBLE_EQ(ctx->axes[0].position, 5.0);
    ctl_jog(ctx, 0x1, 0);  // not homed: the jog goes beyond the limit
    Advance(60000);
    EXPECT_DOUBLE_EQ(ctx->axes[0].position, 10.0);
    // From 8 a step of 5 would end at 13. With both flags set the target is cut to 10.
    ctx->axes[0].position = 8;
    ctl_set_run_flags(ctx, RUN_SOFT_LIMITS | RUN_HOMED, 1);
    ctl_jog(ctx, 0x1, 0);
    Advance(60000);
    EXPECT_DOUBLE_EQ(ctx->axes[0].position, 10.0);
    ctx->continuousJog = 1;
    ctl_jog(ctx, 0x2, 0x2);  // toward -stroke, clipped at -10
    Advance(120000);
    EXPECT_DOUBLE_EQ(ctx->axes[1].position, -10.0);
}

TEST_F(SimulationTest, TheJogOverrideActsOnlyInJogMode) {
    ctl_set_jog_override(ctx, 50);
    EXPECT_EQ(sim_clock_rate_percent(), 100);
    ctl_set_run_flags(ctx, RUN_JOG_MODE, 1);
    ctl_set_jog_override(ctx, 50);
    EXPECT_EQ(sim_clock_rate_percent(), 50);
    // The two overrides multiply while jog mode is on: 50 percent of one half is 25.
    ctl_set_feed_override(ctx, 0.5);
    EXPECT_EQ(sim_clock_rate_percent(), 25);
}

TEST_F(SimulationTest, SoftLimitsTripSimulatedSwitchesAndEndARun) {
    // X is past its positive end and Y past its negative one. Both show up in limitMask, but just
    // Y, bit 0x2, in negLimitMask.
    ctx->axes[0].position = 10.5;
    ctx->axes[1].position = -10.25;
    ctl_poll(ctx);
    EXPECT_TRUE(ctl_input_on(ctx, 104));
    EXPECT_TRUE(ctl_input_on(ctx, 97));
    EXPECT_TRUE(ctl_input_on(ctx, 108));
    EXPECT_TRUE(ctl_input_on(ctx, 109));
    EXPECT_TRUE(ctl_input_on(ctx, 511));
    EXPECT_EQ(ctx->limitMask, 0x3);
    EXPECT_EQ(ctx->negLimitMask, 0x2);
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    block_free(node.block);
    node.block = Rapid({0, 0, 0, 0}, {1, 0, 0, 0}, 0x1);
    // The handler is called directly because Run expects queueing to succeed, and here the tripped
    // limit must refuse the block and set the stop code.
    EXPECT_EQ(sim_move_handler(ctx, &node, HM_QUEUED), 0);
    EXPECT_EQ(ctx->stopCode, STOP_OPERATOR);
    ctl_set_run_flags(ctx, RUN_RUNNING, 0);
    ctx->axes[0].position = 5;
    ctx->axes[1].position = -5;
    // The switches follow the positions when polled, so moving the axes back does not clear them
    // until this call.
    ctl_poll(ctx);
    EXPECT_EQ(ctx->limitMask, 0);
    EXPECT_FALSE(ctl_input_on(ctx, 108));
}

TEST_F(SimulationTest, OutputsSwitchAndResetAsConfigured) {
    for (int n : {1, 5, 12, 13}) ctl_set_output(ctx, n, 1);
    for (int n : {1, 5, 12, 13}) EXPECT_TRUE(ctl_output_is_on(ctx, n)) << n;
    ctl_reset_aux_outputs(ctx);
    EXPECT_FALSE(ctl_output_is_on(ctx, 12));
    EXPECT_FALSE(ctl_output_is_on(ctx, 13));
    EXPECT_TRUE(ctl_output_is_on(ctx, 1));
    ctl_outputs_off(ctx);  // only outputs marked "Reset"
    EXPECT_FALSE(ctl_output_is_on(ctx, 1));
    EXPECT_TRUE(ctl_output_is_on(ctx, 5));
    ctl_set_output(ctx, 77, 1);  // no such output: refused quietly
    EXPECT_FALSE(ctl_output_is_on(ctx, 77));
    EXPECT_EQ(ctl_output_name(ctx, 1), "Coolant");
    EXPECT_EQ(ctl_output_state_text(ctx, 1, 1), "Flowing");
    EXPECT_EQ(ctl_output_state_text(ctx, 5, 1), "ON");
}

TEST_F(SimulationTest, OutputAndSpindleCommandsSwitchOnSend) {
    block_free(node.block);
    node.block = block_new_output(true, 5);
    node.handler = ctl_get_handler(ctx, CMD_OUTPUT_ON);
    EXPECT_EQ(node.handler(ctx, &node, HM_SEND), 1);
    EXPECT_TRUE(ctl_output_is_on(ctx, 5));
    EXPECT_EQ(node.handler, nullptr);  // completes through the motion-done test
    block_free(node.block);
    node.block = block_new_spindle(2);
    // The handler has to be looked up again, since sending the output command set node.handler to
    // null.
    node.handler = ctl_get_handler(ctx, CMD_SPINDLE);
    node.handler(ctx, &node, HM_SEND);
    EXPECT_TRUE(ctl_output_is_on(ctx, 0));
    EXPECT_EQ(ctx->ops->ops_motion_done(ctx), 1);
}

TEST_F(SimulationTest, TheSpindleStateFollowsTheOutputs) {
    int oriented = 0;
    double speed = 0;
    EXPECT_EQ(sim_spindle_state(ctx, &oriented, &speed), 0);
    sim_set_output(ctx, 0, 1);
    ctx->spindleSpeed = 1200.7;
    sim_spindle_state(ctx, &oriented, &speed);
    // The fraction of 1200.7 is cut off, not rounded. Output 0 makes the spindle count as turning,
    // and output 8 on top of it turns the sign negative.
    EXPECT_EQ(speed, 1200);
    sim_set_output(ctx, 8, 1);
    sim_spindle_state(ctx, &oriented, &speed);
    EXPECT_EQ(speed, -1200);
    EXPECT_EQ(ctl_spindle_state_reader(), &sim_spindle_state);
}

TEST_F(SimulationTest, FaultTextsEndAsUnknown) {
    ctx->stopCode = STOP_BACKEND_FAULT;
    std::string text;
    EXPECT_EQ(ctl_fault_text(ctx, text), 0);
    // Asking for the text also changes the state: when there is no more to report the stop code
    // becomes STOP_END.
    EXPECT_EQ(ctx->stopCode, STOP_END);
}

TEST_F(SimulationTest, TheViewLearnsOutput101) {
    struct View : MachineView {
        bool IsWindowAlive() const override { return true; }
        void OnOutput101(bool on) override { state = on ? 1 : 0; }
        void ShowValue(double) override {}
        // Neither on nor off, so a view that is never called can be told from one that was told
        // off.
        int state = -1;
    } view;
    set_machine_view(&view);
    ctl_set_output(ctx, 101, 1);
    // The view lives on this test's stack, so the registration must not outlast it.
    set_machine_view(nullptr);
    EXPECT_EQ(view.state, 1);
}

TEST_F(SimulationTest, PositionsArePublishedWithChangeFlags) {
    struct Client : CPosClient {
        int OnChanged() override {
            // The flags are noted before the base class handles the change, so the test keeps what
            // was pending at the time of the call.
            seen = PendingFlags();
            ++calls;
            return CPosClient::OnChanged();
        }
        uint32_t seen = 0;
        int calls = 0;
    };
    auto* client = new Client;
    ASSERT_EQ(ctx->positionServer->AddClient(client, 3, "XYZ", nullptr, nullptr, nullptr, nullptr), 1);
    ctx->positionServer->NotifyClients();
    EXPECT_EQ(client->calls, 0);  // not enabled yet: the flags wait
    client->SetEnabled(true);
    ctx->positionServer->NotifyClients();
    // A new client starts with the four low flags set, 1 + 2 + 4 + 8 = 15, and they are kept until
    // it is enabled.
    EXPECT_EQ(client->seen, 15u);
    ctl_publish_positions_if_changed(ctx);  // what the start marked
    ctx->positionServer->NotifyClients();
    EXPECT_EQ(client->calls, 2);
    Run(Rapid({0, 0, 0, 0}, {1, 0, -1, 0}, 0x5));
    Advance(5000);
    ctl_publish_positions_if_changed(ctx);
    ctx->positionServer->NotifyClients();
    // Only the axes that moved are flagged: X is 0x1 and Z is 0x4, together 0x5.
    EXPECT_EQ(client->seen, 0x5u);
    EXPECT_EQ(ctx->positionServer->Positions()[2], -1.0);
    ctl_publish_positions_if_changed(ctx);  // nothing changed since
    ctx->positionServer->NotifyClients();
    EXPECT_EQ(client->calls, 3);
}

}  // namespace
