#pragma once
// A bridge and the networked controller on loopback: the controller listens
// on 127.0.a.b, the bridge binds 127.0.0.1 on the same ports. Each test picks
// its own a and b, so tests running side by side do not share ports.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Lib/Pontiro/bridge.h"
#include "hwsim/netctl/net_controller.h"

namespace pontiro::testing {

struct LinkOptions {
    uint32_t firmware = 30100751;
    bool oldProtocol = false;
    int32_t tries = 3;
    SharedConstants bridgeConstants = default_shared_constants();
};

BridgeSettings loopback_settings(const SharedConstants& constants = default_shared_constants());

class LinkTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Starts the controller and opens the bridge; fails the test when no
    // free address pair is found.
    void start(const LinkOptions& options = {});
    // Starts the controller at exactly 127.0.a.b; false when its ports are taken.
    bool start_at(uint8_t a, uint8_t b, const LinkOptions& options);

    std::vector<hwsim::ReceivedDatagram> received(hwsim::Channel channel);
    int32_t local(uint32_t number);

    std::unique_ptr<hwsim::ControllerModel> model;
    std::unique_ptr<hwsim::NetController> peer;
    std::unique_ptr<Bridge> bridge;
    uint8_t connected = 0;
    uint8_t a = 0, b = 0;
};

}  // namespace pontiro::testing
