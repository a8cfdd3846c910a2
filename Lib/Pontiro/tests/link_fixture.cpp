/*
 * Sets up a simulated controller and a bridge that talk over loopback within the test process.
 * Starting tries address pairs until the controller and then the bridge open on one; teardown
 * closes them in the reverse order. The remaining helpers let a test look at the datagrams the
 * controller received and at the bridge's own settings.
 */
#include "Lib/Pontiro/tests/link_fixture.h"

#include <functional>
#include <string>

#include "platform/time/clock.h"

namespace pontiro::testing {

BridgeSettings loopback_settings(const SharedConstants& constants) {
    BridgeSettings settings;
    settings.addressPrefix = 0x7F00;  // 127.0
    settings.bindAddress = platform::ipv4(127, 0, 0, 1);
    settings.constants = constants;
    return settings;
}

void LinkTest::TearDown() {
    if (bridge) bridge->close();
    if (peer) peer->stop();
}

bool LinkTest::start_at(uint8_t na, uint8_t nb, const LinkOptions& options) {
    hwsim::ControllerConfig config;
    config.firmware = options.firmware;
    // Replaces the model that the peer of a failed try was built on, so that peer must no longer
    // be running; this is why a failed open below stops it.
    model = std::make_unique<hwsim::ControllerModel>(config);
    peer = std::make_unique<hwsim::NetController>(
        *model, hwsim::PeerOptions{platform::ipv4(127, 0, na, nb), options.oldProtocol});
    if (peer->start() != 0) return false;
    bridge = std::make_unique<Bridge>(loopback_settings(options.bridgeConstants));
    bridge->write_register(0, BRIDGE_SETTING_IP3, na);
    bridge->write_register(0, BRIDGE_SETTING_IP4, nb);
    bridge->write_register(0, BRIDGE_SETTING_RETRY_COUNT, options.tries);
    if (bridge->open(&connected) != 0) {
        bridge.reset();
        peer->stop();
        return false;
    }
    a = na;
    b = nb;
    return true;
}

void LinkTest::start(const LinkOptions& options) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const size_t seed = std::hash<std::string>{}(std::string(info->test_suite_name()) + "." + info->name());
    // A of 1 to 3 only: the tests of other programs running at the same time
    // keep fixed controller addresses with A of 4 and up.
    for (size_t i = 0; i < 300; ++i) {
        // 7919 shares no factor with 267 (3 * 89), so the steps go through the different pairs
        // instead of circling among a few. A pick of 100 gives A = 1 + 1 and B = 1 + 11, that is
        // 127.0.2.12.
        const size_t pick = (seed + i * 7919) % (3 * 89);
        if (start_at(static_cast<uint8_t>(1 + pick / 89), static_cast<uint8_t>(1 + pick % 89), options)) return;
    }
    FAIL() << "no free loopback address pair for the controller";
}

std::vector<hwsim::ReceivedDatagram> LinkTest::received(hwsim::Channel channel) {
    std::vector<hwsim::ReceivedDatagram> out;
    for (auto& d : peer->received())
        if (d.channel == channel) out.push_back(std::move(d));
    return out;
}

int32_t LinkTest::local(uint32_t number) {
    int32_t value = 0;
    EXPECT_TRUE(bridge->read_register(0, number, &value));
    return value;
}

}  // namespace pontiro::testing
