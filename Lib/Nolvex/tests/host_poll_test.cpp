// The host poll against an opened broker on the simulation bridge, with a
// recording callback and the manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "Lib/Nolvex/host/host_poll.h"
#include "Lib/Nolvex/host/lifecycle.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/stream/channel_link.h"
#include "Lib/Nolvex/tests/polled_broker.h"
#include "platform/time/clock.h"

namespace nolvex {
namespace {

using testing::Note;
using testing::notes;

class HostPollTest : public testing::PolledBrokerTest {};

TEST_F(HostPollTest, LinkLossIsToldOnceAndAnotherControllerStopsThePoll) {
    image().connected = 0;
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(notes, (std::vector<Note>{{0, 1, 0, 0}}));
    notes.clear();
    EXPECT_EQ(poll(), 0);
    EXPECT_TRUE(notes.empty()) << "nothing more while the link stays down";

    // The link comes back to a controller with another identity.
    const int32_t identity = loopback.get_register(8, 93);
    loopback.set_register(8, 93, identity ^ 0x01010101);
    image().connected = 1;
    EXPECT_EQ(poll(), kIdentityChanged);
    channel().partsCount = 77;
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(poll(), 0);
    EXPECT_TRUE(notes.empty()) << "nothing is done until the link drops";

    // Down and up again with the recorded controller: linked anew.
    image().connected = 0;
    EXPECT_EQ(poll(), 0);
    loopback.set_register(8, 93, identity);
    image().connected = 1;
    image().controllerReady = 0;
    EXPECT_EQ(poll(), 0);
    EXPECT_TRUE(notified(0, 1));
    EXPECT_TRUE(notified(1, 61)) << "the poll works again";
    EXPECT_TRUE(b().linked);
}

TEST_F(HostPollTest, MFunctionsWithoutThePlc) {
    request(kRequestM, 3);
    loopback.record();
    poll();
    EXPECT_EQ(loopback.get_register(1, 13), 1) << "spindle clockwise";
    EXPECT_EQ(plcData().commands[30], 3) << "the M slot";
    EXPECT_EQ(channel().requestKind, 0) << "served";
    EXPECT_EQ(channel().channelState, 2) << "the run goes on";
    EXPECT_TRUE(notified(1, 98));

    // M30 counts the part and resets the channel; a dry run counts nothing.
    channel().partsCount = 4;
    loopback.set_register(8, 2, 4);
    request(kRequestM, 30);
    poll();
    EXPECT_EQ(loopback.get_register(8, 2), 5);
    EXPECT_EQ(channel().partsCount, 5);
    EXPECT_EQ(channel().channelState, 0) << "reset without a program to select";
    channel().dryRun = 1;
    request(kRequestM, 2);
    poll();
    EXPECT_EQ(channel().partsCount, 5);
}

// The communication thread reaches M30 while the poll runs, after its clock
// step took the channel state in: as the tool number's notification comes
// after that step, the callback stands in for the thread there. It raises
// the M30 request, or with the M bypass the pending reset.
std::vector<int> statesTold;
bool bypassed = false;
void end_the_program_during_the_poll(int32_t cls, int32_t id, int32_t sub, int32_t index) {
    testing::remember(cls, id, sub, index);
    NCSharedMemory& m = *broker().image;
    NCChannelRecord& c = m.channels[0];
    if (cls == NC_CLASS_CHANNEL && id == 100) statesTold.push_back(load_shared(c.channelState));
    if (cls != NC_CLASS_CHANNEL || id != 18) return;
    store_shared(c.channelState, kChannelStopped);
    if (bypassed) {
        store_shared(m.resetPending, 1);
        return;
    }
    store_shared(c.requestCode, 30);
    store_shared(c.requestKind, kRequestM);
}

TEST_F(HostPollTest, AnEndOfProgramRaisedDuringThePollIsToldBeforeItIsServed) {
    for (bool bypass : {false, true}) {
        SCOPED_TRACE(bypass ? "M bypass: reset pending" : "M30 request");
        bypassed = bypass;
        b().notify = testing::remember;
        channel().channelState = kChannelStartRequested;
        channel().partsCount = 0;
        poll();
        statesTold.clear();
        b().notify = end_the_program_during_the_poll;
        ++channel().currentTool;
        poll();
        EXPECT_EQ(channel().requestKind, bypass ? 0 : kRequestM) << "left to the next poll";
        EXPECT_EQ(image().resetPending, bypass ? 1 : 0) << "left to the next poll";
        EXPECT_EQ(channel().channelState, kChannelStopped) << "the host still sees the end";
        EXPECT_TRUE(statesTold.empty());

        poll();
        EXPECT_EQ(statesTold, std::vector<int>{kChannelStopped}) << "told while the channel shows it";
        EXPECT_EQ(channel().requestKind, 0);
        EXPECT_EQ(image().resetPending, 0) << "then served";
        EXPECT_EQ(channel().partsCount, bypass ? 0 : 1);
        EXPECT_NE(channel().channelState, kChannelStopped) << "the channel is reset";
    }
}

TEST_F(HostPollTest, SpindleSpeedIsCappedAtTheMaximum) {
    channel().maximumSpindleSpeed = 1200;
    request(kRequestS, 1500000);
    poll();
    EXPECT_EQ(channel().spindleSpeed, 1200);
    EXPECT_EQ(loopback.get_register(3, 31), 1200);
    EXPECT_TRUE(notified(1, 95));
    request(kRequestS, 800000);
    poll();
    EXPECT_EQ(channel().spindleSpeed, 800);
}

TEST_F(HostPollTest, APlcGetsTwoPollsToTakeTheRequestOver) {
    image().plcEnabled = 1;
    request(kRequestT, 7);
    channel().currentTool = 1;
    plcData().status[13] = 2;
    plcData().status[14] = 9;
    poll();
    poll();
    EXPECT_EQ(channel().requestKind, kRequestT) << "offered to the PLC";
    poll();
    EXPECT_EQ(channel().requestKind, 0) << "the broker serves it after two more polls";
    EXPECT_EQ(loopback.get_register(8, 6), 2);

    // Bit 4 of C byte 10: the PLC takes the request; the broker keeps off.
    request(kRequestM, 8);
    poll();
    plcData().commands[10] = 0x10;
    poll();
    EXPECT_EQ(channel().requestKind, kRequestM - 0x80 + 256) << "marked as taken";
    poll();
    poll();
    EXPECT_NE(channel().requestKind, 0);
    plcData().commands[10] = 0x18;  // done, kept until bit 4 falls
    poll();
    EXPECT_EQ(channel().requestKind, 0);
    plcData().commands[10] = 0x08;
    poll();
    EXPECT_EQ(channel().channelState, 2) << "acknowledged";
}

TEST_F(HostPollTest, RunTimeCountsWholeMinutesAndKeepsTheRest) {
    channel().runTimeMinutes = 10;
    channel().channelState = 2;
    clock.set_auto_advance(false);  // time moves only here
    poll();
    clock.advance(150000);
    channel().channelState = 4;
    poll();
    EXPECT_EQ(loopback.get_register(8, 31), 12);
    EXPECT_EQ(b().poll.runAccumulated, 30000u);
    EXPECT_TRUE(notified(1, 100));
    EXPECT_TRUE(notified(1, 81));
}

TEST_F(HostPollTest, PlcCommandBytesBecomeItemWrites) {
    image().plcEnabled = 1;
    plcData().commands[0] = 5 << 5;
    poll();
    EXPECT_EQ(image().handWheelAxis, static_cast<uint8_t>(-2));
    EXPECT_TRUE(notified(0, 14));

    // An item-request slot reads an item into its value bytes.
    channel().partsCount = 4321;
    const uint8_t address[4] = {1, 61, 0, 0};
    std::memcpy(plcData().data + 1000 + 10 * 3, address, 4);
    plcData().commands[203] = 2;
    poll();
    int32_t value = 0;
    std::memcpy(&value, plcData().data + 1004 + 10 * 3, 4);
    EXPECT_EQ(value, 4321);
    EXPECT_EQ(plcData().status[203], 1);
    plcData().commands[203] = 0;
    poll();
    EXPECT_EQ(plcData().status[203], 0);
}

}  // namespace
}  // namespace nolvex
