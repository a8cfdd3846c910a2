// The controller's feed per revolution, driven through its UDP protocol as
// the bridge drives it: spindle registers on the command channel, blocks and
// status polls on the data channel, and the controller's clock moved by the
// test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Lib/Pontiro/wire.h"
#include "hwsim/netctl/controller_model.h"
#include "hwsim/netctl/testing/free_address.h"
#include "platform/net/udp_socket.h"
#include "platform/time/clock.h"

namespace hwsim {
namespace {

constexpr float kPerMinuteToPerMs = 0.1666667f;  // as the broker scales F
constexpr uint8_t kPerRevolution = 0x08, kSurfaceSpeed = 0x04;
constexpr int32_t kLongMove = 2000000;  // 200 mm: no case reaches its end

struct Block {
    uint8_t code = 1;
    uint8_t flags = 0;
    float feed = 0;  // position units per millisecond (per minute or per revolution)
    int32_t spindle = 0;
    int32_t x = -kLongMove;  // towards the spindle axis
};

std::vector<uint8_t> data_packet(const std::vector<Block>& blocks, int32_t firstSequence = 1) {
    std::vector<uint8_t> packet(pontiro::kDataHeaderSize +
                                (blocks.empty() ? 0 : pontiro::kMaxBlocksPerPacket * pontiro::kBlockSize));
    packet[2] = static_cast<uint8_t>(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        uint8_t* b = packet.data() + pontiro::kDataHeaderSize + i * pontiro::kBlockSize;
        pontiro::put32(b, static_cast<uint32_t>(firstSequence + static_cast<int32_t>(i)));
        b[4] = blocks[i].code;
        b[5] = blocks[i].flags;
        pontiro::put32(b + 8, static_cast<uint32_t>(blocks[i].x));
        pontiro::put32(b + 20, static_cast<uint32_t>(std::abs(blocks[i].x)));
        std::memcpy(b + 36, &blocks[i].feed, 4);
        pontiro::put32(b + 74, static_cast<uint32_t>(blocks[i].spindle));
    }
    return packet;
}

// What the host reads from a data reply's status.
struct Status {
    int32_t x = 0;
    float pathFeed = 0;
    int32_t executing = 0;
    uint8_t enabled = 0;  // byte 60: bit 6 spindle turning, bit 7 reverse
    float spindle = 0;
};

class FeedPerRevolutionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ControllerConfig config;
        config.firmware = 20071230;  // takes blocks unscrambled
        model = std::make_unique<ControllerModel>(config);
        controller = testing::start_on_free_address(*model, 10, 11);
        ASSERT_TRUE(controller) << "no free loopback address";
        ASSERT_EQ(host.open({platform::ipv4(127, 0, 0, 1), 0}), 0);
        address = platform::ipv4(127, 0, static_cast<uint8_t>(controller.a), static_cast<uint8_t>(controller.b));
    }
    void TearDown() override {
        if (controller) controller.peer->stop();
    }

    std::vector<uint8_t> exchange(const std::vector<uint8_t>& packet, uint16_t port) {
        EXPECT_EQ(host.send_to(packet.data(), packet.size(), {address, port}), 0);
        // A bound on the wait for the reply, not a measure of anything.
        if (host.wait_readable(2000) != platform::UdpSocket::Wait::Readable) return {};
        std::vector<uint8_t> reply(2048);
        platform::Ipv4Endpoint from;
        const long length = host.receive_from(reply.data(), reply.size(), from);
        reply.resize(length > 0 ? static_cast<size_t>(length) : 0);
        return reply;
    }
    void write_register(uint16_t group, uint16_t number, int32_t value) {
        std::vector<uint8_t> packet(pontiro::kCommandPacketSize);
        packet[pontiro::kPacketCommand] = pontiro::kCommandWrite;
        packet[pontiro::kPacketSequence] = ++sequence;
        pontiro::put16(packet.data() + pontiro::kPacketGroup, group);
        pontiro::put16(packet.data() + pontiro::kPacketNumber, number);
        pontiro::put32(packet.data() + pontiro::kPacketValue, static_cast<uint32_t>(value));
        ASSERT_EQ(exchange(packet, controller.peer->command_port()).size(), pontiro::kCommandReplySize);
    }
    Status send(const std::vector<Block>& blocks, int32_t firstSequence = 1) {
        const std::vector<uint8_t> reply = exchange(data_packet(blocks, firstSequence), controller.peer->data_port());
        Status s;
        if (reply.size() != pontiro::kDataReplySize) {
            ADD_FAILURE() << "no status reply";
            return s;
        }
        const uint8_t* status = reply.data() + 4;
        s.x = static_cast<int32_t>(pontiro::get32(status));
        std::memcpy(&s.pathFeed, status + 20, 4);
        s.executing = static_cast<int32_t>(pontiro::get32(status + 36));
        s.enabled = status[60];
        std::memcpy(&s.spindle, status + 80, 4);
        return s;
    }
    Status poll() { return send({}); }

    platform::ManualClock clock{0, false};
    platform::ScopedClock scoped{clock};
    std::unique_ptr<ControllerModel> model;
    testing::FreeController controller;
    platform::UdpSocket host;
    uint32_t address = 0;
    uint8_t sequence = 0;
};

