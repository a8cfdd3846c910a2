#pragma once
// Numbers on nolvexctl's command line are read whole and within their
// range: a mistyped value is refused, never taken as 0.

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace nolvexctl {

// A whole number from low to high, decimal unless base says otherwise (0:
// as C reads it, with 0x for hex).
template <typename Number>
bool parse_whole(const char* text, long long low, long long high, Number& out, int base = 10) {
    if (!text || !*text || std::isspace(static_cast<unsigned char>(*text))) return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, base);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    out = static_cast<Number>(value);
    return true;
}

// A finite real number.
inline bool parse_real(const char* text, double& out) {
    if (!text || !*text || std::isspace(static_cast<unsigned char>(*text))) return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value)) return false;
    out = value;
    return true;
}

}  // namespace nolvexctl
