/*
 * Holds the rules and text forms of a tool record: the size rule, the reset, the string form, the
 * readable description and two comparisons. The string form goes by position alone, so
 * tool_to_string and tool_from_string must change together. tools_equivalent looks at the fields
 * that matter for the tool's type, and tools_identical adds the name, station, offsets and size on
 * top of it.
 */
#include "Turnkit/tools/tool_record.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "control/kernel/core/geometry.h"

namespace turnkit {

double apply_size_rule(double size) {
    // Tested first, as the lower bound below would otherwise turn 0 into 0.01.
    if (size == 0.0) return 0.25;
    return size <= 0.01 ? 0.01 : size;
}

// The reference, orientation, cut direction and reset depths keep their values.
void undefine_tool(ToolRecord& tool) {
    tool.type = kUndefined;
    tool.material.clear();
    tool.name.clear();
    tool.number = -1;
    tool.radius = 0.0;
    tool.foreign = 0;
    tool.angle1 = 0.0;
    tool.angle2 = 0.0;
    tool.backside = 0;
    tool.offset_z = 0.0;
    tool.offset_x = 0.0;
    tool.station = 1;
    // The depths return to the record's own reset values, which the string form can set, rather
    // than to a fixed number.
    tool.l_depth = tool.reset_l_depth;
    tool.r_depth = tool.reset_r_depth;
    tool.size = 0.5;
}

std::string format_real(double value) {
    char text[64];
    // Large values switch to an exponent: 1234567 becomes "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

namespace {

constexpr char kSeparator = '\b';

std::vector<std::string> split_fields(const std::string& text) {
    std::vector<std::string> fields;
    std::string::size_type from = 0;
    // A separator at the very end leaves nothing to scan, so it adds no empty field; a last field
    // without one is still taken.
    while (from < text.size()) {
        const auto at = text.find(kSeparator, from);
        const std::string field = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (field.empty()) break;  // the count ends at the first empty field
        fields.push_back(field);
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return fields;
}

std::int32_t to_int(const std::string& s) { return static_cast<std::int32_t>(std::atoi(s.c_str())); }
double to_real(const std::string& s) { return std::atof(s.c_str()); }
// Drops the leading mark that tool_to_string adds. The field has at least one character, because
// split_fields stops at an empty one, so substr cannot throw.
std::string to_text(const std::string& s) { return s.substr(1); }

}  // namespace

std::string tool_to_string(const ToolRecord& t) {
    // The "_" keeps an empty material or name from being an empty field, at which split_fields
    // would stop and lose all that follows.
    const std::string fields[] = {std::to_string(t.type),
                                  "_" + t.material,
                                  "_" + t.name,
                                  format_real(t.radius),
                                  format_real(t.l_depth),
                                  format_real(t.r_depth),
                                  std::to_string(t.station),
                                  std::to_string(t.reference),
                                  std::to_string(t.orientation),
                                  std::to_string(t.cut_right_to_left),
                                  std::to_string(t.backside),
                                  std::to_string(t.number),
                                  std::to_string(t.foreign),
                                  format_real(t.offset_z),
                                  format_real(t.offset_x),
                                  format_real(t.angle1),
                                  format_real(t.angle2),
                                  format_real(t.reset_l_depth),
                                  format_real(t.reset_r_depth),
                                  format_real(t.size)};
    std::string text;
    for (const auto& field : fields) text += field + kSeparator;
    return text;
}

void tool_from_string(ToolRecord& t, const std::string& text) {
    const std::vector<std::string> f = split_fields(text);
    const std::size_t n = f.size();
    auto has = [n](std::size_t i) { return i < n; };
    if (has(0)) t.type = to_int(f[0]);
    if (has(1)) t.material = to_text(f[1]);
    if (has(2)) t.name = to_text(f[2]);
    if (has(3)) t.radius = to_real(f[3]);
    if (has(4)) t.l_depth = to_real(f[4]);
    if (has(5)) t.r_depth = to_real(f[5]);
    if (has(6)) t.station = to_int(f[6]);
    if (has(7)) t.reference = to_int(f[7]);
    if (has(8)) t.orientation = to_int(f[8]);
    if (has(9)) t.cut_right_to_left = to_int(f[9]);
    if (has(10)) t.backside = to_int(f[10]);
    if (has(11)) t.number = to_int(f[11]);
    if (has(12)) t.foreign = to_int(f[12]);
    if (has(13)) t.offset_z = to_real(f[13]);
    if (has(14)) t.offset_x = to_real(f[14]);
    if (has(15)) t.angle1 = to_real(f[15]);
    if (has(16)) t.angle2 = to_real(f[16]);
    if (has(17)) t.reset_l_depth = to_real(f[17]);
    if (has(18)) t.reset_r_depth = to_real(f[18]);
    // A form of exactly nineteen fields ends just before the size and gets 0.25; a shorter one
    // leaves the size alone.
    if (n == 19) t.size = 0.25;
    if (has(19)) t.size = to_real(f[19]);
}

namespace {

const char* orientation_word(std::int32_t orientation) {
    if (orientation == kOutside) return "Outside";
    if (orientation == kInside) return "Inside";
    return "Facing";
}

// Prints twice: once to measure the text, once to fill it. The first vsnprintf uses up its
// argument list, so the second needs the copy made beforehand.
__attribute__((format(printf, 1, 2))) std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    // A failed measurement is negative and gives an empty text.
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    return text;
}

}  // namespace

std::optional<std::string> tool_description(const ToolRecord& t, bool metric) {
    const double scale = metric ? 25.4 : 1.0;
    const char* word = orientation_word(t.orientation);
    // Cuts to five decimals instead of rounding: 0.0123456 shows as 0.01234.
    const double radius = std::trunc(t.radius * scale * 100000.0) / 100000.0;
    const std::string common =
        format("- %s\nDescription: %s\nRadius: %g\nStation: %d", word, t.name.c_str(), radius, t.station);
    std::string text;
    switch (t.type) {
    case kUndefined: return std::string("Undefined Tool");
    case kDiamond: text = format("Diamond %s\nAngle: %g", common.c_str(), t.angle1); break;
    case kTriangle:
        text = format("Triangle %s\nLeft Angle: %g\nRight Angle: %g", common.c_str(), t.angle1, t.angle2);
        break;
    case kButton: text = format("Button %s", common.c_str()); break;
    // For grooving and threading angle2 holds a width, so it is scaled like a length; the real
    // angles above are not.
    case kGrooving: text = format("Grooving %s\nWidth: %g", common.c_str(), t.angle2 * scale); break;
    case kThread: text = format("Threading %s\nWidth: %g", common.c_str(), t.angle2 * scale); break;
    // Built without the common part, since a tracing tool shows no radius.
    case kTrace: text = format("Tracing - %s\nDescription: %s\nStation: %d", word, t.name.c_str(), t.station); break;
    default: return std::nullopt;
    }
    if (t.foreign) text = "<External Tool>\n" + text;
    return text;
}

namespace {

// The difference is absolute, in the unit of the values, so one tolerance serves lengths and
// angles alike.
bool same(double a, double b) { return std::fabs(a - b) <= geo_tolerance(); }
// Compares truth, not value: 1 and 2 are the same flag.
bool same_flag(std::int32_t a, std::int32_t b) { return (a != 0) == (b != 0); }

}  // namespace

bool tools_equivalent(const ToolRecord& a, const ToolRecord& b) {
    if (a.type != b.type) return false;
    // The types already match here, so two undefined tools are equal whatever their other fields
    // hold.
    if (!a.defined()) return true;
    if (a.material != b.material) return false;
    // Radius, depths and reference do not count for threading and tracing tools, so a difference
    // there is passed over.
    if (a.type != kThread && a.type != kTrace) {
        if (!same(a.radius, b.radius) || !same(a.l_depth, b.l_depth) || !same(a.r_depth, b.r_depth)) return false;
        if (a.reference != b.reference) return false;
    }
    if (a.orientation != b.orientation) return false;
    if (a.type != kThread && !same_flag(a.cut_right_to_left, b.cut_right_to_left)) return false;
    if (!same_flag(a.backside, b.backside)) return false;
    if ((a.type == kDiamond || a.type == kTriangle) && !same(a.angle1, b.angle1)) return false;
    // Covers the triangle's right angle and the width of the other two types; for a diamond,
    // button or tracing tool angle2 is ignored.
    if ((a.type == kTriangle || a.type == kGrooving || a.type == kThread) && !same(a.angle2, b.angle2)) return false;
    return true;
}

bool tools_identical(const ToolRecord& a, const ToolRecord& b) {
    if (!tools_equivalent(a, b)) return false;
    // Without this, two undefined tools could differ by a leftover name or station.
    if (!a.defined()) return true;
    return a.name == b.name && a.station == b.station && same(a.offset_z, b.offset_z) && same(a.offset_x, b.offset_x) &&
           same(a.size, b.size);
}

}  // namespace turnkit
