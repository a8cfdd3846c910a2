#include "platform/log/safe_format.h"

#include "platform/log/printf_format.h"

namespace platform {
namespace {

// Length of the conversion that starts at format[at] == '%' (0 when the
// text after '%' is no conversion). The reading is the one the checked
// printf formats use, so both agree on what a conversion is.
size_t conversion_length(std::string_view format, size_t at) {
    using namespace platform::printf_detail;
    const Conversion conversion = read_conversion(format, at);
    if (kind_wanted_by(conversion.type) == ArgKind::unsupported) return 0;
    return conversion.end - at;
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
        if (next != args.end()) out += *next++;
        i += length - 1;
    }
    return out;
}

}  // namespace platform
