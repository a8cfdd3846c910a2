#pragma once
// A broker opened on the simulation bridge and the manual clock, with a
// callback that records what the host poll notifies.

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "Lib/Nolvex/host/host_poll.h"
#include "Lib/Nolvex/host/lifecycle.h"
#include "Lib/Nolvex/tests/loopback_controls.h"
#include "Lib/Nolvex/tests/manual_clock_broker.h"
#include "platform/time/clock.h"

namespace nolvex::testing {

using Note = std::tuple<int, int, int, int>;
inline std::vector<Note> notes;
inline void remember(int32_t c, int32_t i, int32_t s, int32_t x) { notes.emplace_back(c, i, s, x); }

class PolledBrokerTest : public ::testing::Test {
protected:
    platform::ManualClock clock{1000, true};
    platform::ScopedClock scoped{clock};
    LoopbackControls loopback;

    void SetUp() override {
        clock.drive_from_this_thread();  // the PLC's scan thread follows, never leads
        loopback.use_clock(&clock);
        ASSERT_EQ(Initialize("Pontiro_Emluator.dll"), 0);
        ASSERT_EQ(Reset(0, 1), 0);
        ASSERT_EQ(Open(remember), 0);
        ASSERT_EQ(Loaded(), 0);
        plcData().commands[0] = 0;
        image().plcEnabled = 0;
        poll();  // settles what start-up left changed
        notes.clear();
    }
    void TearDown() override {
        close_on_manual_clock(clock, loopback);
        notes.clear();
    }
    Broker& b() { return broker(); }
    NCSharedMemory& image() { return *b().image; }
    NCChannelRecord& channel() { return image().channels[0]; }
    PlcDataImage& plcData() { return b().plc->data; }
    int32_t poll() { return HostPoll(b()); }
    bool notified(int c, int i, int s = 0, int x = 0) {
        return std::find(notes.begin(), notes.end(), Note{c, i, s, x}) != notes.end();
    }
    void request(uint8_t kind, int32_t code) {
        channel().requestKind = kind;
        channel().requestCode = code;
        channel().channelState = 5;
    }
};

}  // namespace nolvex::testing
