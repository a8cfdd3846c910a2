/*
 * Sits in Qt's message handler chain, diverts messages that start with one prefix to the program
 * log and hands the rest to the handler found at installation, or prints them when there is none.
 */
#include "control/services/sound/sound_server_messages.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <string_view>

#include "platform/log/logger.h"

namespace {

constexpr std::string_view kPrefix = "PulseAudioService:";

std::atomic<QtMessageHandler> g_next{nullptr};  // read by whichever thread logs
std::atomic<bool> g_logged{false};

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const std::string text = message.toStdString();
    if (type != QtFatalMsg && is_sound_server_message(text)) {
        // exchange returns the old value, so of several threads logging at once just one writes
        // the entry.
        if (!g_logged.exchange(true))
            platform::log_message(platform::LOG_VERBOSE, "No sound server answered (" + text + "): sounds are silent");
        return;
    }
    if (const QtMessageHandler next = g_next.load())
        next(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

bool is_sound_server_message(const std::string& text) { return text.rfind(kPrefix, 0) == 0; }

void install_sound_server_message_filter() {
    // Installed again, it stays one link of the chain: in front of whatever
    // handler is there now.
    const QtMessageHandler previous = qInstallMessageHandler(filter);
    // Stored in g_next, the filter would call itself without end.
    if (previous == filter) return;
    g_next = previous;
    g_logged = false;
}
