// Conversions between Variant types, after the rules automation clients and
// scripts expect: see Variant::to.

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace platform::com {
namespace {

using Type = Variant::Type;

// Only spaces and tabs are cut, so a trailing newline stays and makes a number unreadable. For "
// 42 " first is 2 and last is 3, a length of 2.
std::string_view trim_blanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Only `text` is folded to lower case, so `word` has to be lower case already: "TRUE" matches
// "true", but nothing matches "True".
bool equals_word_nocase(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != word[i]) return false;
    }
    return true;
}

// The whole text (blanks around it allowed) as a number: an optional sign,
// then digits with an optional fraction and exponent. Whole numbers are read
// exactly, whatever their width.
HRESULT parse_number_text(std::string_view text, long double& out) {
    text = trim_blanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The sign is already gone, so this refuses a second one, as in "+-5", and also "inf" and
    // "nan", which from_chars would accept as a double.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.')) {
        return DISP_E_TYPEMISMATCH;
    }
    const char* end = text.data() + text.size();
    // An integer is tried first because a double loses digits above 2^53: 9007199254740993 would
    // come out as 9007199254740992. For "1.5" or "1e3" this read stops early and its result is
    // dropped. Digits alone that need more than 64 bits are an overflow, with no fallback to a
    // rounded double.
    std::uint64_t whole = 0;
    auto [whole_end, whole_error] = std::from_chars(text.data(), end, whole);
    if (whole_end == end) {
        if (whole_error == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
        out = negative ? -static_cast<long double>(whole) : static_cast<long double>(whole);
        return S_OK;
    }
    double real = 0;
    auto [real_end, real_error] = std::from_chars(text.data(), end, real);
    // Anything left over, as in "12abc" or "0x10", is a mismatch, even when the number before it
    // is out of range.
    if (real_end != end || real_error == std::errc::invalid_argument) return DISP_E_TYPEMISMATCH;
    if (real_error == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
    out = negative ? -static_cast<long double>(real) : static_cast<long double>(real);
    return S_OK;
}

// Every integer this layer carries is exact in x86-64's 64-bit-mantissa long double.
HRESULT read_number(const Variant& value, long double& out) {
    switch (value.type()) {
    case Type::Empty: out = 0; return S_OK;
    // True is -1, as automation has it, so it becomes -1 in a signed target and overflows in an
    // unsigned one.
    case Type::Bool: out = *value.get_if<bool>() ? -1 : 0; return S_OK;
    case Type::UInt8: out = *value.get_if<std::uint8_t>(); return S_OK;
    case Type::Int16: out = *value.get_if<std::int16_t>(); return S_OK;
    case Type::Int32: out = *value.get_if<std::int32_t>(); return S_OK;
    case Type::UInt32: out = *value.get_if<std::uint32_t>(); return S_OK;
    case Type::Int64: out = static_cast<long double>(*value.get_if<std::int64_t>()); return S_OK;
    case Type::UInt64: out = static_cast<long double>(*value.get_if<std::uint64_t>()); return S_OK;
    case Type::Float: out = *value.get_if<float>(); return S_OK;
    case Type::Double: out = *value.get_if<double>(); return S_OK;
    case Type::String: return parse_number_text(*value.get_if<std::string>(), out);
    default: return DISP_E_TYPEMISMATCH;
    }
}

// `out` is written only on success. Rounding comes before the range check, so 255.4 fits a
// std::uint8_t as 255, while 255.5 rounds to the even 256 and overflows.
template <class Int>
HRESULT to_integer(const Variant& value, Int& out) {
    long double number = 0;
    if (const HRESULT hr = read_number(value, number); failed(hr)) return hr;
    // A NaN compares false with both limits below and would reach the cast, which is undefined for
    // it. Infinities need no test, as they fail the range check.
    if (std::isnan(number)) return DISP_E_OVERFLOW;
    number = std::nearbyintl(number);  // the default rounding mode rounds half to even
    // The limits have to be exact here: as a double, the largest std::uint64_t would round up to
    // 2^64 and let that value through to the cast.
    if (number < static_cast<long double>(std::numeric_limits<Int>::min()) ||
        number > static_cast<long double>(std::numeric_limits<Int>::max())) {
        return DISP_E_OVERFLOW;
    }
    out = static_cast<Int>(number);
    return S_OK;
}

template <class Real>
HRESULT to_real(const Variant& value, Real& out) {
    long double number = 0;
    if (const HRESULT hr = read_number(value, number); failed(hr)) return hr;
    // Infinities and NaN pass through to the target; only a finite value can overflow. 1e39 is
    // refused for a float, not turned into infinity.
    if (std::isfinite(number) && std::fabs(number) > static_cast<long double>(std::numeric_limits<Real>::max())) {
        return DISP_E_OVERFLOW;
    }
    out = static_cast<Real>(number);
    return S_OK;
}

// to_chars writes the shortest text that reads back as the same value of that type, whatever the
// locale. A float must not be widened first: 0.1f gives "0.1", but as a double
// "0.10000000149011612".
template <class Number>
std::string number_text(Number number) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, number);
    return std::string(text, result.ptr);
}

