/*
 * Turns chunks of serial bytes into window commands. AssembleSerialLines feeds take_byte, which
 * gathers characters in the engine state, so a partial line survives between chunks. A terminator
 * makes end_line pass the line to HandleSerialLine. There DELAY sets a time until which further
 * lines are dropped, and other text goes on to SendCommandToSelf.
 */
#include "sim3d/engine/serial_lines.h"

#include <cstdlib>

#include "platform/time/clock.h"
#include "sim3d/engine/command_words.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/host_replies.h"

namespace ko3d {
namespace {

void end_line() {
    EngineState& state = engine();
    // Line and flag are taken out and reset before the line is handled, so bytes taken in
    // meanwhile start a new line.
    const std::string line = std::move(state.serialLine);
    const bool overrun = state.serialLineOverrun;
    state.serialLine.clear();
    state.serialLineOverrun = false;
    if (!overrun) HandleSerialLine(line);
}

void take_byte(char c) {
    EngineState& state = engine();
    if (IsSerialLineEnd(c)) return end_line();
    if (c == '\0' || state.serialLineOverrun) return;
    // A line of exactly 4095 characters still passes; the next character marks it as overrun.
    if (state.serialLine.size() == kSerialLineLimit) {
        // Never a cut line: the whole line goes when it ends.
        state.serialLineOverrun = true;
        state.serialLine.clear();
        return;
    }
    state.serialLine += c;
}

std::string with_first_word_upper(std::string_view line) {
    std::string text(line);
    std::size_t i = text.find_first_not_of(" \t");
    for (; i < text.size() && text[i] != ' ' && text[i] != '\t'; ++i) {
        if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
    }
    return text;
}

}  // namespace

bool IsSerialLineEnd(char c) {
    switch (c) {
    case '\r':
    case '\n':
    case '#':
    case ':':
    case '>':
    case '?':
    case 'e': return true;
    default: return false;
    }
}

void AssembleSerialLines(const SimCopyData& data) {
    if (data.cbData == 0 || !data.lpData) return;
    // Widened before abs, because the smallest 32-bit integer has no positive counterpart of its
    // own width.
    const std::size_t count = static_cast<std::size_t>(std::abs(static_cast<long long>(data.cbData)));
    const char* bytes = static_cast<const char*>(data.lpData);
    for (std::size_t i = 0; i < count; ++i) take_byte(bytes[i]);
}

void HandleSerialLine(std::string_view line) {
    SimWindowContext* context = CurrentContext();
    if (!context || line.empty() || line.size() > kSerialLineLimit) return;
    EngineState& state = engine();
    const std::uint64_t now = platform::now_ms();
    if (now < state.serialDelayUntilMs) return;
    const std::string text = with_first_word_upper(line);
    const CommandArgs command = ParseCommand(text);
    if (command.word == "DELAY") {
        // DELAY 3 at 5000 ms drops lines until 8000 ms; a zero or negative count gives the present
        // time, which holds nothing back.
        state.serialDelayUntilMs = now + static_cast<std::uint64_t>(command.n > 0 ? command.n : 0) * 1000;
        return;
    }
    SendCommandToSelf(text);
    if (context->robotJointDisplay) SendLineMessage(context, text);
}

void SendCommandToSelf(std::string_view text) {
    SimWindowContext* context = CurrentContext();
    if (!context) return;
    std::string command(text);
    // The line feed goes first: "RENDER\r\n" becomes "RENDER\r " and then "RENDER ".
    for (char end : {'\n', '\r'}) {
        const std::size_t at = command.rfind(end);
        if (at != std::string::npos) command.replace(at, std::string::npos, " ");
    }
    host_sink().send_copy_data(context->mainView.window, COPYDATA_SIM_COMMAND, command);
}

}  // namespace ko3d
