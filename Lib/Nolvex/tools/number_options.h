#pragma once
// Numbers on nolvexctl's command line are read whole and within their
// range: a mistyped value is refused, never taken as 0.

#include "platform/profile/text_convert.h"

namespace nolvexctl {

// A whole number from low to high, decimal unless base says otherwise (0:
// as C reads it, with 0x for hex).
template <typename Number>
bool parse_whole(const char* text, long long low, long long high, Number& out, int base = 10) {
    const auto value = text ? platform::parse_whole_number<long long>(text, base) : std::nullopt;
    if (!value || *value < low || *value > high) return false;
    out = static_cast<Number>(*value);
    return true;
}

// A finite real number.
template <typename Real>
bool parse_real(const char* text, Real& out) {
    const auto value = text ? platform::parse_finite_number(text) : std::nullopt;
    if (!value) return false;
    out = static_cast<Real>(*value);
    return true;
}

}  // namespace nolvexctl
