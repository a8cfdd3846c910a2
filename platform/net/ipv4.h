#pragma once
// IPv4 addresses and UDP endpoints as plain values (host byte order), so
// that callers compare and build them without touching socket structures.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct Ipv4Endpoint {
    uint32_t address = 0;  // host byte order; 0 = any
    uint16_t port = 0;

    bool operator==(const Ipv4Endpoint&) const = default;
};

constexpr uint32_t ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return (uint32_t{a} << 24) | (uint32_t{b} << 16) | (uint32_t{c} << 8) | d;
}

// "a.b.c.d" with four decimal parts of 0..255; nothing else is accepted.
std::optional<uint32_t> parse_ipv4(std::string_view text);
// A dotted prefix of one to four parts ("192.168"): the parts in order, the
// count in `parts`. Nothing when a part is not 0..255.
std::optional<uint32_t> parse_ipv4_prefix(std::string_view text, int& parts);
std::string format_ipv4(uint32_t address);
std::string format_endpoint(const Ipv4Endpoint& endpoint);

}  // namespace platform
