/*
 * Implements the functions a script can call without an object. call_builtin finds the name in a
 * table, checks the argument count, replaces references by their values and runs the entry.
 * Conversions go through shared helpers, and bad calls end in raise_runtime.
 */
#include "MivoCfg/script/script_builtins.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "platform/files/files.h"

namespace mivocfg::script {
namespace {

using Args = std::span<const Variant>;

// Both bounds are inclusive. The functions index their arguments unchecked, relying on
// call_builtin to have applied these bounds.
struct Builtin {
    std::string_view name;
    std::size_t min_args;
    std::size_t max_args;
    Variant (*run)(Args args, const MessageSink& sink);
};

[[noreturn]] void invalid_argument() { raise_runtime("Invalid procedure call or argument"); }

std::size_t count_of(const Variant& value) {
    const std::int64_t count = whole_of(value, kLongMin, kLongMax);
    // Tested while still signed, since a negative number cast to size_t would become a huge count.
    // Zero is accepted.
    if (count < 0) invalid_argument();
    return static_cast<std::size_t>(count);
}

// A 1-based position argument.
std::size_t position_of(const Variant& value) {
    const std::int64_t position = whole_of(value, kLongMin, kLongMax);
    // Callers subtract 1 to get an offset, which would wrap around for position 0.
    if (position < 1) invalid_argument();
    return static_cast<std::size_t>(position);
}

std::string mapped(std::string text, int (*map)(int)) {
    // The cast to unsigned char matters: toupper and tolower are undefined for negative values
    // other than EOF.
    for (char& c : text) c = static_cast<char>(map(static_cast<unsigned char>(c)));
    return text;
}

Variant c_int(Args a, const MessageSink&) {
    return Variant(static_cast<std::int16_t>(
        whole_of(a[0], std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max())));
}
Variant c_lng(Args a, const MessageSink&) {
    return Variant(static_cast<std::int32_t>(whole_of(a[0], kLongMin, kLongMax)));
}
Variant c_dbl(Args a, const MessageSink&) { return Variant(real_of(a[0])); }
Variant c_str(Args a, const MessageSink&) { return Variant(text_of(a[0])); }
Variant c_bool(Args a, const MessageSink&) { return Variant(truth_of(a[0])); }
Variant len(Args a, const MessageSink&) { return Variant(static_cast<std::int32_t>(text_of(a[0]).size())); }

Variant left(Args a, const MessageSink&) {
    const std::string text = text_of(a[0]);
    return Variant(text.substr(0, std::min(count_of(a[1]), text.size())));
}

Variant right(Args a, const MessageSink&) {
    const std::string text = text_of(a[0]);
    // Without the cap the subtraction below would wrap. Right("abc", 5) takes 3 characters from
    // offset 0 and gives "abc".
    const std::size_t count = std::min(count_of(a[1]), text.size());
    return Variant(text.substr(text.size() - count));
}

Variant mid(Args a, const MessageSink&) {
    const std::string text = text_of(a[0]);
    const std::size_t start = position_of(a[1]) - 1;
    const std::size_t count = a.size() > 2 ? count_of(a[2]) : text.size();
    // substr throws when the offset lies beyond the end, so such a start gives an empty text
    // instead. Mid("abcd", 2, 2) has offset 1 and gives "bc"; a count that is too long is cut by
    // substr.
    if (start >= text.size()) return Variant(std::string());
    return Variant(text.substr(start, count));
}

Variant u_case(Args a, const MessageSink&) {
    return Variant(mapped(text_of(a[0]), [](int c) { return std::toupper(c); }));
}
Variant l_case(Args a, const MessageSink&) {
    return Variant(mapped(text_of(a[0]), [](int c) { return std::tolower(c); }));
}

Variant trim(Args a, const MessageSink&) {
    const std::string text = text_of(a[0]);
    // Only spaces are removed; tabs and line breaks stay.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return Variant(std::string());
    return Variant(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// InStr([start,] text, wanted): 1-based, 0 when not found.
Variant in_str(Args a, const MessageSink&) {
    // The optional start comes first, so its presence shifts the other two arguments by one.
    const bool has_start = a.size() == 3;
    const std::size_t start = has_start ? position_of(a[0]) : 1;
    const std::string text = text_of(a[has_start ? 1 : 0]);
    const std::string wanted = text_of(a[has_start ? 2 : 1]);
    // An empty wanted text may also match just past the end: in "abc", start 4 finds it at offset
    // 3 and returns 4, while a non-empty one returns 0.
    if (start > text.size() + (wanted.empty() ? 1 : 0)) return Variant(std::int32_t{0});
    const std::size_t found = text.find(wanted, start - 1);
    return Variant(found == std::string::npos ? std::int32_t{0} : static_cast<std::int32_t>(found + 1));
}

Variant is_empty(Args a, const MessageSink&) { return Variant(a[0].is_empty()); }

Variant msg_box(Args a, const MessageSink& sink) {
    // Without a sink the argument is not even converted to text. The result is 1 either way.
    if (sink) sink(text_of(a[0]));
    return Variant(std::int32_t{1});
}

constexpr Builtin kBuiltins[] = {
    {"CInt", 1, 1, c_int},   {"CLng", 1, 1, c_lng},       {"CDbl", 1, 1, c_dbl},     {"CStr", 1, 1, c_str},
    {"CBool", 1, 1, c_bool}, {"Len", 1, 1, len},          {"Left", 2, 2, left},      {"Mid", 2, 3, mid},
    {"Right", 2, 2, right},  {"UCase", 1, 1, u_case},     {"LCase", 1, 1, l_case},   {"Trim", 1, 1, trim},
    {"InStr", 2, 3, in_str}, {"IsEmpty", 1, 1, is_empty}, {"MsgBox", 1, 3, msg_box},
};

const Builtin* find_builtin(std::string_view name) {
    const auto found = std::find_if(std::begin(kBuiltins), std::end(kBuiltins), [&](const Builtin& builtin) {
        return platform::equals_nocase(builtin.name, name);
    });
    return found == std::end(kBuiltins) ? nullptr : found;
}

}  // namespace

bool is_builtin(std::string_view name) { return find_builtin(name) != nullptr; }

Variant call_builtin(std::string_view name, std::span<const Variant> args, const MessageSink& sink) {
    const Builtin* builtin = find_builtin(name);
    // An unknown name raises the same error as a wrong count; is_builtin tells the two apart
    // beforehand.
    if (!builtin || args.size() < builtin->min_args || args.size() > builtin->max_args)
        raise_runtime("Wrong number of arguments or invalid property assignment: '" + std::string(name) + "'");
    // The functions receive a span over this vector, so it has to outlive the call to run.
    std::vector<Variant> values;
    for (const Variant& arg : args) values.push_back(arg.deref());
    return builtin->run(values, sink);
}

}  // namespace mivocfg::script
