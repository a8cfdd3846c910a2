/*
 * Splits a notification at white space into a word, an index and values, and leaves the rest at 0
 * once a token is missing or no number.
 */
#include "control/verify/machine3d/sim_notification.h"

#include <cstdlib>
#include <sstream>

namespace machine3d {

namespace {

bool read_int(std::istringstream& in, std::int32_t& value) {
    std::string token;
    if (!(in >> token)) return false;
    char* end = nullptr;
    const long parsed = std::strtol(token.c_str(), &end, 10);
    // Only a token without leading digits fails; "12ab" reads as 12.
    if (end == token.c_str()) return false;
    value = static_cast<std::int32_t>(parsed);
    return true;
}

}  // namespace

SimNotification parse_sim_notification(const std::string& text) {
    SimNotification n;
    std::istringstream in(text);
    in >> n.word;
    if (!read_int(in, n.index)) return n;
    for (std::int32_t& value : n.values)
        if (!read_int(in, value)) break;
    return n;
}

}  // namespace machine3d
