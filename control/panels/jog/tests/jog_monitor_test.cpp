// The jog input monitor's actions from changes of the input word, timed by
// the manual clock, and its bounded queue; the keyboard table.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "control/panels/jog/jog_key_table.h"
#include "control/panels/jog/jog_monitor.h"
#include "platform/time/clock.h"

namespace {

using Actions = std::vector<std::pair<int, int>>;

// Drives PollInputs by hand on the test's own thread, with the word taken from a member and the
// time from a manual clock. The monitor is declared last and so destroyed first, which joins its
// thread while the word and the clock still exist.
class JogMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        monitor.SetWordSource([this] { return word; });
    }
    // Polls every 10 ms for `ms` milliseconds.
    void Hold(uint32_t ms) {
        // The clock moves after each poll, so Hold(1000) polls at offsets 0 to 990 ms and leaves
        // the clock at 1000.
        for (uint32_t t = 0; t < ms; t += CJogMonitor::kPollMs) {
            monitor.PollInputs();
            clock.advance(CJogMonitor::kPollMs);
        }
    }
    Actions Drain() {
        Actions out;
        // A kind of 0 means empty and ends the loop, so the result holds the actions oldest first.
        int code = 0;
        while (int a = monitor.PopAction(&code)) out.emplace_back(a, code);
        return out;
    }

    platform::ManualClock clock{1000, false};
    platform::ScopedClock scoped{clock};
    uint32_t word = 0;
    CJogMonitor monitor;  // its thread idles: never enabled here
};

TEST_F(JogMonitorTest, HeldKeyPressesRepeatsEvery150msAndReleases) {
    word = 1u << 7;
    Hold(1000);
    word = 0;
    monitor.PollInputs();
    const Actions a = Drain();
    ASSERT_GE(a.size(), 8u);
    EXPECT_EQ(a.front(), std::make_pair(int(JOG_PRESS), 7));
    EXPECT_EQ(a.back(), std::make_pair(int(JOG_RELEASE), 7));
    // The first and the last action are the press and the release. Repeats fall at 160, 320 and so
    // on up to 960 ms, which makes six; a seventh is tolerated.
    const auto repeats = a.size() - 2;
    EXPECT_TRUE(repeats == 6 || repeats == 7) << repeats;
    for (std::size_t i = 1; i + 1 < a.size(); ++i) EXPECT_EQ(a[i], std::make_pair(int(JOG_REPEAT), 7));
}

TEST_F(JogMonitorTest, SecondKeyTakesOverAndFirstComesBack) {
    word = 1u << 5;
    monitor.PollInputs();
    // Bit 3 is lower than bit 5, so it wins although it came later; once it goes, key 5 is pressed
    // anew.
    word |= 1u << 3;
    monitor.PollInputs();
    word = 1u << 5;
    monitor.PollInputs();
    const Actions expected = {{JOG_PRESS, 5}, {JOG_RELEASE, 5}, {JOG_PRESS, 3}, {JOG_RELEASE, 3}, {JOG_PRESS, 5}};
    EXPECT_EQ(Drain(), expected);
}

TEST_F(JogMonitorTest, FunctionKeysFollowTheKeyMapOrderAndHighBitsAreIgnored) {
    // Code 25 stands before 18 in the function key order although its bit is higher; bit 30 is in
    // no list and must leave no action.
    word = (1u << 18) | (1u << 25) | (1u << 30);
    monitor.PollInputs();
    word = 0;
    monitor.PollInputs();
    const Actions expected = {{JOG_PRESS, 25}, {JOG_PRESS, 18}, {JOG_RELEASE, 25}, {JOG_RELEASE, 18}};
    EXPECT_EQ(Drain(), expected);
}

TEST_F(JogMonitorTest, AFullRingGrowsAndKeepsEveryActionInOrder) {
    // Drained part-way first, so the waiting actions wrap around the ring's end.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(monitor.PushAction(JOG_PRESS, i));
    int code = -1;
    for (int i = 0; i < 15; ++i) ASSERT_EQ(monitor.PopAction(&code), JOG_PRESS);
    // Head stands at 15 and tail at 20, so the tail wraps past slot 31. Codes 15 to 45 fill the 31
    // usable places, and code 46 forces the first growth.
    for (int i = 20; i < 100; ++i) ASSERT_TRUE(monitor.PushAction(i % 2 ? JOG_RELEASE : JOG_PRESS, i)) << i;
    const Actions a = Drain();
    ASSERT_EQ(a.size(), 85u);
    for (int i = 0; i < 85; ++i) {
        EXPECT_EQ(a[i].second, i + 15);
        // Codes 15 to 19 came from the first loop, which pushed presses alone; from 20 on, odd
        // codes are releases.
        EXPECT_EQ(a[i].first, (i + 15) % 2 && i + 15 >= 20 ? JOG_RELEASE : JOG_PRESS);
    }
}

