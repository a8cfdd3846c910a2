// ioboard: the serial input/output board on a pseudo-terminal. Prints the
// device to open (for [SerialPorts] "COM3"), then answers requests and
// prints the outputs whenever they change, until stdin closes.
//
//   ioboard [--inputs HEX] [--answer data|status:CODE|badcrc|odd:LENGTH|trailing|silent]
#include <poll.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <string_view>

#include "hwsim/ioboard/io_board.h"
#include "platform/profile/text_convert.h"

namespace {

constexpr const char* kUsage =
    "usage: ioboard [--inputs HEX] [--answer data|status:CODE|badcrc|odd:LENGTH|trailing|silent]\n";

// A value after the colon must be a number; without one it is 0.
bool parse_answer(const std::string& text, hwsim::IoBoard& board) {
    using Answer = hwsim::IoBoard::Answer;
    // Without a colon find() gives npos and substr() keeps the whole text as the kind. Kinds that
    // need no value ignore a valid one, so "data:5" works as "data".
    const auto colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    int value = 0;
    if (colon != std::string::npos &&
        !platform::read_whole_number(std::string_view(text).substr(colon + 1), INT_MIN, INT_MAX, value))
        return false;
    // A negative odd length matches no branch and ends in the final return false.
    if (kind == "data")
        board.SetAnswer(Answer::Data);
    else if (kind == "status")
        board.SetAnswer(Answer::Status, value);
    else if (kind == "badcrc")
        board.SetAnswer(Answer::BadCrc);
    else if (kind == "odd" && value >= 0)
        board.SetAnswer(Answer::OddLength, value);
    else if (kind == "trailing")
        board.SetAnswer(Answer::Trailing);
    else if (kind == "silent")
        board.SetAnswer(Answer::Silent);
    else
        return false;
    return true;
}

// Run starts the board, Help prints the usage to stdout with status 0, and Bad prints it to stderr
// with status 2.
enum class Parsed { Run, Help, Bad };

// Settings go to the board as they are read, so a repeated option overrides the earlier one. That
// is harmless for a bad command line, as main() then leaves before Start().
Parsed parse_options(int argc, char** argv, hwsim::IoBoard& board) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") return Parsed::Help;
        // Every option except --help takes a value, so a last word standing alone is refused.
        if (i + 1 >= argc) return Parsed::Bad;
        const std::string value = argv[++i];
        unsigned long long inputs = 0;
        // The number is read in base 16. If it is malformed, the next branch sees an option other
        // than --answer and returns Bad.
        if (option == "--inputs" &&
            platform::read_whole_number<unsigned long long, unsigned long long>(value, 0, ULLONG_MAX, inputs, 16))
            board.SetInputs(inputs);
        else if (option != "--answer" || !parse_answer(value, board))
            return Parsed::Bad;
    }
    return Parsed::Run;
}

// Waits up to waitMs, which also sets the pace of the loop in main(). Typed input is read and
// dropped; only end of file or a read error counts as closed.
bool stdin_closed(int waitMs) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0) return false;
    char buffer[256];
    return ::read(STDIN_FILENO, buffer, sizeof buffer) <= 0;
}

}  // namespace

int main(int argc, char** argv) {
    hwsim::IoBoard board;
    const Parsed parsed = parse_options(argc, argv, board);
    if (parsed != Parsed::Run) {
        std::fputs(kUsage, parsed == Parsed::Help ? stdout : stderr);
        return parsed == Parsed::Help ? 0 : 2;
    }
    std::string error;
    if (!board.Start(&error)) {
        std::fprintf(stderr, "ioboard: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", board.DevicePath().c_str());
    // Output to a pipe is buffered, so without the flush a program waiting for the device path
    // would not get it.
    std::fflush(stdout);
    // All ones differs from the usual first outputs, so even a first request with outputs 0 is
    // printed.
    unsigned long long shown = ~0ULL;
    while (!stdin_closed(100)) {
        const unsigned long long outputs = board.Outputs();
        // Before any request the outputs are 0 merely by default, so nothing is shown until one
        // has come.
        if (board.RequestsTaken() > 0 && outputs != shown) {
            // Twelve hex digits cover 48 bits; outputs 5 print as 000000000005.
            std::printf("outputs %012llx after %d requests\n", outputs, board.RequestsTaken());
            std::fflush(stdout);
            shown = outputs;
        }
    }
    return 0;
}
