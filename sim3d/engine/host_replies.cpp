/*
 * Sends texts to the host window as copy-data and logs them. Replies pass the INIT filter, line
 * messages skip it, and both end in deliver(), which expects a text already checked against
 * kReplyLimit.
 */
#include "sim3d/engine/host_replies.h"

#include <string>

#include "platform/log/safe_format.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/protocol_codes.h"
#include "sim3d/engine/window_log.h"

namespace ko3d {
namespace {

constexpr std::string_view kLinePrefix = "LINEMSG ";

// A reply held back by the filter is still logged, as unsent.
void deliver(SimWindowContext& context, std::string_view text, bool sent) {
    AppendToWindowLog(context,
                      platform::format_message(sent ? "Send Message  : %s\n" : "UnSend Message: %s\n", {text}));
    if (sent) host_sink().send_copy_data(context.hostWindow, COPYDATA_SIM_REPLY, text);
}

}  // namespace

bool ReplyPassesInitState(std::int32_t initState, std::string_view text) {
    switch (initState) {
    case kInitSendAll: return true;
    case kInitSendJointsOnly:
        // Matches anywhere in the text, not just at its start.
        return text.find("GETJOINT") != std::string_view::npos || text.find("STOP") != std::string_view::npos ||
               text.find("REINIT") != std::string_view::npos;
    default: return false;
    }
}

void SendToHost(SimWindowContext* context, std::string_view text) {
    if (!context || text.empty() || text.size() >= kReplyLimit) return;
    deliver(*context, text, ReplyPassesInitState(context->initState, text));
}

void SendLineMessage(SimWindowContext* context, std::string_view text) {
    if (!context || text.empty()) return;
    const std::string line = std::string(kLinePrefix) + std::string(text);
    // The limit counts the 8-byte prefix, so a text of 504 bytes or more is dropped.
    if (line.size() >= kReplyLimit) return;
    deliver(*context, line, true);
}

void SendCannotProcess(SimWindowContext* context, std::string_view command, std::string_view format) {
    // 512 - 1 - 8 leaves 503 bytes; a longer text is cut to 500 plus three dots, making a line of
    // 511.
    const std::size_t room = kReplyLimit - 1 - kLinePrefix.size();
    std::string text = platform::format_message(format, {command});
    if (text.size() > room) {
        // Only an echo of a command too long to run: what fits, marked as cut.
        text.resize(room - 3);
        text += "...";
    }
    SendLineMessage(context, text);
}

}  // namespace ko3d
