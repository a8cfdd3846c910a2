#include "platform/log/printf_format.h"

#include <cstdio>

namespace platform::printf_detail {
namespace {

// The integer as the conversion reads it: signed for d and i, unsigned
// otherwise, cut to the size of the argument's own type as printf would.
long long as_signed(const FormatArg& arg) {
    const unsigned shift = 64 - 8 * arg.size;
    return shift == 0 ? static_cast<long long>(arg.bits) : static_cast<long long>(arg.bits << shift) >> shift;
}

unsigned long long as_unsigned(const FormatArg& arg) {
    return arg.size >= 8 ? arg.bits : arg.bits & ((1ull << (8 * arg.size)) - 1);
}

template <typename Value>
void append_formatted(std::string& out, const std::string& format, Value value) {
    char small[64];
    const int length = std::snprintf(small, sizeof small, format.c_str(), value);
    if (length < 0) {
        return;
    }
    if (static_cast<std::size_t>(length) < sizeof small) {
        out.append(small, static_cast<std::size_t>(length));
        return;
    }
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(large.data(), large.size(), format.c_str(), value);
    out.append(large.data(), static_cast<std::size_t>(length));
}

// `head` is "%", flags, width and precision; the checker has matched the
// conversion to the argument's kind already.
void append_conversion(std::string& out, std::string head, char type, const FormatArg& arg) {
    switch (type) {
    case 'd':
    case 'i': append_formatted(out, head + "ll" + type, as_signed(arg)); break;
    case 'u':
    case 'o':
    case 'x':
    case 'X': append_formatted(out, head + "ll" + type, as_unsigned(arg)); break;
    case 'c': append_formatted(out, head + 'c', static_cast<int>(static_cast<unsigned char>(arg.bits))); break;
    case 's': append_formatted(out, head + 's', std::string(arg.text).c_str()); break;
    case 'p': append_formatted(out, head + 'p', arg.pointer); break;
    default: append_formatted(out, head + type, arg.floating); break;
    }
}

}  // namespace

std::string format_args(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    std::size_t next_arg = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const Conversion conversion = read_conversion(format, i);
        if (conversion.type == 0 || next_arg == args.size()) {
            break;  // cannot happen with a checked format
        }
        append_conversion(out, std::string(format.substr(i, conversion.head_length)), conversion.type,
                          args[next_arg++]);
        i = conversion.end - 1;
    }
    return out;
}

}  // namespace platform::printf_detail

namespace platform::printf_detail {

// Only ever named in a rejected constant evaluation; never called.
void printf_format_does_not_fit_its_arguments() {}

}  // namespace platform::printf_detail
