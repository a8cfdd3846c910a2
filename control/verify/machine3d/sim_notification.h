#pragma once
// A notification of the 3D control to its host (copy-data 0x8065): a word,
// the sender's index and at most 15 further integers.

#include <array>
#include <cstdint>
#include <string>

namespace machine3d {

inline constexpr int kNotificationValues = 15;

struct SimNotification {
    std::string word;
    std::int32_t index = 0;
    std::array<std::int32_t, kNotificationValues> values{};  // missing ones are 0
};

// Integers that do not parse end the list; anything after the 15th is ignored.
SimNotification parse_sim_notification(const std::string& text);

}  // namespace machine3d
