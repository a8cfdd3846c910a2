#pragma once
// Messages a server shows to the person at the machine, where a Windows
// server would have shown a message box with an OK button. The program that
// hosts the servers decides how they are shown (a dialog, a log line);
// until it does, they go to standard error.

#include <functional>
#include <string_view>

namespace platform::com {

using UserMessageSink = std::function<void(std::string_view text)>;

// Replaces the sink; an empty one restores standard error. Returns the
// previous sink, so a test can put it back.
UserMessageSink set_user_message_sink(UserMessageSink sink);

void show_user_message(std::string_view text);

}  // namespace platform::com
