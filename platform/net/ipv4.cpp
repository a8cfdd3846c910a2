/*
 * Converts IPv4 addresses between dotted text and one 32-bit number whose top byte is the first
 * part. Full addresses go through the prefix parser, which counts the parts.
 */
#include "platform/net/ipv4.h"

#include <charconv>

namespace platform {

std::optional<uint32_t> parse_ipv4_prefix(std::string_view text, int& parts) {
    uint32_t address = 0;
    parts = 0;
    while (true) {
        unsigned part = 0;
        const char* first = text.data();
        const char* last = text.data() + text.size();
        auto [end, error] = std::from_chars(first, last, part);
        // The length limit refuses "0001" although its value fits, and the check for four earlier
        // parts stops a fifth before it shifts the first one out.
        if (error != std::errc() || end == first || end - first > 3 || part > 255 || parts == 4) return std::nullopt;
        // For "192.168" this gives 0xC0, then 0xC0A8: a prefix sits in the low bits.
        address = (address << 8) | part;
        ++parts;
        text.remove_prefix(static_cast<size_t>(end - first));
        if (text.empty()) return address;
        if (text.front() != '.') return std::nullopt;
        text.remove_prefix(1);
    }
}

std::optional<uint32_t> parse_ipv4(std::string_view text) {
    int parts = 0;
    auto address = parse_ipv4_prefix(text, parts);
    if (!address || parts != 4) return std::nullopt;
    return address;
}

std::string format_ipv4(uint32_t address) {
    return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.' +
           std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

std::string format_endpoint(const Ipv4Endpoint& endpoint) {
    return format_ipv4(endpoint.address) + ':' + std::to_string(endpoint.port);
}

}  // namespace platform
