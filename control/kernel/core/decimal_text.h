#pragma once
// Reading the decimal numbers of programs and expressions quickly.

#include <cstdint>
#include <string_view>

// The common number of a program, an optional minus and at most 15 digits
// with at most one point, read without the general conversion: the digits
// as a whole number and the power of ten are both exact, so the one division
// rounds exactly as the general conversion rounds. False for anything else.
inline bool read_plain_decimal(std::string_view run, double& value) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr int kMaxDigits = 15;
    std::size_t i = 0;
    const bool negative = !run.empty() && run[0] == '-';
    if (negative) ++i;
    uint64_t digits = 0;
    int count = 0, decimals = 0;
    bool point = false;
    for (; i < run.size(); ++i) {
        const char c = run[i];
        if (c >= '0' && c <= '9') {
            if (++count > kMaxDigits) return false;
            digits = digits * 10 + static_cast<uint64_t>(c - '0');
            if (point) ++decimals;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (count == 0) return false;
    value = static_cast<double>(digits) / kPowersOfTen[decimals];
    if (negative) value = -value;
    return true;
}
