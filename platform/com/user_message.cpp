/*
 * Holds one shared message sink behind a mutex and sends each message to it, or to standard error
 * while the sink is empty.
 */
#include "platform/com/user_message.h"

#include <iostream>
#include <mutex>
#include <utility>

namespace platform::com {
namespace {

std::mutex& sink_mutex() {
    static std::mutex mutex;
    return mutex;
}

UserMessageSink& current_sink() {
    static UserMessageSink sink;
    return sink;
}

}  // namespace

UserMessageSink set_user_message_sink(UserMessageSink sink) {
    std::lock_guard lock(sink_mutex());
    return std::exchange(current_sink(), std::move(sink));
}

void show_user_message(std::string_view text) {
    // The sink is copied under the lock and called after its release. A sink may therefore show a
    // message or replace the sink itself; with the mutex still held, that would deadlock.
    UserMessageSink sink;
    {
        std::lock_guard lock(sink_mutex());
        sink = current_sink();
    }
    if (sink) {
        sink(text);
    } else {
        std::cerr << text << '\n';
    }
}

}  // namespace platform::com