// An ordinary turning cut, G99 F0.2 S500: the block waits for the spindle,
// then feeds 0.2 mm a revolution, and stands again when the spindle stops.
TEST_F(FeedPerRevolutionTest, WaitsForTheSpindleThenFeedsPerRevolution) {
    const float perRevolution = 0.2f * kPerMinuteToPerMs;
    send({{1, kPerRevolution, perRevolution, 500}});
    clock.advance(30000);
    Status s = poll();
    EXPECT_EQ(s.x, 0) << "no feed without the spindle";
    EXPECT_EQ(s.executing, 1) << "the block is under way, waiting";
    EXPECT_EQ(s.pathFeed, 0.0f);
    EXPECT_EQ(s.enabled & 0xC0, 0) << "the spindle stands";

    write_register(1, 13, 1);  // M03, as item 1/98 writes it
    clock.advance(30000);      // half a minute at 500 rpm: 50 mm
    s = poll();
    EXPECT_NEAR(s.x, -500000, 2);
    EXPECT_NEAR(s.pathFeed, perRevolution * 500, 1e-3);
    EXPECT_EQ(s.enabled & 0xC0, 0x40) << "turning forward";
    EXPECT_FLOAT_EQ(s.spindle, 500.0f);

    write_register(1, 13, 0);  // M05 in the middle of the cut
    clock.advance(10000);
    EXPECT_NEAR(poll().x, -500000, 2) << "the cut stands with the spindle";
    write_register(1, 13, -1);  // M04: the feed follows the spindle either way
    clock.advance(6000);
    s = poll();
    EXPECT_NEAR(s.x, -600000, 2);
    EXPECT_EQ(s.enabled & 0xC0, 0xC0) << "turning in reverse";
}

// How fast a block moves, by feed mode and by where the spindle's speed
// comes from.
TEST_F(FeedPerRevolutionTest, PathRateFollowsTheFeedModeAndTheSpindle) {
    const float perRevolution = 0.1f * kPerMinuteToPerMs;
    struct Case {
        const char* what;
        Block block;
        int32_t direction, registerSpeed, override;  // override -1: 100 %
        double rate;                                 // position units per millisecond
    };
    const Case cases[] = {
        {"per minute ignores the spindle", {1, 0, 10.0f, 500}, 0, 0, -1, 10.0},
        {"per revolution at the block's S", {1, kPerRevolution, perRevolution, 600}, 1, 0, -1, perRevolution * 600.0},
        {"no S: the speed register", {1, kPerRevolution, perRevolution, 0}, 1, 900, -1, perRevolution * 900.0},
        {"the spindle override", {1, kPerRevolution, perRevolution, 600}, 1, 0, 50, perRevolution * 300.0},
        {"a rapid keeps its rate", {0, kPerRevolution, 50.0f, 600}, 0, 0, -1, 50.0},
    };
    int32_t sequence = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_register(0, 50, 3);  // channel reset: the previous case's block is dropped
        write_register(1, 13, c.direction);
        write_register(3, 31, c.registerSpeed);
        write_register(3, 28, c.override < 0 ? 100 : c.override);
        const int32_t before = poll().x;
        send({c.block}, ++sequence);
        clock.advance(2000);
        const Status s = poll();
        EXPECT_NEAR(before - s.x, c.rate * 2000, 2);
        EXPECT_NEAR(s.pathFeed, c.rate, 1e-3);
    }
}

// G96 with G99: the block's S is a surface speed in metres per minute, so
// the spindle turns faster as X nears the centre, up to the speed limit,
// and the feed per revolution follows it.
TEST_F(FeedPerRevolutionTest, ConstantSurfaceSpeedTurnsFasterTowardsTheCentre) {
    constexpr double kPi = 3.14159265358979;
    const int32_t surface = 100;                       // m/min
    const double atMm = surface * 1000.0 / (2 * kPi);  // rpm x radius in mm
    const float perRevolution = 0.1f * kPerMinuteToPerMs;
    const uint8_t cut = kPerRevolution | kSurfaceSpeed;
    write_register(1, 13, 1);
    write_register(3, 26, 2000);                         // the speed limit
    send({{0, kSurfaceSpeed, 50.0f, surface, 500000}});  // rapid out to a radius of 50 mm
    clock.advance(20000);
    Status s = poll();
    ASSERT_EQ(s.x, 500000);
    EXPECT_NEAR(s.spindle, atMm / 50, 0.05);

    send({{1, cut, perRevolution, surface, -400000}}, 2);  // face in to 10 mm
    s = poll();
    EXPECT_NEAR(s.pathFeed, perRevolution * atMm / 50, 1e-3);
    // dr/dt = -f x rpm = -f x atMm x 10000 / r in position units: r^2 falls linearly.
    const double k = 2 * perRevolution * atMm * 10000;
    clock.advance(20000);
    s = poll();
    EXPECT_NEAR(s.x, std::sqrt(500000.0 * 500000.0 - k * 20000), 100);
    EXPECT_NEAR(s.spindle, atMm * 10000 / s.x, 1.0);
    clock.advance(60000);
    s = poll();
    EXPECT_EQ(s.x, 100000);
    EXPECT_NEAR(s.spindle, atMm / 10, 0.1);

    send({{1, cut, perRevolution, surface, -95000}}, 3);  // on to 0.5 mm
    clock.advance(60000);
    s = poll();
    EXPECT_EQ(s.x, 5000);
    EXPECT_FLOAT_EQ(s.spindle, 2000.0f) << "held at the limit near the centre";
}

}  // namespace
}  // namespace hwsim
