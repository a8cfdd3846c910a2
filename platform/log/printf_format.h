#pragma once
// printf-style formatting whose format must be a literal in the code.
//
// The format is checked while compiling: it must be a constant (so text read
// from outside can never act as a format), every conversion must fit the type
// of its argument, and the number of arguments must match. "%n" and '*'
// widths are not accepted. Integers keep printf's reading of their bits: a
// 32-bit unsigned value written with %d shows as the signed int it holds.
// Length modifiers (l, ll, h, z ...) are accepted and ignored: the
// argument's own type decides the width.
//
//   format_printf("Deleted old %s file '%s'", kind, path.string())

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {
namespace printf_detail {

enum class ArgKind { integer, floating, string, pointer, unsupported };

template <typename T>
constexpr ArgKind kind_of() {
    using D = std::decay_t<T>;
    if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        return ArgKind::integer;
    } else if constexpr (std::is_floating_point_v<D>) {
        return ArgKind::floating;
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*> || std::is_same_v<D, std::string> ||
                         std::is_same_v<D, std::string_view>) {
        return ArgKind::string;
    } else if constexpr (std::is_pointer_v<D> || std::is_null_pointer_v<D>) {
        return ArgKind::pointer;
    } else {
        return ArgKind::unsupported;
    }
}

// One "%..." conversion found in a format.
struct Conversion {
    std::size_t end = 0;          // index just past the conversion character
    std::size_t head_length = 0;  // "%", flags, width and precision, no length modifier
    char type = 0;                // the conversion character, 0 when malformed
};

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the conversion whose '%' is at `at`.
constexpr Conversion read_conversion(std::string_view format, std::size_t at) {
    std::size_t i = at + 1;
    auto skip = [&](std::string_view set) {
        while (i < format.size() && set.find(format[i]) != std::string_view::npos) {
            ++i;
        }
    };
    skip("-+ #0");
    skip("0123456789");
    if (i < format.size() && format[i] == '.') {
        ++i;
        skip("0123456789");
    }
    const std::size_t head_length = i - at;
    skip("hlLqjzt");
    if (i >= format.size()) {
        return {format.size(), head_length, 0};
    }
    return {i + 1, head_length, format[i]};
}

constexpr ArgKind kind_wanted_by(char type) {
    switch (type) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
    case 'c': return ArgKind::integer;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A': return ArgKind::floating;
    case 's': return ArgKind::string;
    case 'p': return ArgKind::pointer;
    default: return ArgKind::unsupported;
    }
}

// True when `format` is well formed and its conversions take `kinds` in order.
constexpr bool format_fits(std::string_view format, std::span<const ArgKind> kinds) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        const Conversion conversion = read_conversion(format, i);
        const ArgKind wanted = kind_wanted_by(conversion.type);
        if (wanted == ArgKind::unsupported || used == kinds.size() || kinds[used] != wanted) {
            return false;
        }
        ++used;
        i = conversion.end - 1;
    }
    return used == kinds.size();
}

// Not constexpr on purpose: reaching it while compiling stops the build.
void printf_format_does_not_fit_its_arguments();

// One argument, reduced to what the formatter needs.
struct FormatArg {
    ArgKind kind = ArgKind::unsupported;
    unsigned long long bits = 0;  // integers: the value's bits, sign-extended
    unsigned size = 0;            // integers: the size of the original type
    double floating = 0;
    std::string_view text;
    const void* pointer = nullptr;
};

template <typename T>
FormatArg make_arg(const T& value) {
    using D = std::decay_t<T>;
    FormatArg arg;
    arg.kind = kind_of<T>();
    if constexpr (std::is_enum_v<D>) {
        arg.bits = static_cast<unsigned long long>(static_cast<std::underlying_type_t<D>>(value));
        arg.size = sizeof(D);
    } else if constexpr (std::is_integral_v<D>) {
        arg.bits = static_cast<unsigned long long>(value);
        arg.size = sizeof(D);
    } else if constexpr (std::is_floating_point_v<D>) {
        arg.floating = static_cast<double>(value);
    } else if constexpr (std::is_array_v<T>) {
        arg.text = std::string_view(value);
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        arg.text = value ? std::string_view(value) : std::string_view("(null)");
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
        arg.text = value;
    } else if constexpr (std::is_pointer_v<D>) {
        arg.pointer = static_cast<const void*>(value);
    }
    return arg;
}

std::string format_args(std::string_view format, std::span<const FormatArg> args);

}  // namespace printf_detail

// A format checked against the argument types Args while compiling.
template <typename... Args>
class PrintfFormat {
public:
    consteval PrintfFormat(const char* format) : text_(format) {
        constexpr std::array<printf_detail::ArgKind, sizeof...(Args)> kinds{printf_detail::kind_of<Args>()...};
        if (!printf_detail::format_fits(text_, kinds)) {
            printf_detail::printf_format_does_not_fit_its_arguments();
        }
    }
    constexpr std::string_view text() const { return text_; }

private:
    std::string_view text_;
};

// True when a format fits these argument types; for checks at compile time.
template <typename... Args>
constexpr bool printf_format_fits(std::string_view format) {
    constexpr std::array<printf_detail::ArgKind, sizeof...(Args)> kinds{printf_detail::kind_of<Args>()...};
    return printf_detail::format_fits(format, kinds);
}

template <typename... Args>
std::string format_printf(PrintfFormat<std::type_identity_t<Args>...> format, const Args&... args) {
    const std::array<printf_detail::FormatArg, sizeof...(Args)> values{printf_detail::make_arg(args)...};
    return printf_detail::format_args(format.text(), values);
}

}  // namespace platform
