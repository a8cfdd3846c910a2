#pragma once
// The control channel beside a card's driver socket (the simulated card's
// inputs, faults and state): one text command and its reply.

#include <optional>
#include <string>
#include <string_view>

namespace nextmove {

// The reply of the card serving `device_name`; nothing when no card answers.
std::optional<std::string> send_control(std::string_view device_name, const std::string& command);

}  // namespace nextmove
