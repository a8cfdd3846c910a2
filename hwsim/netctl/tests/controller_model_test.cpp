#include "hwsim/netctl/controller_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Lib/Pontiro/block_scrambler.h"
#include "Lib/Pontiro/wire.h"
#include "platform/time/clock.h"

namespace hwsim {
namespace {

using pontiro::put32;

std::array<uint8_t, 80> move_block(int32_t sequence, int32_t x, int32_t y, float feed) {
    std::array<uint8_t, 80> block{};
    put32(block.data(), static_cast<uint32_t>(sequence));
    block[4] = 1;
    put32(block.data() + 8, static_cast<uint32_t>(x));
    put32(block.data() + 12, static_cast<uint32_t>(y));
    std::memcpy(block.data() + 36, &feed, 4);
    return block;
}

std::vector<uint8_t> packet_of(const std::vector<std::array<uint8_t, 80>>& blocks) {
    std::vector<uint8_t> packet(4 + 18 * 80);
    packet[2] = static_cast<uint8_t>(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) std::memcpy(packet.data() + 4 + 80 * i, blocks[i].data(), 80);
    return packet;
}

int32_t status_word(const std::array<uint8_t, 132>& reply, size_t offset) {
    return static_cast<int32_t>(pontiro::get32(reply.data() + 4 + offset));
}

class ControllerModelTest : public ::testing::Test {
protected:
    platform::ManualClock clock{0, false};
    platform::ScopedClock scoped{clock};
    ControllerConfig plain() {
        ControllerConfig config;
        config.firmware = 20071230;  // takes blocks unscrambled
        return config;
    }
};

TEST_F(ControllerModelTest, ExecutesBlocksAtTheirFeedOverTime) {
    ControllerModel model(plain());
    auto packet = packet_of({move_block(1, 10000, 0, 10.0f), move_block(2, 0, 5000, 5.0f)});
    auto reply = model.data_packet(packet.data(), packet.size());
    EXPECT_EQ(reply[0], 1);  // accepted: the toggle changed
    clock.advance(500);
    EXPECT_EQ(model.positions()[0], 5000);
    EXPECT_EQ(model.executing_sequence(), 1);
    clock.advance(1000);  // 500 ms finish block 1, 500 ms are half of block 2
    EXPECT_EQ(model.positions()[0], 10000);
    EXPECT_EQ(model.positions()[1], 2500);
    const std::vector<uint8_t> poll(4);
    reply = model.data_packet(poll.data(), poll.size());
    EXPECT_EQ(status_word(reply, 36), 2);
    float feed;
    std::memcpy(&feed, reply.data() + 4 + 20, 4);
    EXPECT_FLOAT_EQ(feed, 5.0f);
    clock.advance(600);
    EXPECT_EQ(model.queued_blocks(), 0u);
    reply = model.data_packet(poll.data(), poll.size());
    std::memcpy(&feed, reply.data() + 4 + 20, 4);
    EXPECT_EQ(feed, 0.0f);
    EXPECT_EQ(status_word(reply, 4), 5000);
}

// Manual moves: a step of one axis by the value written, a jog that runs
// in its direction until it is stopped, and none while a block runs.
TEST_F(ControllerModelTest, ManualStepsAndJogsMoveOneAxis) {
    const double rate = ControllerModel::kJogRate;
    ControllerModel model(plain());
    model.write_register(1, 0, 2000);  // step X by +2000
    clock.advance(static_cast<uint64_t>(1000 / rate));
    EXPECT_EQ(model.positions()[0], 1000);
    clock.advance(static_cast<uint64_t>(5000 / rate));
    EXPECT_EQ(model.positions()[0], 2000);
    EXPECT_EQ(model.queued_blocks(), 0u);

    model.write_register(1, 5, -1);  // Y negative
    model.write_register(1, 9, 1);   // jog Y
    clock.advance(static_cast<uint64_t>(3000 / rate));
    EXPECT_EQ(model.positions()[1], -3000);
    model.write_register(1, 9, 0);
    clock.advance(1000);
    EXPECT_EQ(model.positions()[1], -3000);
    EXPECT_EQ(model.queued_blocks(), 0u);

    auto packet = packet_of({move_block(1, 10000, 0, 10.0f)});
    model.data_packet(packet.data(), packet.size());
    model.write_register(1, 2, 500);  // refused: a block runs
    clock.advance(2000);
    EXPECT_EQ(model.positions()[0], 12000);
    EXPECT_EQ(model.positions()[2], 0);
}

// Homing: the axis reads unhomed from the request, moves to its home switch
// at 0 over time and reads homed there; "home all" takes Z first; a channel
// reset leaves an unfinished homing unhomed.
TEST_F(ControllerModelTest, HomingMovesTheAxisToZeroOverTimeBeforeItReadsHomed) {
    const double rate = ControllerModel::kHomeRate;
    ControllerModel model(plain());
    const std::vector<uint8_t> poll(4);
    auto homed = [&] { return model.data_packet(poll.data(), poll.size())[4 + 58]; };
    EXPECT_EQ(homed(), 0x2F);
    auto packet = packet_of({move_block(1, 4000, -2000, 0.0f)});
    model.data_packet(packet.data(), packet.size());
    clock.advance(1000);
    ASSERT_EQ(model.positions()[0], 4000);

    model.write_register(0, 11, 1);  // home X
    EXPECT_EQ(homed(), 0x2E);
    clock.advance(static_cast<uint64_t>(1000 / rate));
    EXPECT_EQ(model.positions()[0], 3000) << "on its way, not there at once";
    EXPECT_EQ(homed(), 0x2E);
    clock.advance(static_cast<uint64_t>(3000 / rate));
    EXPECT_EQ(model.positions()[0], 0);
    EXPECT_EQ(model.positions()[1], -2000) << "only the homed axis moves";
    EXPECT_EQ(homed(), 0x2F);

    model.write_register(1, 2, 3000);  // step Z to 3000
    clock.advance(1000);
    ASSERT_EQ(model.positions()[2], 3000);
    model.write_register(0, 10, 1);  // home all: Z, X, Y, A
    EXPECT_EQ(homed(), 0x20);
    clock.advance(static_cast<uint64_t>(1500 / rate));
    EXPECT_EQ(model.positions()[2], 1500);
    EXPECT_EQ(model.positions()[1], -2000) << "Y waits for Z";
    clock.advance(static_cast<uint64_t>(1500 / rate));
    EXPECT_EQ(homed(), 0x25) << "Z and X (already at 0) homed";
    clock.advance(static_cast<uint64_t>(1000 / rate));
    EXPECT_EQ(model.positions()[1], -1000);
    model.write_register(0, 50, 3);  // channel reset
    clock.advance(static_cast<uint64_t>(2000 / rate));
    EXPECT_EQ(model.positions()[1], -1000);
    EXPECT_EQ(homed(), 0x25) << "Y and A stay unhomed";
}

// Homing as the broker sets it up: the home direction, mode and speed of
// the axis decide the path to the switch at 0 (pressed on the home side):
// a search at the home speed, past the switch and back off to it at a
// quarter of that speed when the mode's bit 0x4 says so; an axis already on
// its switch only backs off. The axis reads homed only at the end.
TEST_F(ControllerModelTest, HomingFollowsTheHomeDirectionModeAndSpeed) {
    struct Register {
        uint16_t group, number;
        int32_t value;
    };
    struct Sample {
        uint64_t at;  // ms after the request
        int32_t x;
        bool homed;
    };
    struct Case {
        const char* name;
        std::vector<Register> settings;
        int32_t start;
        std::vector<Sample> samples;
    };
    // 1200000 ten-thousandths mm/min = 20 position units per ms.
    const Case cases[] = {
        {"negative, backing off",
         {{0, 14, -1}, {0, 117, 5}, {3, 102, 1200000}},
         4000,
         {{150, 1000, false}, {300, -2000, false}, {500, -1000, false}, {700, 0, true}}},
        {"the shared mode of older firmware",
         {{0, 14, -1}, {0, 17, 4}, {3, 102, 1200000}},
         4000,
         {{300, -2000, false}, {700, 0, true}}},
        {"positive, stopping at the switch",
         {{0, 14, 1}, {0, 117, 1}, {3, 102, 2400000}},
         -4000,
         {{50, -2000, false}, {100, 0, true}}},
        {"already on the switch: backs off only",
         {{0, 14, -1}, {0, 117, 5}, {3, 102, 1200000}},
         -4000,
         {{400, -2000, false}, {800, 0, true}}},
    };
    const std::vector<uint8_t> poll(4);
    for (const Case& c : cases) {
        ControllerModel model(plain());
        for (const Register& r : c.settings) model.write_register(r.group, r.number, r.value);
        model.write_register(1, 0, c.start);  // step X there
        clock.advance(1000);
        ASSERT_EQ(model.positions()[0], c.start) << c.name;
        model.write_register(0, 11, 1);  // home X
        uint64_t now = 0;
        for (const Sample& sample : c.samples) {
            clock.advance(sample.at - now);
            now = sample.at;
            EXPECT_EQ(model.positions()[0], sample.x) << c.name << " at " << sample.at << " ms";
            const bool homed = model.data_packet(poll.data(), poll.size())[4 + 58] & 0x1;
            EXPECT_EQ(homed, sample.homed) << c.name << " at " << sample.at << " ms";
        }
    }
}

// An arc (start and end relative to its centre, its length given) runs for
// its length at its feed and ends at its end point, as does a full circle.
TEST_F(ControllerModelTest, ArcsRunTheirLengthToTheirEnd) {
    ControllerModel model(plain());
    auto arc = [](int32_t sequence, int32_t startX, int32_t endX, int32_t length) {
        std::array<uint8_t, 80> block = move_block(sequence, startX, 0, 10.0f);
        block[4] = 2;
        put32(block.data() + 52, static_cast<uint32_t>(endX));
        put32(block.data() + 20, static_cast<uint32_t>(length));
        return block;
    };
    auto packet = packet_of({arc(1, -5000, 5000, 15708), arc(2, 5000, 5000, 31416)});
    model.data_packet(packet.data(), packet.size());
    clock.advance(1000);
    EXPECT_EQ(model.executing_sequence(), 1);
    EXPECT_EQ(model.queued_blocks(), 2u);
    clock.advance(600);  // the half circle's 1571 ms are over
    EXPECT_EQ(model.executing_sequence(), 2);
    clock.advance(3200);  // and the full circle's 3142 ms
    EXPECT_EQ(model.queued_blocks(), 0u);
    EXPECT_EQ(model.positions()[0], 10000);
}

// An arc runs along its circle in its plane, turning the way its code says,
// the third axis moving along (a helix), not along the chord.
TEST_F(ControllerModelTest, ArcsFollowTheirCircleInTheirPlane) {
    struct Case {
        const char* name;
        uint8_t code;   // 2 clockwise, 3 counter-clockwise
        uint8_t plane;  // flags bits 0-1: 0 XY, 1 ZX, 2 YZ
        int p, q, other;
        double sweep;  // expected, radians
    };
    const double quarter = std::acos(0.0);
    const Case cases[] = {
        {"G17 G3", 3, 0, 0, 1, 2, quarter}, {"G17 G2", 2, 0, 0, 1, 2, -3 * quarter},
        {"G18 G3", 3, 1, 2, 0, 1, quarter}, {"G18 G2", 2, 1, 2, 0, 1, -3 * quarter},
        {"G19 G3", 3, 2, 1, 2, 0, quarter}, {"G19 G2", 2, 2, 1, 2, 0, -3 * quarter},
    };
    const double r = 10000, rate = 10, helix = 3000;
    for (const Case& c : cases) {
        ControllerModel model(plain());
        // From (r, 0) to (0, r) about the centre, the centre at (-r, 0)
        // from where the axes stand (0): the start lies on the circle.
        std::array<uint8_t, 80> block{};
        put32(block.data(), 1);
        block[4] = c.code;
        block[5] = c.plane;
        put32(block.data() + 8 + 4 * c.p, static_cast<uint32_t>(static_cast<int32_t>(r)));
        put32(block.data() + 8 + 4 * c.other, static_cast<uint32_t>(static_cast<int32_t>(helix)));
        put32(block.data() + 52 + 4 * c.q, static_cast<uint32_t>(static_cast<int32_t>(r)));
        const auto length = static_cast<int32_t>(std::fabs(c.sweep) * r);
        put32(block.data() + 20, static_cast<uint32_t>(length));
        const float feed = static_cast<float>(rate);
        std::memcpy(block.data() + 36, &feed, 4);
        auto packet = packet_of({block});
        model.data_packet(packet.data(), packet.size());
        uint64_t elapsed = 0;
        for (const uint64_t ms : {400, 400, 400}) {
            clock.advance(ms);
            elapsed += ms;
            const double part = elapsed * rate / length;
            const auto at = model.positions();
            const double angle = c.sweep * part;
            EXPECT_NEAR(at[c.p], -r + r * std::cos(angle), 3) << c.name << " at " << part;
            EXPECT_NEAR(at[c.q], r * std::sin(angle), 3) << c.name << " at " << part;
            EXPECT_NEAR(at[c.other], helix * part, 3) << c.name << " at " << part;
            EXPECT_NEAR(std::hypot(at[c.p] + r, at[c.q]), r, 3) << c.name << " on the circle";
        }
        clock.advance(static_cast<uint64_t>(length / rate) - elapsed + 1);
        const auto end = model.positions();
        EXPECT_EQ(end[c.p], -r) << c.name;
        EXPECT_EQ(end[c.q], r) << c.name;
        EXPECT_EQ(end[c.other], helix) << c.name;
        EXPECT_EQ(model.queued_blocks(), 0u) << c.name;
    }
}

// The platter's air cylinders (swing, drawbar) move only under air; the
// drawbar button and the air are inputs 14 and 15.
TEST_F(ControllerModelTest, ThePlattersCylindersNeedAirAndItsButtonIsAnInput) {
    ControllerModel model(plain());
    model.fit_platter();
    // Every packet carries the outputs the host holds on.
    std::vector<uint8_t> header(4);
    auto input = [&](int n) {
        return (model.data_packet(header.data(), header.size())[4 + 24 + n / 8] >> (n % 8)) & 1;
    };
    auto drive = [&](std::initializer_list<int> outputs) {
        std::fill(header.begin(), header.end(), 0);
        for (int n : outputs) header[n < 16 ? n / 8 : 3] |= static_cast<uint8_t>(1u << (n % 8));
        model.data_packet(header.data(), header.size());
    };
    clock.advance(1);
    EXPECT_EQ(input(PlatterRig::IN_AIR), 1);
    EXPECT_EQ(input(PlatterRig::IN_BUTTON), 0);
    model.press_drawbar_button(true);
    EXPECT_EQ(input(PlatterRig::IN_BUTTON), 1);
    model.press_drawbar_button(false);
    EXPECT_EQ(input(PlatterRig::IN_BUTTON), 0);

    model.set_air(false);
    EXPECT_EQ(input(PlatterRig::IN_AIR), 0);
    drive({PlatterRig::OUT_OUT, PlatterRig::OUT_DRAWBAR});
    clock.advance(2 * PlatterRig::kSwingMs);
    EXPECT_EQ(input(PlatterRig::IN_IS_IN), 1) << "no air: the swing stays in";
    EXPECT_EQ(input(PlatterRig::IN_IS_OUT), 0);
    EXPECT_EQ(input(PlatterRig::IN_CLOSED), 1) << "no air: the drawbar stays closed";
    model.set_air(true);
    clock.advance(PlatterRig::kSwingMs);
    EXPECT_EQ(input(PlatterRig::IN_IS_OUT), 1) << "air back: the swing goes out";
    EXPECT_EQ(input(PlatterRig::IN_OPEN), 1);
}

TEST_F(ControllerModelTest, APacketSentAgainIsNotExecutedTwice) {
    ControllerModel model(plain());
    auto packet = packet_of({move_block(1, 100, 0, 1.0f)});
    EXPECT_EQ(model.data_packet(packet.data(), packet.size())[0], 1);
    EXPECT_EQ(model.data_packet(packet.data(), packet.size())[0], 1);
    EXPECT_EQ(model.accepted_blocks().size(), 1u);
    model.refuse_packets(1);
    auto next = packet_of({move_block(2, 100, 0, 1.0f)});
    EXPECT_EQ(model.data_packet(next.data(), next.size())[0], 1);  // stale toggle
    EXPECT_EQ(model.data_packet(next.data(), next.size())[0], 0);
    EXPECT_EQ(model.accepted_blocks().size(), 2u);
}

TEST_F(ControllerModelTest, ScrambledBlocksAreCheckedAndDescrambled) {
    ControllerModel model;  // firmware that expects scrambled blocks
    const auto original = move_block(7, 300, 400, 2.0f);
    auto scrambled = original;
    pontiro::RandomSource random;
    pontiro::KeyChain chain(pontiro::default_shared_constants());
    pontiro::scramble_block(scrambled.data(), random, chain);
    auto damaged = scrambled;
    damaged[71] ^= 0xFF;
    auto bad = packet_of({damaged});
    EXPECT_EQ(model.data_packet(bad.data(), bad.size())[0], 0);
    EXPECT_EQ(model.refused_blocks(), 1u);
    auto good = packet_of({scrambled});
    EXPECT_EQ(model.data_packet(good.data(), good.size())[0], 1);
    const auto accepted = model.accepted_blocks().at(0);
    EXPECT_TRUE(std::equal(accepted.begin(), accepted.begin() + 24, original.begin()));
    EXPECT_TRUE(std::equal(accepted.begin() + 36, accepted.begin() + 70, original.begin() + 36));
}

TEST_F(ControllerModelTest, RegistersAndModeByte) {
    ControllerModel model;
    EXPECT_EQ(model.read_register(0, 60), 30100751);
    EXPECT_EQ(model.read_register(0, 61), 1);
    model.write_register(0, 0, 3);
    model.write_register(8, 99, -5);
    EXPECT_EQ(model.read_register(8, 99), -5);
    const std::vector<uint8_t> poll(4);
    EXPECT_EQ(model.data_packet(poll.data(), poll.size())[4 + 56], 3);
    EXPECT_EQ(static_cast<uint32_t>(model.read_register(255, 16)) >> 16,
              pontiro::default_shared_constants().identityWords[3]);
}

}  // namespace
}  // namespace hwsim
