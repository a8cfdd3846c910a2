/*
 * Turns field numbers into short texts and texts back into numbers, using to_chars and from_chars
 * because they ignore the locale.
 */
#include "control/panels/fields/field_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <system_error>

std::string format_field_value(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 9);
    // Room for the largest double: 309 digits, a sign, a point and 9 decimals make 320.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    std::string text(buffer, end);
    // Without a point the zeros belong to the number, and 100 would become 1.
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

double read_leading_number(std::string_view text) {
    size_t p = 0;
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    // Keeps out "inf" and "nan", which from_chars would accept, and a second sign as in "+-5".
    if (p >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[p])) || text[p] == '.')) return 0;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data() + p, text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone; tell overflow from underflow.
        const std::string_view digits = text.substr(p, static_cast<size_t>(end - (text.data() + p)));
        const auto e = digits.find_first_of("eE");
        // The exponent's sign decides: 1e-400 reads as 0, 1e400 as the largest double.
        const bool tiny = e != std::string_view::npos && digits.substr(e + 1).starts_with('-');
        value = tiny ? 0.0 : std::numeric_limits<double>::max();
    } else if (ec != std::errc()) {
        return 0;
    }
    return negative ? -value : value;
}
