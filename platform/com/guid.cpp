/*
 * Writes an identifier's sixteen bytes as upper-case text.
 */
#include "platform/com/guid.h"

namespace platform::com {

std::string Guid::to_string() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "{";
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[bytes_[i] >> 4];
        text += digits[bytes_[i] & 15];
    }
    return text + "}";
}

}  // namespace platform::com
