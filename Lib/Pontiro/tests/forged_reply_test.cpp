// Datagrams from the controller's own address and ports that are no reply of
// the kind awaited: too short (1 to 3 bytes, a cut status) or too long. The
// bridge drops them and counts the exchange as failed, so the retry and
// failure rules of the exchange apply; it never takes their bytes.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Lib/Pontiro/bridge.h"
#include "Lib/Pontiro/tests/link_fixture.h"

namespace pontiro::testing {
namespace {

// A controller that answers each packet with a well-formed reply (command
// replies echo the sequence and carry a value that grows with every reply,
// data replies a status of kStatusByte), or, as a test scripts it, with
// that reply forged to another length: its value or status made up, cut
// or padded.
class ScriptedController {
public:
    static constexpr uint8_t kStatusByte = 0x21;

    // Binds 127.0.a.b on the bridge's ports for a and b; false when taken.
    bool bind(uint8_t a, uint8_t b) {
        const uint32_t address = platform::ipv4(127, 0, a, b);
        return command_.open({address, command_port(a, b)}) == 0 && data_.open({address, data_port(a, b)}) == 0;
    }
    void start() {
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedController() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // The lengths of the next replies of a channel, in order.
    void forge(bool command, std::vector<size_t> lengths) {
        std::lock_guard lock(mutex_);
        (command ? commandScript_ : dataScript_) = std::move(lengths);
    }
    // The value of the last well-formed command reply.
    int32_t last_value() const { return lastValue_.load(); }

private:
    void serve() {
        while (!stop_) {
            answer(command_, true);
            answer(data_, false);
        }
    }
    void answer(platform::UdpSocket& socket, bool command) {
        if (socket.wait_readable(5) != platform::UdpSocket::Wait::Readable) return;
        uint8_t packet[2048];
        platform::Ipv4Endpoint from;
        if (socket.receive_from(packet, sizeof packet, from) <= 0) return;
        std::vector<uint8_t> reply = command ? command_reply(packet) : data_reply();
        std::lock_guard lock(mutex_);
        auto& script = command ? commandScript_ : dataScript_;
        if (!script.empty()) {
            std::fill(reply.begin() + (command ? kReplyValue : 4), reply.end(), 0xEE);
            reply.resize(script.front(), 0xEE);
            script.erase(script.begin());
        } else if (command) {
            lastValue_ = static_cast<int32_t>(get32(reply.data() + kReplyValue));
        }
        socket.send_to(reply.data(), reply.size(), from);
    }
    std::vector<uint8_t> command_reply(const uint8_t* packet) {
        std::vector<uint8_t> reply(kCommandReplySize);
        reply[kReplyToggle] = ++toggle_;
        reply[kReplyEcho] = packet[kPacketSequence];
        put32(reply.data() + kReplyValue, 1000 + ++replies_);
        return reply;
    }
    std::vector<uint8_t> data_reply() {
        std::vector<uint8_t> reply(kDataReplySize, kStatusByte);
        reply[0] = dataToggle_;
        return reply;
    }

    platform::UdpSocket command_, data_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int32_t> lastValue_{0};
    uint32_t replies_ = 0;
    uint8_t toggle_ = 0, dataToggle_ = 0;
    std::mutex mutex_;
    std::vector<size_t> commandScript_, dataScript_;
};

class ForgedReplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Addresses with A of 1 to 3, as the other bridge tests take them,
        // picked at run time among those free on this machine.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const size_t seed = std::hash<std::string>{}(std::string(info->name()));
        for (size_t i = 0; i < 300 && !bridge; ++i) {
            const size_t pick = (seed + i * 7919) % (3 * 89);
            const auto a = static_cast<uint8_t>(1 + pick / 89), b = static_cast<uint8_t>(1 + pick % 89);
            auto candidate = std::make_unique<ScriptedController>();
            if (!candidate->bind(a, b)) continue;
            auto opened = std::make_unique<Bridge>(loopback_settings());
            opened->write_register(0, BRIDGE_SETTING_IP3, a);
            opened->write_register(0, BRIDGE_SETTING_IP4, b);
            opened->write_register(0, BRIDGE_SETTING_RETRY_COUNT, 3);
            if (opened->open(&connected) != 0) continue;
            controller = std::move(candidate);
            bridge = std::move(opened);
        }
        ASSERT_TRUE(bridge) << "no free loopback address pair for the controller";
        controller->start();
        bridge->connect();
        ASSERT_EQ(connected, 1);
    }
    void TearDown() override {
        if (bridge) bridge->close();
    }

    static constexpr size_t kForgedLengths[] = {
        1, 2, 3, kCommandReplySize + 1, kDataReplySize - 1, kDataReplySize + 1, kDataPacketCapacity + 200};

    std::unique_ptr<ScriptedController> controller;
    std::unique_ptr<Bridge> bridge;
    uint8_t connected = 0;
};

TEST_F(ForgedReplyTest, ACommandReplyOfTheWrongLengthIsRetriedAndNeverTaken) {
    for (const size_t length : kForgedLengths) {
        SCOPED_TRACE(length);
        const uint32_t errors = bridge->error_count();
        controller->forge(true, {length});
        int32_t value = 0;
        ASSERT_TRUE(bridge->read_register(2, 7, &value)) << "the second send gets the real reply";
        EXPECT_EQ(value, controller->last_value());
        EXPECT_EQ(bridge->error_count(), errors + 1) << "an exchange that needed a retry";
        EXPECT_EQ(connected, 1);
    }
    // Nothing but forgeries: the read fails after its tries, at once rather
    // than hanging, and leaves the caller's value alone.
    controller->forge(true, {1, 2, 3});
    int32_t value = -1;
    EXPECT_FALSE(bridge->read_register(2, 7, &value));
    EXPECT_EQ(value, -1);
    EXPECT_EQ(connected, 0);
}

TEST_F(ForgedReplyTest, AStatusOfTheWrongLengthIsDroppedAsAFailedExchange) {
    uint8_t status[kStatusSize] = {};
    bridge->exchange(status);
    ASSERT_EQ(status[0], ScriptedController::kStatusByte);
    for (const size_t length : kForgedLengths) {
        SCOPED_TRACE(length);
        const uint32_t errors = bridge->error_count();
        controller->forge(false, {length});
        bridge->exchange(status);
        EXPECT_EQ(bridge->error_count(), errors + 1);
        for (const uint8_t byte : status) ASSERT_EQ(byte, ScriptedController::kStatusByte) << "no forged status byte";
        bridge->exchange(status);
        EXPECT_EQ(bridge->error_count(), errors + 1) << "the next real reply is taken";
    }
    EXPECT_EQ(connected, 1);
}

}  // namespace
}  // namespace pontiro::testing
