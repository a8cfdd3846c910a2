// What the host sees of a session beyond single items: the error count, the
// texts read a character at a time, the poll's tool-use and home-bit writes,
// and a second session opened after a close.
#include <gtest/gtest.h>

#include <cstring>

#include "Lib/Nolvex/host/host_poll.h"
#include "Lib/Nolvex/host/lifecycle.h"
#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/items/item_access.h"
#include "Lib/Nolvex/tests/polled_broker.h"
#include "Lib/Nolvex/turning/interp_records.h"

namespace nolvex {
namespace {

using testing::notes;

class HostSessionTest : public testing::PolledBrokerTest {
protected:
    // Closes and opens again on the same image, as a host restarting its
    // session does; `before_load` runs between the open and the load.
    template <typename Step>
    void restart(Step before_load) {
        clock.drive_from_any_thread();  // the close waits for the scan thread
        ASSERT_EQ(Close(), 0);
        clock.drive_from_this_thread();
        ASSERT_EQ(Reset(0, 1), 0);
        ASSERT_EQ(Open(testing::remember), 0);
        before_load();
        ASSERT_EQ(Loaded(), 0);
    }
};

TEST_F(HostSessionTest, TheErrorCountFollowsTheChannelsError) {
    EXPECT_EQ(DeviceCount(7, 0), 0);
    channel().errorCode = 1005;
    EXPECT_EQ(DeviceCount(7, 0), 1);
    EXPECT_EQ(DeviceCount(0x107, 0x100), 1) << "low 8 bits of class and kind";
    EXPECT_EQ(DeviceCount(7, 1), 0);
    channel().errorCode = 0;
    EXPECT_EQ(DeviceCount(7, 0), 0);
}

TEST_F(HostSessionTest, EveryTextItemIsReadACharacterAtATime) {
    std::strcpy(channel().programPath, "/p/a.nc");
    std::strcpy(channel().searchText, "N100");
    std::strcpy(image().axes[1].name, "ZQ");
    std::strcpy(image().subProgramFolder, "/sub/");
    std::strcpy(image().messageFileExtension, "msg");
    struct Case {
        ItemAddress address;
        int32_t position;
        char expected;
    };
    const Case cases[] = {{{1, 52, 0, 0}, 3, 'a'},
                          {{1, 85, 0, 0}, 1, '1'},
                          {{2, 7, 0, 2}, 1, 'Q'},
                          {{11, 0, 0, 0}, 2, 'u'},
                          {{11, 52, 0, 0}, 0, 'm'}};
    for (const Case& c : cases) {
        uint8_t out = 0xEE;
        EXPECT_EQ(ItemReadCharacter(c.address, &out, c.position), 0) << c.address.cls << "/" << c.address.id;
        EXPECT_EQ(out, static_cast<uint8_t>(c.expected)) << c.address.cls << "/" << c.address.id;
    }
    uint8_t out = 0xEE;
    EXPECT_NE(ItemReadCharacter({2, 7, 0, 9}, &out, 0), 0) << "no such axis";
    EXPECT_EQ(out, 0xEE);
    EXPECT_NE(ItemReadCharacter({1, 61, 0, 0}, &out, 0), 0) << "a number is no text";
    EXPECT_EQ(out, 0xEE);
}

TEST_F(HostSessionTest, TheUseCountOfACutIsToldToTheHost) {
    channel().currentTool = 2;
    image().tools[1].lifeUsed2 = 6;
    channel().channelState = 2;
    channel().modalCodes[0] = 0;
    poll();
    notes.clear();
    channel().modalCodes[0] = 1;  // from rapid to a feed move: a cut starts
    poll();
    EXPECT_EQ(image().tools[1].lifeUsed2, 7);
    EXPECT_TRUE(notified(6, 12, 0, 2));
}

TEST_F(HostSessionTest, TheHomeBytesBitSevenIsWrittenBothWays) {
    image().plcEnabled = 1;
    poll();
    notes.clear();
    plcData().commands[52] = 0x80;
    poll();
    EXPECT_TRUE(notified(2, 21, 0, 0));
    notes.clear();
    poll();
    EXPECT_FALSE(notified(2, 21, 0, 0)) << "only a change is told";
    plcData().commands[52] = 0;
    poll();
    EXPECT_TRUE(notified(2, 21, 0, 0));
}

TEST_F(HostSessionTest, ASecondSessionStartsAfreshAfterTheClose) {
    // An input seen set in the first session, and still set in the second.
    plcData().inputs[20] = 0x04;
    poll();
    ASSERT_NE(b().output, nullptr);
    restart([&] {
        EXPECT_EQ(b().output, nullptr) << "the close ends the interpreter";
        EXPECT_EQ(query_channel_buffer(), nullptr);
        plcData().inputs[20] = 0x04;
    });
    notes.clear();
    poll();
    EXPECT_TRUE(notified(3, 2, 0, 20)) << "the new session's baseline starts at 0";

    reset_channel_interpreter();
    const auto* buffer = query_channel_buffer();
    ASSERT_NE(buffer, nullptr) << "the load starts the interpreter again";
    EXPECT_EQ(buffer->recordCount, 0);
}

}  // namespace
}  // namespace nolvex
