#pragma once
// 128-bit identifiers of classes, interfaces and type libraries, written
// "{AABB8E63-2F35-11D2-B21B-00008608948B}". Two identifiers are equal when
// their bits are; the letter case of the text does not matter.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::com {

class Guid {
public:
    constexpr Guid() = default;

    // The identifier written in `text` ("{8-4-4-4-12}" hexadecimal digits, the
    // braces required); nullopt for any other text.
    static constexpr std::optional<Guid> parse(std::string_view text);

    // For identifiers written in the code: a malformed text fails to compile
    // when used in a constant expression.
    static consteval Guid from(std::string_view text) { return parse(text).value(); }

    // Upper-case "{...}" form.
    std::string to_string() const;

    constexpr bool operator==(const Guid&) const = default;
    constexpr auto operator<=>(const Guid&) const = default;

private:
    static constexpr int hex_value(char c);

    std::array<std::uint8_t, 16> bytes_{};
};

constexpr int Guid::hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::optional<Guid> Guid::parse(std::string_view text) {
    constexpr std::string_view shape = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    if (text.size() != shape.size()) return std::nullopt;
    Guid guid;
    int nibble = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] != 'x') {
            if (text[i] != shape[i]) return std::nullopt;
            continue;
        }
        const int value = hex_value(text[i]);
        if (value < 0) return std::nullopt;
        guid.bytes_[nibble / 2] = static_cast<std::uint8_t>(guid.bytes_[nibble / 2] * 16 + value);
        ++nibble;
    }
    return guid;
}

}  // namespace platform::com
