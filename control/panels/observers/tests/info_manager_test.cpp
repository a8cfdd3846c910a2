/*
 * Tests the registry with displays that count their calls. Each test changes the context or the
 * published node feed, runs an update and compares the counts, where a forced resend is worth ten
 * notifications to an active display. The node feed and the kernel hooks live outside the fixture,
 * so they are cleared when a test ends. Two further displays cover removal, one from inside a
 * notification and one while another thread is updating.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

#include "control/kernel/machine/control.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/parse/program_text.h"
#include "control/kernel/machine/queue_target.h"
#include "control/panels/observers/info_manager.h"

namespace {

// Counts every call by name and keeps the last arguments.
class RecordingDisplay : public CInfoDisplay {
public:
    // The default mask has all 16 bits set, which makes the display active in every mode from 0 to
    // 15.
    explicit RecordingDisplay(uint16_t mask = 0xFFFF) : CInfoDisplay(mask) {}
    int Attach(ControlContext*, int mode) override {
        ++calls["Attach"];
        lastAttachMode = mode;
        return 1;
    }
    // The comma operator counts the call and then yields 1 as the result.
    int Detach(ControlContext*, int) override { return ++calls["Detach"], 1; }
    void OnToolChanged(int) override { ++calls["Tool"]; }
    void OnPassChanged(int, int, int) override { ++calls["Pass"]; }
    void OnBlockChanged(int, int) override { ++calls["Block"]; }
    void OnLineChanged(int) override { ++calls["Line"]; }
    void OnLineCountChanged(int) override { ++calls["LineCount"]; }
    void OnPartsChanged(int) override { ++calls["Parts"]; }
    void OnProgramChanged(const char*) override { ++calls["Program"]; }
    void OnFeedChanged(double feed, int rapid) override {
        ++calls["Feed"];
        lastFeed = feed;
        lastRapid = rapid;
    }
    void OnSpindleChanged(double speed) override {
        ++calls["Spindle"];
        lastSpindle = speed;
    }
    void OnCoordSysChanged(int) override { ++calls["Coord"]; }
    void OnRefresh(ControlContext*) override { ++calls["Refresh"]; }

    // Adds up the value notifications alone. Attach, Detach and Refresh are left out because they
    // come whether or not a value changed, which would blur the count of ten per full resend.
    int Notifications() const {
        int n = 0;
        for (const auto& [name, count] : calls)
            if (name != "Attach" && name != "Detach" && name != "Refresh") n += count;
        return n;
    }

    std::map<std::string, int> calls;
    // The -1 starting values are ones the tests never send, so a reading that was not reported
    // cannot pass for a real one.
    int lastAttachMode = -1;
    double lastFeed = -1, lastSpindle = -1;
    int lastRapid = -1;
};

class InfoManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx.maxFeed = 100;
        ctx.maxSpindleSpeed = 10000;
        // The jog feed, which is what the registry reports while no node is running.
        ctx.linearFeed = 10;
        ctx.program = &program;
        program.lineCount = 20;
    }
    void TearDown() override {
        // The published feed would otherwise carry over into the next test. Clearing it first also
        // means that nothing is published any more when the block is freed.
        queue_target_clear();
        block_free(node.block);
        node.block = nullptr;
    }
    // The run thread executing a block, as it starts a node.
    void Executing(CommandBlock* block) {
        // The fixture owns one block at a time, so the previous one is freed here and the last one
        // in TearDown. queue_target_set comes last because it publishes the feed of the block the
        // node holds at that moment.
        block_free(node.block);
        node.block = block;
        ctx.current = &node;
        queue_target_set(&node);
    }
    CommandBlock* Rapid() { return block_new_rapid(AxisPoint{{1, 0, 0, 0}, POINT_MACHINE, 1}, {0, 0, 0, 0}); }
    CommandBlock* Feed(double f) {
        return block_new_feed_move(AxisPoint{{1, 0, 0, 0}, POINT_MACHINE, 1}, f, {0, 0, 0, 0});
    }

    ControlContext ctx;
    ProgramText program;
    QueueNode node;
    CInfoManager manager;
};

// AddDisplay leaves a resend pending, so the first update also sends values that still equal the
// registry's starting ones, such as tool 0. The second finds neither a request nor a difference.
// Two changed values then bring the total from 10 to 12, while the refresh count follows the three
// updates.
TEST_F(InfoManagerTest, EveryValueIsSentOnceAfterRegistrationThenOnlyChanges) {
    RecordingDisplay display;
    manager.AddDisplay(&ctx, &display);
    manager.Update(&ctx);
    // Tool, pass, line, block, line count, parts, coord, program, feed, spindle.
    EXPECT_EQ(display.Notifications(), 10);
    manager.Update(&ctx);
    EXPECT_EQ(display.Notifications(), 10) << "an idle machine causes no notification";
    ctx.currentTool = 3;
    ctx.spindleSpeed = 1200;
    manager.Update(&ctx);
    EXPECT_EQ(display.calls["Tool"], 2);
    EXPECT_EQ(display.calls["Spindle"], 2);
    EXPECT_EQ(display.Notifications(), 12);
    EXPECT_EQ(display.calls["Refresh"], 3);
}

TEST_F(InfoManagerTest, ADisplayRegisteredDuringARunIsAttachedInRunModeAndHearsEverything) {
    manager.SetMode(&ctx, INFO_MODE_RUN);
    // Uses up the pending resend and stores the current values, so the ten notifications below can
    // come only from the resend that AddDisplay asks for.
    manager.Update(&ctx);
    RecordingDisplay display;
    manager.AddDisplay(&ctx, &display);
    EXPECT_EQ(display.lastAttachMode, INFO_MODE_RUN);
    manager.Update(&ctx);
    EXPECT_EQ(display.Notifications(), 10);
}

TEST_F(InfoManagerTest, AModeChangeDetachesActiveDisplaysAndResendsEveryValue) {
    // 0xFFE7 has bits 3 and 4 clear, and bit 3 is INFO_MODE_VERIFY, so this display is active in
    // idle, run and MDI mode but not in verify.
    RecordingDisplay all, notVerify(0xFFE7);
    manager.AddDisplay(&ctx, &all);
    manager.AddDisplay(&ctx, &notVerify);
    manager.Update(&ctx);
    manager.SetMode(&ctx, INFO_MODE_VERIFY);
    EXPECT_EQ(all.calls["Detach"], 1);
    // One call from AddDisplay and one from SetMode, which attaches a display even when its mask
    // excludes the new mode.
    EXPECT_EQ(notVerify.calls["Attach"], 2);
    manager.Update(&ctx);
    EXPECT_EQ(all.Notifications(), 20);
    EXPECT_EQ(notVerify.Notifications(), 10) << "inactive in verify mode";
    // The single Detach of notVerify dates from leaving idle mode. Leaving verify adds none.
    manager.SetMode(&ctx, INFO_MODE_IDLE);
    EXPECT_EQ(notVerify.calls["Detach"], 1) << "was not active in the old mode";
}

// Feed calls go 1, 2, 2, 3: the first feed, the change to rapid, a second rapid that changes
// nothing, and the return to 20. That last one counts although 20 is still the stored feed,
// because take_feed reports any feed that follows a rapid. Without this the display would go on
// showing the rapid text.
TEST_F(InfoManagerTest, RapidsReportOnceAndTheNextFeedIsReportedEvenWhenEqual) {
    RecordingDisplay display;
    manager.AddDisplay(&ctx, &display);
    Executing(Feed(20));
    manager.Update(&ctx);
    EXPECT_EQ(display.lastFeed, 20);
    Executing(Rapid());
    manager.Update(&ctx);
    Executing(Rapid());
    manager.Update(&ctx);
    EXPECT_EQ(display.calls["Feed"], 2);
    EXPECT_EQ(display.lastRapid, 1);
    Executing(Feed(20));
    manager.Update(&ctx);
    EXPECT_EQ(display.calls["Feed"], 3);
    EXPECT_EQ(display.lastRapid, 0);
    EXPECT_EQ(display.lastFeed, 20);
}

// The run thread frees and reuses nodes while the readout thread compares:
// the readout reads what the run thread published, never the node itself.
TEST_F(InfoManagerTest, TheFeedShownIsTheOnePublishedWhenTheNodeStarted) {
    RecordingDisplay display;
    manager.AddDisplay(&ctx, &display);
    Executing(Feed(20));
    block_free(node.block);
    node.block = Feed(35);  // the node's storage reused, not yet started
    manager.Update(&ctx);
    EXPECT_EQ(display.lastFeed, 20);
    queue_target_clear();  // the node ended
    ctx.current = nullptr;
    // With no run flag set the jog feed is in force, and 12 differs from the stored 20, so it is
    // sent without a forced resend.
    ctx.linearFeed = 12;
    manager.Update(&ctx);
    EXPECT_EQ(display.lastFeed, 12) << "no node: the jog feed";
}

TEST_F(InfoManagerTest, TheJogFeedIsNotReportedWhileARunMovesWithoutANode) {
    RecordingDisplay display;
    manager.AddDisplay(&ctx, &display);
    manager.Update(&ctx);
    // Running without a pause, and with no node published, the comparison leaves the stored feed
    // at 10. The new 30 is therefore still a difference when the pause lets it through below.
    ctx.runFlags = RUN_RUNNING;
    ctx.linearFeed = 30;
    manager.Update(&ctx);
    EXPECT_EQ(display.calls["Feed"], 1);
    // Paused by the operator on a machine that jogs in a pause: jog feed shown.
    ctx.capabilities = CAP_JOG_IN_PAUSE;
    // The hold flag has to stay clear, since a pause made by the hold input does not bring the jog
    // feed back.
    ctx.runFlags = RUN_RUNNING | RUN_PAUSED;
    manager.Update(&ctx);
    EXPECT_EQ(display.calls["Feed"], 2);
    EXPECT_EQ(display.lastFeed, 30);
}

// The cap applies in the internal unit before the conversion: 500 becomes 100 and then 2540. The
// spindle speed is capped from 20000 to 10000 and has no unit factor.
TEST_F(InfoManagerTest, FeedAndSpindleAreLimitedToTheMachineAndFeedFollowsTheUnit) {
    RecordingDisplay display;
    manager.AddDisplay(&ctx, &display);
    ctx.linearFeed = 500;
    ctx.spindleSpeed = 20000;
    ctx.metric = 1;
    manager.Update(&ctx);
    EXPECT_DOUBLE_EQ(display.lastFeed, 100 * 25.4);
    EXPECT_DOUBLE_EQ(display.lastSpindle, 10000);
}

TEST_F(InfoManagerTest, AProgramIsNoticedByItsLineCountOnly) {
    RecordingDisplay display;
    manager.AddDisplay(&ctx, &display);
    manager.Update(&ctx);
    program.SetPath("/other/program.nc");
    manager.Update(&ctx);
    EXPECT_EQ(display.calls["Program"], 1);
    // A count of 21 in place of 20 resends the program path, and also the block text, which
    // contains the count.
    program.lineCount = 21;
    manager.Update(&ctx);
    EXPECT_EQ(display.calls["Program"], 2);
    EXPECT_EQ(display.calls["Block"], 2);
}

TEST_F(InfoManagerTest, ARemovedDisplayHearsNothingMoreAndIsNotDetached) {
    RecordingDisplay display;
    manager.AddDisplay(&ctx, &display);
    EXPECT_EQ(manager.RemoveDisplay(&display), 1);
    // The second removal finds no entry and returns 0, which tells the caller that nothing was
    // registered.
    EXPECT_EQ(manager.RemoveDisplay(&display), 0);
    ctx.currentTool = 9;
    manager.Update(&ctx);
    manager.SetMode(&ctx, INFO_MODE_RUN);
    EXPECT_EQ(display.Notifications(), 0);
    EXPECT_EQ(display.calls["Detach"], 0);
}

// A display that leaves the registry from inside its first notification.
class LeavingDisplay : public RecordingDisplay {
public:
    explicit LeavingDisplay(CInfoManager& m) : manager(m) {}
    // Counts before leaving. RemoveDisplay does not wait here, because the only walk under way
    // belongs to this thread; waiting for it would never end.
    void OnToolChanged(int tool) override {
        RecordingDisplay::OnToolChanged(tool);
        manager.RemoveDisplay(this);
    }
    CInfoManager& manager;
};

// Tool is the first value sent, so one call gets through and the nine that follow fail the
// registration check. The walk runs over its own copy of the list, so the erased entry does not
// disturb the loop and the second display still gets all ten.
TEST_F(InfoManagerTest, ADisplayMayUnregisterItselfFromANotification) {
    LeavingDisplay leaving(manager);
    RecordingDisplay after;
    manager.AddDisplay(&ctx, &leaving);
    manager.AddDisplay(&ctx, &after);
    manager.Update(&ctx);
    EXPECT_EQ(leaving.Notifications(), 1) << "nothing after it left";
    EXPECT_EQ(after.Notifications(), 10);
}

// Once RemoveDisplay has returned on one thread, the update thread must not
// call the display again, even if it was in the middle of a walk.
class GuardedDisplay : public CInfoDisplay {
public:
    int Attach(ControlContext*, int) override { return 1; }
    int Detach(ControlContext*, int) override { return 1; }
    // A refresh comes with each update even when no value changes, so it is the call most likely
    // to arrive late. The yield stretches the walk to give the removal a chance to fall inside it.
    void OnRefresh(ControlContext*) override {
        if (removed.load()) lateCalls++;
        std::this_thread::yield();
    }
    std::atomic<bool> removed{false};
    std::atomic<int> lateCalls{0};
};

TEST_F(InfoManagerTest, RemovalFromAnotherThreadWaitsForTheWalkInProgress) {
    std::atomic<bool> stop{false};
    std::thread updater([&] {
        while (!stop) manager.Update(&ctx);
    });
    // Whether a removal meets a walk depends on timing, hence the many rounds. The display lives
    // on the stack and is gone at the end of each round, so a walk still holding it would touch a
    // dead object.
    for (int round = 0; round < 200; ++round) {
        GuardedDisplay display;
        manager.AddDisplay(&ctx, &display);
        std::this_thread::yield();
        manager.RemoveDisplay(&display);
        // Set only after RemoveDisplay has returned, since calls up to that point are allowed.
        display.removed = true;
        EXPECT_EQ(display.lateCalls.load(), 0);
    }
    // Must come before join(), as the updater loops until it sees the flag.
    stop = true;
    updater.join();
}

}  // namespace

#include "control/kernel/core/kernel_services.h"
#include "control/panels/observers/info_services.h"

namespace {

TEST_F(InfoManagerTest, AUnitSwitchResendsEveryValueInTheNewUnit) {
    reset_kernel_services();
    int earlierHook = 0;
    // Installed before the registry's hook, which stores it as the previous one and calls it after
    // its own comparison.
    kernel_services().unitsChanged = [&](ControlContext*) { ++earlierHook; };
    RecordingDisplay display;
    {
        InfoManagerUnitsHook hook(manager);
        manager.AddDisplay(&ctx, &display);
        manager.Update(&ctx);
        ctx.metric = 1;
        // Only the unit differs, and the comparison does not track it, so it is the forced call
        // that adds the second ten. The feed of 10 is sent as 254.
        kernel_services().unitsChanged(&ctx);
        EXPECT_EQ(display.Notifications(), 20);
        EXPECT_DOUBLE_EQ(display.lastFeed, 10 * 25.4);
        EXPECT_EQ(earlierHook, 1);
    }
    // Once the hook has ended, a switch reaches the earlier hook alone.
    kernel_services().unitsChanged(&ctx);
    EXPECT_EQ(display.Notifications(), 20);
    EXPECT_EQ(earlierHook, 2);
    manager.RemoveDisplay(&display);
    // The lambda installed above refers to a local counter, so it must not stay in the global
    // services after the test returns.
    reset_kernel_services();
}

}  // namespace
