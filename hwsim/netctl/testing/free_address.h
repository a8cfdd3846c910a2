#pragma once
// A simulated networked controller on a loopback address that no other test
// program holds. Test programs run side by side, each with controllers and
// bridges of its own; a bridge binds 127.0.0.1 on the ports it derives from
// its controller's 127.0.A.B, so both the controller's address and those
// ports must be free.
#include <unistd.h>

#include <cstdint>
#include <memory>

#include "Lib/Pontiro/wire.h"
#include "hwsim/netctl/net_controller.h"
#include "platform/net/ipv4.h"
#include "platform/net/udp_socket.h"

namespace hwsim::testing {

// Whether a bridge of this process can bind the ports it derives from A and B.
inline bool bridge_ports_free(int a, int b) {
    const uint32_t bridge = platform::ipv4(127, 0, 0, 1);
    platform::UdpSocket command, data;
    return command.open({bridge, pontiro::command_port(static_cast<uint8_t>(a), static_cast<uint8_t>(b))}) == 0 &&
           data.open({bridge, pontiro::data_port(static_cast<uint8_t>(a), static_cast<uint8_t>(b))}) == 0;
}

// A started controller answering from `model` and its address 127.0.a.b.
struct FreeController {
    std::unique_ptr<NetController> peer;
    int a = 0, b = 0;
    explicit operator bool() const { return peer != nullptr; }
};

// Starts a controller on the first free 127.0.A.B with A from `first_a` to
// `last_a` and B from 1 to 90, trying from a place set by the process id so
// that programs started together rarely meet. Empty when none is free.
inline FreeController start_on_free_address(ControllerModel& model, int first_a, int last_a, PeerOptions options = {}) {
    const int spread = (last_a - first_a + 1) * 90;
    const int seed = static_cast<int>(::getpid() % spread);
    for (int i = 0; i < spread; ++i) {
        FreeController free;
        free.a = first_a + (seed + i) / 90 % (last_a - first_a + 1);
        free.b = 1 + (seed + i) % 90;
        options.address = platform::ipv4(127, 0, static_cast<uint8_t>(free.a), static_cast<uint8_t>(free.b));
        free.peer = std::make_unique<NetController>(model, options);
        if (free.peer->start() == 0 && bridge_ports_free(free.a, free.b)) return free;
    }
    return {};
}

}  // namespace hwsim::testing
