/*
 * Turns a typed line into a call on a control through its dispatch interface and gives back the
 * text to print. A line starting with "call " is split into a method name and arguments, the name
 * is looked up for its id, and the method is invoked with the typed arguments. Every other line
 * goes whole to SendMsg, which prints nothing when it succeeds. Failures come back as text
 * starting with "error: ", not as exceptions.
 */
#include "sim3d/tools/host_commands.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace ko3d::host {

using platform::com::Variant;

namespace {

// A number counts only if the parse used up the whole word: "12" becomes 16 bits and "40000" 32
// bits, while "12.5" stops at the point and is tried again as a float. "12mm" fails both and stays
// text.
Variant argument_of(const std::string& word) {
    char* end = nullptr;
    const long whole = std::strtol(word.c_str(), &end, 10);
    if (!word.empty() && *end == '\0') {
        if (whole >= INT16_MIN && whole <= INT16_MAX) return Variant(static_cast<std::int16_t>(whole));
        return Variant(static_cast<std::int32_t>(whole));
    }
    const float real = std::strtof(word.c_str(), &end);
    if (!word.empty() && *end == '\0') return Variant(real);
    return Variant(word);
}

std::string text_of(const Variant& value) {
    std::string text;
    // Checked first, so that a method with no result reads differently from one that returned an
    // empty string.
    if (value.is_empty()) return "(nothing)";
    return platform::com::succeeded(value.to(text)) ? text : "(a value)";
}

}  // namespace

std::vector<Variant> ParseArguments(const std::string& text) {
    std::vector<Variant> args;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        if (text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            // Without a closing quote the argument runs to the end of the line. Quoted words skip
            // argument_of, so "5" in quotes stays text.
            const std::size_t end = close == std::string::npos ? text.size() : close;
            args.emplace_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        const std::size_t end = std::min(text.find(' ', i), text.size());
        args.push_back(argument_of(text.substr(i, end - i)));
        i = end;
    }
    return args;
}

std::string RunHostLine(platform::com::IDispatch& control, const std::string& line) {
    constexpr std::string_view kCall = "call ";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (line.rfind(kCall, 0) != 0) {
        Variant result;
        const auto hr = platform::com::call(control, "SendMsg", {line, std::int16_t(0)}, &result);
        return platform::com::failed(hr) ? "error: SendMsg failed" : std::string();
    }
    const std::string rest = line.substr(kCall.size());
    // A method without arguments has no blank, and substr then takes the whole rest as its name.
    const std::size_t blank = rest.find(' ');
    const std::string method = rest.substr(0, blank);
    const std::vector<Variant> args = ParseArguments(blank == std::string::npos ? "" : rest.substr(blank + 1));
    platform::com::DispId id = 0;
    if (platform::com::failed(control.id_of_name(method, &id))) return "error: no method " + method;
    Variant result;
    const auto hr = control.invoke(id, platform::com::kMethod, args, &result);
    if (platform::com::failed(hr)) {
        std::ostringstream out;
        out << "error: " << method << " failed (0x" << std::hex << static_cast<std::uint32_t>(hr) << ")";
        return out.str();
    }
    return "result: " + text_of(result);
}

}  // namespace ko3d::host