TEST_F(JogMonitorTest, BeyondTheSanityBoundActionsAreRefusedUntilDrained) {
    for (int i = 0; i < CJogMonitor::kQueueBound; ++i) ASSERT_TRUE(monitor.PushAction(JOG_PRESS, i)) << i;
    EXPECT_FALSE(monitor.PushAction(JOG_PRESS, -1));
    EXPECT_EQ(monitor.QueuedCount(), CJogMonitor::kQueueBound);
    int code = -1;
    // The pop hands out code 0, so the refused -1 displaced nothing, and it frees the one place
    // that the next push takes.
    EXPECT_EQ(monitor.PopAction(&code), JOG_PRESS);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(monitor.PushAction(JOG_RELEASE, 7));
}

TEST_F(JogMonitorTest, EnableTwiceChangesNothingAndDisableStopsQueueing) {
    EXPECT_EQ(monitor.SetEnabled(nullptr, 1), 1);
    EXPECT_EQ(monitor.SetEnabled(nullptr, 1), 0);
    EXPECT_EQ(monitor.SetEnabled(nullptr, 0), 1);
    Drain();
    // The word can change here because the disable has returned and the thread no longer reads it.
    word = 1u << 2;
    clock.advance(1000);  // the thread, were it still polling, would see the key
    EXPECT_EQ(monitor.QueuedCount(), 0);
    EXPECT_EQ(monitor.IsJogKeyActive(), 1);  // the key itself is down
}

struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    JogKeyKind kind;
    int value;
};

TEST(JogKeyTable, KeysGivePositionsCommandsAndMessages) {
    const KeyCase cases[] = {
        {Qt::Key_Clear, Qt::KeypadModifier, JogKeyKind::Position, 4},
        {Qt::Key_Home, Qt::NoModifier, JogKeyKind::Position, 6},
        {Qt::Key_PageDown, Qt::KeypadModifier, JogKeyKind::Position, 2},
        {Qt::Key_1, Qt::KeypadModifier, JogKeyKind::Position, 0},
        {Qt::Key_1, Qt::NoModifier, JogKeyKind::None, 0},  // the digit row does not jog
        {Qt::Key_Plus, Qt::KeypadModifier, JogKeyKind::Position, 10},
        {Qt::Key_Space, Qt::NoModifier, JogKeyKind::Position, 11},
        {Qt::Key_O, Qt::NoModifier, JogKeyKind::Command, 1071},
        {Qt::Key_Escape, Qt::NoModifier, JogKeyKind::Message, 1232},
        {Qt::Key_Slash, Qt::KeypadModifier, JogKeyKind::Function, 26},
    };
    for (const KeyCase& c : cases) {
        const JogKeyMapping m = jog_key_lookup(c.key, c.modifiers);
        EXPECT_EQ(m.kind, c.kind) << c.key;
        EXPECT_EQ(m.value, c.value) << c.key;
    }
    // Each key is asked with the keypad modifier because plus, minus and the nine digits need it;
    // the other ten match either way.
    int jogKeys = 0;
    for (int key :
         {Qt::Key_Space, Qt::Key_Home, Qt::Key_Up,       Qt::Key_PageUp, Qt::Key_Left,  Qt::Key_Clear, Qt::Key_Right,
          Qt::Key_End,   Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Plus,   Qt::Key_Minus, Qt::Key_1,     Qt::Key_2,
          Qt::Key_3,     Qt::Key_4,    Qt::Key_5,        Qt::Key_6,      Qt::Key_7,     Qt::Key_8,     Qt::Key_9})
        jogKeys += is_keyboard_jog_key(key, Qt::KeypadModifier) ? 1 : 0;
    EXPECT_EQ(jogKeys, 21);
}

}  // namespace
