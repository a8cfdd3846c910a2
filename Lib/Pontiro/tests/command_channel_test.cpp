/*
 * Exercises the bridge's command channel against a simulated controller on a loopback address. The
 * tests start the link, act through the bridge, and then compare what the peer received, what the
 * model's registers hold and what the bridge reports in connected and its error count. The peer
 * can drop, delay, forge or withhold replies, which is how the retry and failure rules are
 * reached. Tests that loop over several set-ups end each round with TearDown() before they start
 * the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "Lib/Pontiro/tests/link_fixture.h"

namespace pontiro::testing {
namespace {

using hwsim::Channel;

// A command packet taken apart: command at byte 0, sequence at 1, group at 2, number at 4 and
// value at 6. The member order must match the braced list that fields() returns.
struct CommandFields {
    uint8_t command, sequence;
    uint16_t group, number;
    uint32_t value;
};

CommandFields fields(const hwsim::ReceivedDatagram& d) {
    EXPECT_EQ(d.bytes.size(), kCommandPacketSize);
    const uint8_t* p = d.bytes.data();
    return {p[0], p[1], get16(p + 2), get16(p + 4), get32(p + 6)};
}

using CommandChannelTest = LinkTest;

// The ports the address bytes give: command 2490 + 100 a + b, data 5010 - 100 a - b.
uint16_t expected_command_port(int a, int b) { return static_cast<uint16_t>(2490 + 100 * a + b); }
// For a = 1 and b = 5 the command port is 2595 and the data port 4905.
uint16_t expected_data_port(int a, int b) { return static_cast<uint16_t>(5010 - 100 * a - b); }

TEST_F(CommandChannelTest, PortsFollowTheAddressBytesAtOpen) {
    // The address is one the fixture found free on this machine at run time.
    start();
    EXPECT_EQ(bridge->command_local().port, expected_command_port(a, b));
    EXPECT_EQ(bridge->data_local().port, expected_data_port(a, b));
    EXPECT_EQ(bridge->command_peer(),
              (platform::Ipv4Endpoint{platform::ipv4(127, 0, a, b), expected_command_port(a, b)}));
    bridge->connect();
    EXPECT_EQ(connected, 1);

    // A new address moves both peers at once; the ports wait for the next
    // open. Another program may hold the new ports: try a few addresses.
    std::string held;
    uint8_t pa = a, pb = b;  // the address of the last open, which the ports follow
    for (int k = 1; k <= 5; ++k) {
        // Keeps the third address byte within 1 to 3 and the fourth within 1 to 89, so command
        // ports stay between 2591 and 2879 and data ports between 4621 and 4909, and the two
        // ranges cannot meet.
        const uint8_t na = static_cast<uint8_t>(1 + (a + k) % 3), nb = static_cast<uint8_t>(1 + (b + 17 * k) % 89);
        bridge->write_register(0, BRIDGE_SETTING_IP3, na);
        bridge->write_register(0, BRIDGE_SETTING_IP4, nb);
        // The peer already has the new address but still the port of the last open.
        EXPECT_EQ(bridge->command_peer(),
                  (platform::Ipv4Endpoint{platform::ipv4(127, 0, na, nb), expected_command_port(pa, pb)}));
        EXPECT_EQ(bridge->data_peer(),
                  (platform::Ipv4Endpoint{platform::ipv4(127, 0, na, nb), expected_data_port(pa, pb)}));
        if (k == 1) {
            EXPECT_EQ(bridge->command_local().port, expected_command_port(a, b)) << "before the next open";
        }
        bridge->close();
        // Set even when the open below fails, because the next turn expects peer ports that follow
        // this address.
        pa = na;
        pb = nb;
        if (bridge->open(&connected) != 0) {
            held +=
                " " + std::to_string(expected_command_port(na, nb)) + "/" + std::to_string(expected_data_port(na, nb));
            continue;
        }
        EXPECT_EQ(bridge->command_local().port, expected_command_port(na, nb));
        EXPECT_EQ(bridge->data_local().port, expected_data_port(na, nb));
        EXPECT_EQ(bridge->data_peer().port, expected_data_port(na, nb));
        return;
    }
    // Ports held by other programs say nothing about the bridge, so the test is skipped and not
    // failed.
    GTEST_SKIP() << "the ports of every new address tried are held by another program:" << held;
}

// Connecting takes three packets in a fixed order: the ping, the connect command, and a read of
// number 60 for the firmware. Both protocols send the same operands and differ here in the tag the
// bridge ends up with.
TEST_F(CommandChannelTest, ConnectPingsThenConnectsWithThePingsOperandsAndReadsTheFirmware) {
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old protocol" : "new protocol");
        start({.oldProtocol = old});
        // Cleared so that the second round cannot pass on the value left by the first.
        connected = 0;
        bridge->connect();
        EXPECT_EQ(connected, 1);
        const auto packets = received(Channel::Command);
        ASSERT_EQ(packets.size(), 3u);
        const auto ping = fields(packets[0]);
        EXPECT_EQ(ping.command, kCommandPing);
        EXPECT_EQ(ping.sequence, 0xA5);
        EXPECT_EQ(ping.group, 0xAA55);
        EXPECT_EQ(ping.number, 0xAA55);
        EXPECT_EQ(ping.value, 0xAA55AA55u);
        const auto connect = fields(packets[1]);
        EXPECT_EQ(connect.command, kCommandConnect);
        EXPECT_EQ(connect.sequence, 1);  // numbered: the counter went from 0 to 1
        EXPECT_EQ(connect.group, 0xAA55);
        EXPECT_EQ(connect.value, 0xAA55AA55u);
        const auto firmware = fields(packets[2]);
        EXPECT_EQ(firmware.command, kCommandRead);
        EXPECT_EQ(firmware.number, 60);
        EXPECT_EQ(firmware.value, 0xAA55AA55u);  // the value field keeps the previous command's
        EXPECT_EQ(local(BRIDGE_SETTING_PROTOCOL_TAG), old ? 0x414E : 0x424E);
        EXPECT_EQ(local(BRIDGE_SETTING_ERROR_COUNT), 0);
        // Ends the round by hand because the loop starts the fixture again. gtest calls TearDown
        // once more after the body, so it has to bear a repeated call.
        TearDown();
    }
}

// The cases sit on both edges of a number range: 20070001 and 20071230 are sent plain, while their
// outer neighbours 20070000 and 20071231 are scrambled, as is a much higher number.
TEST_F(CommandChannelTest, FirmwareNumberChoosesBlockScrambling) {
    const struct {
        uint32_t firmware;
        bool scrambled;
    } cases[] = {{20071230, false}, {20070001, false}, {20071231, true}, {20070000, true}, {30100751, true}};
    for (const auto& c : cases) {
        start({.firmware = c.firmware});
        bridge->connect();
        EXPECT_EQ(bridge->scrambling(), c.scrambled) << c.firmware;
        TearDown();
    }
}

TEST_F(CommandChannelTest, RegistersAreWrittenAndReadWithTheLastValueFieldKept) {
    start();
    bridge->connect();
    ASSERT_TRUE(bridge->write_register(5, 7, 1234));
    EXPECT_EQ(model->read_register(5, 7), 1234);
    // Forgets the connect and write packets, so that entry 0 below is the read.
    peer->clear_received();
    int32_t value = 0;
    ASSERT_TRUE(bridge->read_register(5, 7, &value));
    EXPECT_EQ(value, 1234);
    const auto read = fields(received(Channel::Command).at(0));
    EXPECT_EQ(read.command, kCommandRead);
    // A read has no value of its own to send; its field still carries the 1234 of the write before
    // it.
    EXPECT_EQ(read.value, 1234u);
    // A and B travel as their low 16 bits.
    ASSERT_TRUE(bridge->write_register(0x10008, 0x2001B, -7));
    // 0x10008 is cut to 8 and 0x2001B to 27, while the value keeps its sign.
    EXPECT_EQ(model->read_register(8, 27), -7);
}

TEST_F(CommandChannelTest, AReadWhoseFirstTwoRepliesAreLostSucceedsOnTheThirdSend) {
    for (bool old : {false, true}) {
        SCOPED_TRACE(old ? "old protocol" : "new protocol");
        start({.oldProtocol = old, .tries = 5});
        bridge->connect();
        // Set directly in the model, so the bridge has not seen the value and must fetch it.
        model->write_register(3, 4, 99);
        const uint32_t errors = bridge->error_count();
        peer->clear_received();
        peer->drop_replies(Channel::Command, 2);
        int32_t value = 0;
        ASSERT_TRUE(bridge->read_register(3, 4, &value));
        EXPECT_EQ(value, 99);
        // Errors are counted per command and not per send: two lost replies add one.
        EXPECT_EQ(bridge->error_count(), errors + 1);
        const auto sends = received(Channel::Command);
        ASSERT_EQ(sends.size(), 3u);
        EXPECT_EQ(sends[0].bytes, sends[2].bytes);  // the same packet, same sequence byte
        TearDown();
    }
}

// A single try against a reply delayed by 700 ms makes the first read fail while its answer is
// still under way. The second read then finds that old answer first and has to pass over it: 222
// is right, 111 would be the late reply.
TEST_F(CommandChannelTest, ALateReplyIsNotTakenForTheNextCommandInTheNewProtocol) {
    start({.tries = 1});
    bridge->connect();
    model->write_register(5, 1, 111);
    model->write_register(5, 2, 222);
    peer->delay_replies(700);
    int32_t value = -1;
    EXPECT_FALSE(bridge->read_register(5, 1, &value));
    EXPECT_EQ(connected, 0);
    peer->delay_replies(0);
    // The failed read's own wait and this sleep must together exceed the 700 ms delay, or nothing
    // old would be waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the late reply is waiting now
    // More tries, so that meeting the old reply does not have to cost the second read its only
    // chance.
    bridge->write_register(0, BRIDGE_SETTING_RETRY_COUNT, 3);
    ASSERT_TRUE(bridge->read_register(5, 2, &value));
    EXPECT_EQ(value, 222);
}

// With 0 tries nothing is sent, yet the command still fails, counts one error and reports the link
// down. The 4711 is there to show that a failed read leaves the caller's variable as it was.
TEST_F(CommandChannelTest, UsedUpTriesFailAndLeaveTheValueAlone) {
    const struct {
        int32_t tries;
        size_t sends;
    } cases[] = {{0, 0}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tries);
        start({.tries = c.tries});
        peer->set_silent(true);
        const uint32_t errors = bridge->error_count();
        int32_t value = 4711;
        EXPECT_FALSE(bridge->read_register(1, 2, &value));
        EXPECT_EQ(value, 4711);
        EXPECT_EQ(connected, 0);
        EXPECT_EQ(bridge->error_count(), errors + 1);
        // Set back to 1 so that the write has to clear it by itself.
        connected = 1;
        EXPECT_FALSE(bridge->write_register(1, 2, 3));
        EXPECT_EQ(connected, 0);
        // The read and the write each use all their tries: two tries make four packets.
        EXPECT_EQ(received(Channel::Command).size(), 2 * c.sends);
        TearDown();
    }
}

TEST_F(CommandChannelTest, APingWithoutReplyCountsAnErrorAndReportsTheLinkDown) {
    start();
    peer->set_silent(true);
    bridge->ping();
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(bridge->error_count(), 1u);
    // Three sends without an answer make one error.
    EXPECT_EQ(received(Channel::Command).size(), 3u);
    EXPECT_EQ(bridge->sequence(), 0u);  // the ping is not numbered
}

TEST_F(CommandChannelTest, LocalSettingsAreTheBridgesOwnAndTheRestGoToTheController) {
    start();
    bridge->connect();
    const struct {
        uint32_t number;
        int32_t written;
        int32_t read;
    } local_cases[] = {
        {BRIDGE_SETTING_PENDING_BLOCKS, 0x1FF, -1},  // low 8 bits, read back sign-extended
        {BRIDGE_SETTING_PENDING_BLOCKS, 0, 0},      {BRIDGE_SETTING_SEQUENCE, 77, 77},
        {BRIDGE_SETTING_ERROR_COUNT, 5, 5},         {BRIDGE_SETTING_RETRY_COUNT, 4, 4},
        {BRIDGE_SETTING_IP3, 0x100 + a, a},         {BRIDGE_SETTING_IP4, b, b},
    };
    // The two address settings are written with the address already in use, so the peer stays
    // where it is and the remote part below can still reach the controller.
    for (const auto& c : local_cases) {
        peer->clear_received();
        EXPECT_TRUE(bridge->write_register(0, c.number, c.written));
        EXPECT_EQ(local(c.number), c.read) << std::hex << c.number;
        // Covers the write and the reading back: neither may send a packet.
        EXPECT_TRUE(received(Channel::Command).empty()) << std::hex << c.number;
    }

    // Remote in one direction or both.
    for (uint32_t number : {0xFFF4u, 0xFFF6u, 0xFFF7u, 0xFFFBu, 0xFFFCu}) {
        // Gives each register its own value, 44 for 0xFFF4 up to 52 for 0xFFFC, so an answer from
        // the wrong register would show.
        model->write_register(0, static_cast<uint16_t>(number), 40 + static_cast<int32_t>(number & 0xF));
        peer->clear_received();
        int32_t value = 0;
        ASSERT_TRUE(bridge->read_register(0, number, &value)) << std::hex << number;
        EXPECT_EQ(value, 40 + static_cast<int32_t>(number & 0xF));
        ASSERT_EQ(received(Channel::Command).size(), 1u);
    }
    // 0xFFF4 is tried only for reading, above; 99 stands for an ordinary number in group 0.
    for (uint32_t number : {0xFFF6u, 0xFFF7u, 0xFFFBu, 0xFFFCu, 99u}) {
        ASSERT_TRUE(bridge->write_register(0, number, 5)) << std::hex << number;
        EXPECT_EQ(model->read_register(0, static_cast<uint16_t>(number)), 5);
    }
    // A non-zero group is never local.
    model->write_register(1, 0xFFF8, 9);
    int32_t value = 0;
    ASSERT_TRUE(bridge->read_register(1, 0xFFF8, &value));
    EXPECT_EQ(value, 9);
}

TEST_F(CommandChannelTest, RepliesFromAnyoneButTheControllerAreIgnored) {
    start({.tries = 2});
    bridge->connect();
    model->write_register(2, 2, 5);
    // As many forged replies as tries, so the first read gets no genuine answer, and the forging
    // is used up before the second read.
    peer->forge_replies(Channel::Command, 2);
    int32_t value = 1;
    EXPECT_FALSE(bridge->read_register(2, 2, &value));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(connected, 0);
    // The sender of a forged reply must not become the new peer.
    EXPECT_EQ(bridge->command_peer().address, platform::ipv4(127, 0, a, b));
    // The controller is still reached afterwards: the peer did not change.
    ASSERT_TRUE(bridge->read_register(2, 2, &value));
    EXPECT_EQ(value, 5);
}

}  // namespace
}  // namespace pontiro::testing
