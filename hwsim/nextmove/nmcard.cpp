// nmcard: the simulated NextMove card as a program.
//
//   nmcard [--pci N | --isa HEX] [--speed FACTOR] [--control COMMAND]...
//
// Serves the card's driver socket, dual-port image and control channel in
// the user's runtime folder until it is interrupted. With --speed the card's
// clock runs FACTOR times faster than real time. Each --control command is
// given to the card's control channel once it runs (for instance
// "probe-surface 2 -0.5 14" puts a surface under the probe). When a card
// already runs on the device, the commands go to that card and nmcard ends;
// without commands it refuses to start a second card there.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "control/nextmove/wire/control_channel.h"
#include "hwsim/nextmove/card.h"
#include "platform/time/scaled_clock.h"

namespace {

std::atomic<bool> g_stop{false};

void on_signal(int) { g_stop = true; }

// Gives the commands to the card already running on the device; the exit
// status of nmcard.
int control_running_card(const std::string& device, const std::vector<std::string>& commands) {
    for (const std::string& command : commands) {
        const auto reply = nextmove::send_control(device, command);
        if (!reply) {
            std::fprintf(stderr, "nmcard: the card %s stopped answering\n", device.c_str());
            return 1;
        }
        std::fputs(reply->c_str(), reply->rfind("error", 0) == 0 ? stderr : stdout);
        if (reply->rfind("error", 0) == 0) return 2;
    }
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: nmcard [--pci N | --isa HEX] [--speed FACTOR] [--control COMMAND]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    nmcard::CardOptions options;
    double speed = 1.0;
    std::vector<std::string> commands;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        char* end = nullptr;
        if (arg == "--pci") {
            options.pci = true;
            options.number = static_cast<int>(std::strtol(value, &end, 10));
        } else if (arg == "--isa") {
            options.pci = false;
            options.number = static_cast<int>(std::strtol(value, &end, 16));
        } else if (arg == "--control") {
            commands.emplace_back(value);
            continue;
        } else if (arg == "--speed") {
            speed = platform::parse_speed_factor(value);
            if (speed == 0) return usage();
            continue;
        } else {
            return usage();
        }
        if (end == value || *end != '\0') return usage();
    }
    platform::ScaledClock clock(speed);
    platform::ScopedClock scoped(clock);
    nmcard::NextMoveCard card(options);
    if (nextmove::send_control(card.device_name(), "last")) {
        if (!commands.empty()) return control_running_card(card.device_name(), commands);
        std::fprintf(stderr,
                     "nmcard: a card already runs as %s; a second one on the same device is not started "
                     "(give it commands with --control)\n",
                     card.device_name().c_str());
        return 1;
    }
    if (!card.start()) {
        std::fprintf(stderr, "nmcard: %s\n", card.error().c_str());
        return 1;
    }
    for (const std::string& command : commands) {
        const std::string reply = card.control(command);
        if (reply.rfind("error", 0) == 0) {
            std::fprintf(stderr, "nmcard: %s: %s", command.c_str(), reply.c_str());
            return 2;
        }
    }
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    std::printf("nmcard: %s ready\n", card.device_name().c_str());
    std::fflush(stdout);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    card.stop();
    return 0;
}
