// How a renderer reads the names, types and values a script gives it.

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "MivoCfg/ini/ini_numbers.h"
#include "MivoCfg/render/ctl_base.h"
#include "platform/com/error_info.h"
#include "platform/files/files.h"

namespace mivocfg {

// Passes the text carried by the error to the COM helper and returns the HRESULT the helper gives.
HRESULT raise_lookup_error(const LookupError& error) { return platform::com::raise_exception(error.what()); }

namespace ctl_text {
namespace {

// The range '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
// Comparing characters directly keeps the test independent of the locale and valid for negative
// char values.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// Base 0 lets the prefix choose the radix: "12" is 12, "0x10" is 16 and "010" is 8. Blanks may
// follow the number, but other trailing text gives nullopt, so "12a" is refused. Text with no
// characters leaves nothing to reject and yields 0.
std::optional<std::int32_t> whole_number(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(begin, &end, 0);
    for (const char* rest = end; *rest; ++rest) {
        if (!is_blank(*rest)) return std::nullopt;
    }
    // As the 32-bit strtol reads it: clamped.
    if (value > INT32_MAX) value = INT32_MAX;
    // Parsing in 64 bits first is what makes the clamp possible: "3000000000" is read whole and
    // then becomes 2147483647.
    if (value < INT32_MIN) value = INT32_MIN;
    return static_cast<std::int32_t>(value);
}

bool starts_with_digit(const std::string& text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

}  // namespace ctl_text

namespace {

// The table is searched before the text is tried as a number, so a script may give "XHome" or
// plain "100" for the same entry. A number is returned unchecked against any range; callers that
// index with it must go through MapIndex.
std::int32_t lookup_name(NameTable table, const std::string& name, const char* error) {
    if (const auto number = find_virtual_name(table, name)) return *number;
    if (const auto number = ctl_text::whole_number(name)) return *number;
    throw LookupError(error);
}

// A digital channel n is stored as n + 1.
std::int32_t digital_channel(const std::string& text, const char* error) {
    // The first character must be a digit, so "", "-1" and " 3" all throw before read_long is
    // called.
    if (!ctl_text::starts_with_digit(text)) throw LookupError(error);
    // Channel 0 becomes 1, which keeps it distinct from 0, the value map_runs treats as an empty
    // entry. The addition is unsigned because signed overflow would be undefined.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(read_long(text)) + 1u);
}

}  // namespace

std::int32_t CCtlBase::LookupVirtualInput(const std::string& name) {
    return lookup_name(family_.inputs, name, "Invalid VirtualInput Name!");
}

std::int32_t CCtlBase::LookupVirtualOutput(const std::string& name) {
    return lookup_name(family_.outputs, name, "Invalid VirtualOutput Name!");
}

// Throws for an unknown type, so MapInput and MapOutput never reach the default branch of the
// value parsers with one.
std::int32_t CCtlBase::LookupMapToType(const std::string& type) {
    if (platform::equals_nocase(type, "DIGITAL")) return kDigital;
    if (platform::equals_nocase(type, "LITERAL")) return kLiteral;
    if (platform::equals_nocase(type, "LOGICAL")) return kLogical;
    throw LookupError("Invalid MapTo Type!");
}

std::int32_t CCtlBase::ParseInputValue(const std::string& text) {
    return digital_channel(text, "Invalid InputValue Type");
}

std::int32_t CCtlBase::ParseInputValueOfType(std::int32_t type, const std::string& text) {
    switch (type) {
    case kDigital: return ParseInputValue(text);
    case kLiteral: return read_long(text);
    // Any text other than TRUE, in whatever case, counts as false and is stored as -2.
    case kLogical: return platform::equals_nocase(text, "TRUE") ? -1 : -2;
    default: return 0;
    }
}

std::int32_t CCtlBase::ParseOutputValue(const std::string& text) {
    return digital_channel(text, "Invalid OutputValue Type");
}

// A LOGICAL output is accepted but stores 0, which leaves its entry looking unmapped to map_runs.
std::int32_t CCtlBase::ParseOutputValueOfType(std::int32_t type, const std::string& text) {
    switch (type) {
    case kDigital: return ParseOutputValue(text);
    case kLiteral: return read_long(text);
    default: return 0;  // an output has no logical value
    }
}

// Needed because lookup_name accepts plain numbers: "-5" gets through the lookup and would
// otherwise index outside the map.
std::int32_t CCtlBase::MapIndex(std::int32_t number, const char* error) {
    if (number < 0 || number >= kMapEntries) throw LookupError(error);
    return number;
}

HRESULT CCtlBase::MapInput(const std::string& name, const std::string& type, const std::string& value,
                           std::int32_t* result) {
    *result = 0;
    return with_lookup_errors([&] {
        // The name is resolved before the type and value, so a bad name is the error reported when
        // several arguments are wrong. A throw from any of the lookups leaves the map entry
        // untouched and the result at 0; -1 is set once the entry is stored.
        const std::int32_t entry = MapIndex(LookupVirtualInput(name), "Invalid VirtualInput Name!");
        input_map_[entry] = ParseInputValueOfType(LookupMapToType(type), value);
        *result = -1;
        return platform::com::S_OK;
    });
}

HRESULT CCtlBase::MapOutput(const std::string& name, const std::string& type, const std::string& value,
                            std::int32_t* result) {
    *result = 0;
    return with_lookup_errors([&] {
        // The entry number comes from the family's output names, a separate numbering from the
        // inputs: on one family "DoorOpen" is input 1 but output 101.
        const std::int32_t entry = MapIndex(LookupVirtualOutput(name), "Invalid VirtualOutput Name!");
        output_map_[entry] = ParseOutputValueOfType(LookupMapToType(type), value);
        *result = -1;
        return platform::com::S_OK;
    });
}

}  // namespace mivocfg
