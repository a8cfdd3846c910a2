// netctl: the networked controller on loopback, until SIGINT or SIGTERM.
//   netctl [--address 127.0.A.B] [--firmware N] [--old-protocol] [--mill]
// --mill: a three-axis mill (axes X, Y, Z, tools 1-3 with their lengths) with
// a twelve-holder tool platter (raw outputs 8-12, inputs 8-13).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "Lib/Pontiro/bridge_settings.h"
#include "hwsim/netctl/mill_image.h"
#include "hwsim/netctl/net_controller.h"
#include "platform/net/ipv4.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void request_stop(int) { stopRequested = 1; }

int usage() {
    std::fprintf(stderr, "usage: netctl [--address 127.0.A.B] [--firmware N] [--old-protocol] [--mill]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    hwsim::PeerOptions options;
    hwsim::ControllerConfig config;
    bool mill = false;
    // The constants shared with the bridge come from the same machine-wide settings.
    config.constants = pontiro::load_bridge_settings().constants;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--address" && i + 1 < argc) {
            auto address = platform::parse_ipv4(argv[++i]);
            if (!address || (*address >> 24) != 127) {
                std::fprintf(stderr, "netctl: the address must be a loopback address 127.x.y.z\n");
                return 2;
            }
            options.address = *address;
        } else if (arg == "--firmware" && i + 1 < argc) {
            config.firmware = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--mill") {
            mill = true;
        } else if (arg == "--old-protocol") {
            options.oldProtocol = true;
        } else {
            return usage();
        }
    }
    hwsim::ControllerModel model(config);
    if (mill)
        hwsim::load_three_axis_mill(model);
    hwsim::NetController peer(model, options);
    if (int error = peer.start(); error != 0) {
        std::fprintf(stderr, "netctl: cannot listen on %s: %s\n", platform::format_ipv4(options.address).c_str(),
                     std::strerror(error));
        return 1;
    }
    std::signal(SIGINT, request_stop);
    std::signal(SIGTERM, request_stop);
    std::printf("netctl listening on %s, command port %u, data port %u\n",
                platform::format_ipv4(options.address).c_str(), peer.command_port(), peer.data_port());
    std::fflush(stdout);
    while (!stopRequested)
        ::usleep(20000);
    peer.stop();
    return 0;
}
