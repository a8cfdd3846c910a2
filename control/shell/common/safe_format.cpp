/*
 * Fills printf-style texts with ready-made strings: a conversion takes the next argument as it is,
 * whatever type, width or precision it names, so format and arguments cannot clash.
 */
#include "control/shell/common/safe_format.h"

#include <cctype>
#include <cstring>

namespace shell {
namespace {

// Length of the conversion that starts at format[at] == '%' (0 when the
// text after '%' is no conversion).
size_t conversion_length(std::string_view format, size_t at) {
    // Passes flags, width and precision, then length modifiers, in printf's order; "%-5.2lf" gives
    // 7.
    size_t i = at + 1;
    while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
    while (i < format.size() && (std::isdigit(static_cast<unsigned char>(format[i])) || format[i] == '.')) ++i;
    while (i < format.size() && std::strchr("hlLqjzt", format[i])) ++i;
    if (i >= format.size() || !std::strchr("diouxXeEfFgGaAcsp", format[i])) return 0;
    return i + 1 - at;
}

}  // namespace

std::string format_message(std::string_view format, std::initializer_list<std::string_view> args) {
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const size_t length = conversion_length(format, i);
        if (length == 0) {
            out += '%';
            continue;
        }
        // With no argument left the conversion vanishes: "%s of %d" with only "3" gives "3 of ".
        // Surplus arguments are ignored.
        if (next != args.end()) out += *next++;
        // One less, because the loop's own ++i takes the last step.
        i += length - 1;
    }
    return out;
}

}  // namespace shell
