// ioboard: the serial input/output board on a pseudo-terminal. Prints the
// device to open (for [SerialPorts] "COM3"), then answers requests and
// prints the outputs whenever they change, until stdin closes.
//
//   ioboard [--inputs HEX] [--answer data|status:CODE|badcrc|odd:LENGTH|trailing|silent]
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hwsim/ioboard/io_board.h"

namespace {

bool parse_answer(const std::string& text, hwsim::IoBoard& board) {
    using Answer = hwsim::IoBoard::Answer;
    const auto colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    const int value = colon == std::string::npos ? 0 : std::atoi(text.c_str() + colon + 1);
    if (kind == "data")
        board.SetAnswer(Answer::Data);
    else if (kind == "status")
        board.SetAnswer(Answer::Status, value);
    else if (kind == "badcrc")
        board.SetAnswer(Answer::BadCrc);
    else if (kind == "odd")
        board.SetAnswer(Answer::OddLength, value);
    else if (kind == "trailing")
        board.SetAnswer(Answer::Trailing);
    else if (kind == "silent")
        board.SetAnswer(Answer::Silent);
    else
        return false;
    return true;
}

bool stdin_closed(int waitMs) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0) return false;
    char buffer[256];
    return ::read(STDIN_FILENO, buffer, sizeof buffer) <= 0;
}

}  // namespace

int main(int argc, char** argv) {
    hwsim::IoBoard board;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--inputs") == 0) {
            board.SetInputs(std::strtoull(argv[i + 1], nullptr, 16));
        } else if (std::strcmp(argv[i], "--answer") != 0 || !parse_answer(argv[i + 1], board)) {
            std::fprintf(
                stderr,
                "usage: ioboard [--inputs HEX] [--answer data|status:CODE|badcrc|odd:LENGTH|trailing|silent]\n");
            return 2;
        }
    }
    std::string error;
    if (!board.Start(&error)) {
        std::fprintf(stderr, "ioboard: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", board.DevicePath().c_str());
    std::fflush(stdout);
    unsigned long long shown = ~0ULL;
    while (!stdin_closed(100)) {
        const unsigned long long outputs = board.Outputs();
        if (board.RequestsTaken() > 0 && outputs != shown) {
            std::printf("outputs %012llx after %d requests\n", outputs, board.RequestsTaken());
            std::fflush(stdout);
            shown = outputs;
        }
    }
    return 0;
}