HRESULT to_text(const Variant& value, std::string& out) {
    switch (value.type()) {
    case Type::Empty: out.clear(); return S_OK;
    case Type::Bool: out = *value.get_if<bool>() ? "True" : "False"; return S_OK;
    case Type::UInt8: out = number_text(*value.get_if<std::uint8_t>()); return S_OK;
    case Type::Int16: out = number_text(*value.get_if<std::int16_t>()); return S_OK;
    case Type::Int32: out = number_text(*value.get_if<std::int32_t>()); return S_OK;
    case Type::UInt32: out = number_text(*value.get_if<std::uint32_t>()); return S_OK;
    case Type::Int64: out = number_text(*value.get_if<std::int64_t>()); return S_OK;
    case Type::UInt64: out = number_text(*value.get_if<std::uint64_t>()); return S_OK;
    case Type::Float: out = number_text(*value.get_if<float>()); return S_OK;
    case Type::Double: out = number_text(*value.get_if<double>()); return S_OK;
    case Type::String: out = *value.get_if<std::string>(); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
    }
}

HRESULT to_bool(const Variant& value, bool& out) {
    // The two words are tried first, as read_number refuses them. Other text falls through to it:
    // "0" is false, "2.5" is true and "yes" is a type mismatch.
    if (const std::string* text = value.get_if<std::string>()) {
        const std::string_view word = trim_blanks(*text);
        if (equals_word_nocase(word, "true") || equals_word_nocase(word, "false")) {
            out = equals_word_nocase(word, "true");
            return S_OK;
        }
    }
    if (const bool* flag = value.get_if<bool>()) {
        out = *flag;
        return S_OK;
    }
    long double number = 0;
    if (const HRESULT hr = read_number(value, number); failed(hr)) return hr;
    out = number != 0;
    return S_OK;
}

HRESULT to_address(const Variant& value, void*& out) {
    switch (value.type()) {
    case Type::Empty: out = nullptr; return S_OK;
    case Type::Pointer: out = *value.get_if<void*>(); return S_OK;
    case Type::Int32:
    case Type::UInt32:
    case Type::Int64:
    case Type::UInt64: {
        // A handle passed as a number.
        std::uint64_t bits = 0;
        // A negative number does not fit std::uint64_t, so to_integer reports an overflow; the
        // value is then read as signed and its bits are reused. An Int32 of -1 becomes
        // 0xFFFFFFFFFFFFFFFF.
        if (const HRESULT hr = to_integer(value, bits); failed(hr)) {
            bits = static_cast<std::uint64_t>(value.as<std::int64_t>().value_or(0));
        }
        out = reinterpret_cast<void*>(static_cast<std::uintptr_t>(bits));
        return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
    }
}

}  // namespace

#define MIVO_VARIANT_TO(Target, convert) \
    HRESULT Variant::to(Target& out) const { return convert(deref(), out); }

MIVO_VARIANT_TO(std::uint8_t, to_integer)
MIVO_VARIANT_TO(std::int16_t, to_integer)
MIVO_VARIANT_TO(std::int32_t, to_integer)
MIVO_VARIANT_TO(std::uint32_t, to_integer)
MIVO_VARIANT_TO(std::int64_t, to_integer)
MIVO_VARIANT_TO(std::uint64_t, to_integer)
MIVO_VARIANT_TO(float, to_real)
MIVO_VARIANT_TO(double, to_real)
MIVO_VARIANT_TO(bool, to_bool)
MIVO_VARIANT_TO(std::string, to_text)
MIVO_VARIANT_TO(void*, to_address)
#undef MIVO_VARIANT_TO

HRESULT Variant::to(std::shared_ptr<IUnknown>& out) const {
    const Variant& value = deref();
    if (value.is_empty()) {
        out.reset();
        return S_OK;
    }
    // No conversion is tried: the value must already hold an object. The copied shared pointer
    // makes the caller one more owner.
    const auto* object = value.get_if<std::shared_ptr<IUnknown>>();
    if (!object) return DISP_E_TYPEMISMATCH;
    out = *object;
    return S_OK;
}

HRESULT Variant::to(VariantArray& out) const {
    // Unlike in the object overload above, Empty is a mismatch here, not an empty array.
    const auto* items = deref().get_if<VariantArray>();
    if (!items) return DISP_E_TYPEMISMATCH;
    out = *items;
    return S_OK;
}

HRESULT Variant::to(Variant& out) const {
    out = deref();
    return S_OK;
}

}  // namespace platform::com
