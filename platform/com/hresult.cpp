/*
 * Formats result codes for messages.
 */
#include "platform/com/hresult.h"

#include <cstdio>

namespace platform::com {

std::string hresult_text(HRESULT hr) {
    char text[16];
    // Unsigned, so E_FAIL's negative value prints as 0x80004005.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(static_cast<std::uint32_t>(hr)));
    return text;
}

}  // namespace platform::com
