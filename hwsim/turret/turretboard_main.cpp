// turretboard: the serial turret's controller board on a pseudo-terminal.
// Prints the device to open (for [SerialPorts] "COM<n>" with [XTSettings]
// "ATCPort" n), optionally links a fixed name to it, and serves until stdin
// closes, printing each command it carries out.
//
//   turretboard [--link PATH] [--firmware HEX] [--config-word HEX] [--move-ms N]
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hwsim/turret/turret_board.h"

namespace {

bool stdin_closed(int waitMs) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0) return false;
    char buffer[256];
    return ::read(STDIN_FILENO, buffer, sizeof buffer) <= 0;
}

}  // namespace

int main(int argc, char** argv) {
    hwsim::TurretBoard board;
    std::string link;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--link")
            link = value;
        else if (option == "--firmware")
            board.SetFirmware(static_cast<uint16_t>(std::strtoul(value, nullptr, 16)));
        else if (option == "--config-word")
            board.SetConfigWord(static_cast<uint16_t>(std::strtoul(value, nullptr, 16)));
        else if (option == "--move-ms")
            board.SetMoveTimeMs(std::atoi(value));
        else {
            std::fprintf(stderr,
                         "usage: turretboard [--link PATH] [--firmware HEX] [--config-word HEX] [--move-ms N]\n");
            return 2;
        }
    }
    std::string error;
    if (!board.Start(&error)) {
        std::fprintf(stderr, "turretboard: %s\n", error.c_str());
        return 1;
    }
    if (!link.empty()) {
        ::unlink(link.c_str());
        if (::symlink(board.DevicePath().c_str(), link.c_str()) != 0) {
            std::fprintf(stderr, "turretboard: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
            return 1;
        }
    }
    std::printf("%s\n", board.DevicePath().c_str());
    std::fflush(stdout);
    std::size_t shown = 0;
    while (!stdin_closed(50)) {
        const auto commands = board.Commands();
        for (; shown < commands.size(); ++shown) {
            std::printf("command %d", commands[shown].code);
            for (uint8_t a : commands[shown].args) std::printf(" %d", a);
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    if (!link.empty()) ::unlink(link.c_str());
    return 0;
}
