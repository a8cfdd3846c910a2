// "ATC.CFG": one value a line, each taken from the text after the line's
// first ":"; the names are for people. Written byte for byte as the changer
// always wrote it, without a line end after the closing "}".
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>

#include "control/tooling/atc4_station.h"

namespace {

constexpr int kLineLength = 128;  // 127 characters and the terminator

// A line longer than 127 characters comes back in pieces, and the next call returns the rest as if
// it were a line of its own, which shifts the values that follow.
bool read_line(std::FILE* file, char (&line)[kLineLength]) { return std::fgets(line, kLineLength, file) != nullptr; }

// The text after the first ":", or null when the line has none (or is missing).
const char* value_text(std::FILE* file) {
    // The returned pointer leads into this buffer, so it holds only until the next call on the
    // same thread; the readers below convert the text before they read on.
    static thread_local char line[kLineLength];
    if (!read_line(file, line)) return nullptr;
    const char* colon = std::strchr(line, ':');
    return colon ? colon + 1 : nullptr;
}

double read_double(std::FILE* file) {
    const char* text = value_text(file);
    // strtod skips the tabs after the colon and stops at the line end. A missing line, a line
    // without a colon and text that is no number all give 0.
    return text ? std::strtod(text, nullptr) : 0.0;
}

uint32_t read_delay(std::FILE* file) {
    const char* text = value_text(file);
    // Base 0 takes the prefix into account: "300" is 300, "0x10" is 16 and "010" is 8. A negative
    // number wraps in the cast, so -1 becomes 4294967295.
    return text ? static_cast<uint32_t>(std::strtol(text, nullptr, 0)) : 0u;
}

int read_flag(std::FILE* file) {
    const char* text = value_text(file);
    return text && std::strtol(text, nullptr, 0) != 0 ? 1 : 0;
}

std::string line_of(const char* format, double value) {
    char text[kLineLength];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string station_line(char axis, int station, double value) {
    char text[kLineLength];
    // %g keeps six significant digits: 1234.5678 is written as 1234.57 and comes back as that.
    std::snprintf(text, sizeof text, "%c[%d]:\t\t\t%g\n", axis, station, value);
    return text;
}

std::string count_line(const char* name, uint32_t value) {
    char text[kLineLength];
    std::snprintf(text, sizeof text, "%s:\t%u\n", name, value);
    return text;
}

std::string flag_line(const char* name, int value) {
    char text[kLineLength];
    std::snprintf(text, sizeof text, "%s:\t%d\n", name, value);
    return text;
}

}  // namespace

// Fills `c` in place, so after -1 it already holds whatever was read; after 0 it is untouched.
// Values are told apart by their order alone, which must stay the same as in atc4_config_text.
int atc4_config_parse(std::FILE* file, Atc4Config& c) {
    char line[kLineLength];
    for (;;) {
        if (!read_line(file, line)) return 0;
        if (line[0] == '{') break;
    }
    for (auto* axis : {&c.x, &c.y, &c.z})
        for (double& v : *axis) v = read_double(file);
    c.dx = read_double(file);
    c.dz = read_double(file);
    c.zRef = read_double(file);
    for (uint32_t* delay : {&c.delayRaise, &c.delayRelease, &c.delayClamp, &c.delayShutoff, &c.delayPressure})
        *delay = read_delay(file);
    c.pauseLowPress = read_flag(file);
    c.warnZNotHome = read_flag(file);
    c.debugM6 = read_flag(file);
    // Also catches a lost line. With 22 instead of 23 value lines, "}" is consumed as the last
    // flag (no colon, so 0), the read here meets the end of the file, and the answer is -1.
    if (!read_line(file, line) || line[0] != '}') return -1;
    return 1;
}

// Stops before the closing "}": SerializeConfig appends the kind's further lines and then the
// brace.
std::string atc4_config_text(const Atc4Config& c) {
    std::string text = "Settings for Automatic Tool Changer\n{\n";
    // Stations are numbered from 1 in the file and from 0 in the arrays, so x[0] = 101.5 becomes
    // the line "X[1]:" with 101.5.
    for (int i = 0; i < 4; ++i) text += station_line('X', i + 1, c.x[i]);
    for (int i = 0; i < 4; ++i) text += station_line('Y', i + 1, c.y[i]);
    for (int i = 0; i < 4; ++i) text += station_line('Z', i + 1, c.z[i]);
    text += line_of("DX:\t\t\t\t%g\n", c.dx);
    text += line_of("DZ:\t\t\t\t%g\n", c.dz);
    text += line_of("Z Ref:\t\t\t%g\n", c.zRef);
    text += count_line("Delay Raise", c.delayRaise);
    text += count_line("Delay Release", c.delayRelease);
    text += count_line("Delay Clamp", c.delayClamp);
    text += count_line("Delay Shutoff", c.delayShutoff);
    text += count_line("Delay Pressure", c.delayPressure);
    text += flag_line("Pause LowPress", c.pauseLowPress);
    text += flag_line("Warn Z NotHome", c.warnZNotHome);
    text += flag_line("Debug M6", c.debugM6);
    return text;
}
