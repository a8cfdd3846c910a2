// netctl: the networked controller on loopback, until SIGINT or SIGTERM.
//   netctl [--address 127.0.A.B] [--firmware N] [--old-protocol] [--mill] [--console] [--speed FACTOR]
// --mill: a three-axis mill (axes X, Y, Z, tools 1-3 with their lengths) with
// a twelve-holder tool platter (raw outputs 8-12, inputs 8-13).
// Without --mill: a two-axis lathe (axes X and Z, tools 1 and 2) with an
// eight-station turret that indexes on the tool register.
// --console: reads commands from standard input ("input N on|off" switches
// raw input N), e.g. to press a sensor while a program runs.
// --speed: the controller's clock (its motion, homing, platter and timers)
// runs FACTOR times faster than real time, for a host run with the same
// factor (ncrun --controller --speed FACTOR).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <poll.h>
#include <unistd.h>

#include "Lib/Pontiro/bridge_settings.h"
#include "hwsim/netctl/input_console.h"
#include "hwsim/netctl/lathe_image.h"
#include "hwsim/netctl/mill_image.h"
#include "hwsim/netctl/net_controller.h"
#include "platform/net/ipv4.h"
#include "platform/time/scaled_clock.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void request_stop(int) { stopRequested = 1; }

int usage() {
    std::fprintf(stderr,
                 "usage: netctl [--address 127.0.A.B] [--firmware N] [--old-protocol] [--mill] [--console] "
                 "[--speed FACTOR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    hwsim::PeerOptions options;
    hwsim::ControllerConfig config;
    bool mill = false, console = false;
    double speed = 1.0;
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
        } else if (arg == "--console") {
            console = true;
        } else if (arg == "--speed" && i + 1 < argc) {
            speed = platform::parse_speed_factor(argv[++i]);
            if (speed == 0) return usage();
        } else if (arg == "--old-protocol") {
            options.oldProtocol = true;
        } else {
            return usage();
        }
    }
    platform::ScaledClock clock(speed);
    platform::ScopedClock useClock(clock);
    hwsim::ControllerModel model(config);
    if (mill)
        hwsim::load_three_axis_mill(model);
    else
        hwsim::load_two_axis_lathe(model);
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
    std::string typed;  // console input not yet ended by a newline
    while (!stopRequested) {
        if (!console) {
            ::usleep(20000);
            continue;
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, 20) <= 0) continue;
        char chunk[256];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            console = false;  // end of input: go on serving
            continue;
        }
        typed.append(chunk, static_cast<size_t>(got));
        for (size_t end; (end = typed.find('\n')) != std::string::npos; typed.erase(0, end + 1)) {
            if (const std::string answer = hwsim::console_command(model, typed.substr(0, end)); !answer.empty())
                std::printf("%s\n", answer.c_str());
        }
        std::fflush(stdout);
    }
    peer.stop();
    return 0;
}
