// turretboard: the serial turret's controller board on a pseudo-terminal.
// Prints the device to open (for [SerialPorts] "COM<n>" with [XTSettings]
// "ATCPort" n), optionally links a fixed name to it, and serves until stdin
// closes, printing each command it carries out.
//
//   turretboard [--link PATH] [--firmware HEX] [--config-word HEX] [--move-ms N]
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "hwsim/turret/turret_board.h"
#include "platform/profile/text_convert.h"

namespace {

constexpr const char* kUsage = "usage: turretboard [--link PATH] [--firmware HEX] [--config-word HEX] [--move-ms N]\n";

bool stdin_closed(int waitMs) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0) return false;
    char buffer[256];
    return ::read(STDIN_FILENO, buffer, sizeof buffer) <= 0;
}

enum class Parsed { Run, Help, Bad };

Parsed parse_options(int argc, char** argv, hwsim::TurretBoard& board, std::string& link) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") return Parsed::Help;
        if (i + 1 >= argc) return Parsed::Bad;
        const char* value = argv[++i];
        unsigned long number = 0;
        if (option == "--link" && *value) {
            link = value;
        } else if (option == "--firmware" && platform::read_whole_number(value, 0, 0xFFFF, number, 16)) {
            board.SetFirmware(static_cast<uint16_t>(number));
        } else if (option == "--config-word" && platform::read_whole_number(value, 0, 0xFFFF, number, 16)) {
            board.SetConfigWord(static_cast<uint16_t>(number));
        } else if (option == "--move-ms" &&
                   platform::read_whole_number(value, 0, std::numeric_limits<int>::max(), number)) {
            board.SetMoveTimeMs(static_cast<int>(number));
        } else {
            return Parsed::Bad;
        }
    }
    return Parsed::Run;
}

// What the link names now; empty when it is no link.
std::string link_target(const std::string& link) {
    char target[4096];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

// Only a link may be replaced: any other file at the name is someone's data.
// A name that cannot be looked at is left to the link's own failure.
bool may_replace(const std::string& link) {
    struct stat status {};
    return ::lstat(link.c_str(), &status) != 0 || S_ISLNK(status.st_mode);
}

// The link is made beside its name and renamed over it, so that a reader
// never finds the name missing. A board already linked there is told of.
bool make_link(const std::string& link, const std::string& device) {
    const std::string previous = link_target(link);
    const std::string fresh = link + ".turretboard-" + std::to_string(::getpid());
    ::unlink(fresh.c_str());
    if (::symlink(device.c_str(), fresh.c_str()) != 0 || ::rename(fresh.c_str(), link.c_str()) != 0) {
        std::fprintf(stderr, "turretboard: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
        ::unlink(fresh.c_str());
        return false;
    }
    if (!previous.empty() && previous != device)
        std::fprintf(stderr, "turretboard: %s linked to %s before, now to %s\n", link.c_str(), previous.c_str(),
                     device.c_str());
    return true;
}

// Another board may have taken the name over since: its link stays.
void remove_own_link(const std::string& link, const std::string& device) {
    if (link_target(link) == device) ::unlink(link.c_str());
}

void serve(hwsim::TurretBoard& board) {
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
}

}  // namespace

int main(int argc, char** argv) {
    hwsim::TurretBoard board;
    std::string link;
    const Parsed parsed = parse_options(argc, argv, board, link);
    if (parsed != Parsed::Run) {
        std::fputs(kUsage, parsed == Parsed::Help ? stdout : stderr);
        return parsed == Parsed::Help ? 0 : 2;
    }
    if (!link.empty() && !may_replace(link)) {
        std::fprintf(stderr, "turretboard: %s exists and is not a link; it is left as it is\n", link.c_str());
        return 2;
    }
    std::string error;
    if (!board.Start(&error)) {
        std::fprintf(stderr, "turretboard: %s\n", error.c_str());
        return 1;
    }
    if (!link.empty() && !make_link(link, board.DevicePath())) return 1;
    std::printf("%s\n", board.DevicePath().c_str());
    std::fflush(stdout);
    serve(board);
    if (!link.empty()) remove_own_link(link, board.DevicePath());
    return 0;
}
