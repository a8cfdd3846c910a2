/*
 * Converts between the text of an object row and its record, position and heading. ParseObjectRow
 * walks the text with one shared offset that each token read moves on, so the order of its reads
 * is the row's format, and FormatObjectRow must write the values in that same order.
 */
#include "sim3d/scene/object_rows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace ko3d {
namespace {

bool is_separator(char c) { return c == ' ' || c == ',' || c == '\t'; }

// A run of separators counts as one, so "a, ,b" gives a and then b. The token is empty only at the
// end of the text.
std::string_view next_token(std::string_view text, std::size_t& at) {
    while (at < text.size() && is_separator(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && !is_separator(text[at])) ++at;
    return text.substr(start, at - start);
}

void copy_word(std::string_view word, char (&field)[32]) {
    // Clearing first and copying at most 31 characters keeps the field terminated; longer words
    // are cut.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, word.data(), std::min(word.size(), sizeof field - 1));
}

// Limits the value before the cast, as converting a double outside the int range is undefined: 3e9
// gives 2147483647, -2.7 gives -2, and infinities or NaN give 0.
int truncated(double value) {
    if (!std::isfinite(value)) return 0;
    constexpr double kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
    return static_cast<int>(std::fmax(kLow, std::fmin(kHigh, value)));
}

}  // namespace

// Text that is no number reads as 0, unlike a missing token; "12.9" gives 12.
int ReadNextIntToken(std::string_view text, std::size_t& at) {
    const std::string token(next_token(text, at));
    if (token.empty()) return kMissingInt;
    return truncated(std::strtod(token.c_str(), nullptr));
}

float ReadNextFloatToken(std::string_view text, std::size_t& at) {
    const std::string token(next_token(text, at));
    if (token.empty()) return kMissingFloat;
    return static_cast<float>(std::strtod(token.c_str(), nullptr));
}

bool ParseObjectRow(std::string_view text, SceneObjectRow& row) {
    text = text.substr(0, kMaxObjectRow);
    std::size_t at = 0;
    const std::string_view name = next_token(text, at);
    // NULL must stand alone: "NULL,BOX" is an object named NULL. The row is left untouched on
    // false, and the offset is rewound below for the full read.
    if (name == "NULL" && next_token(text, at).empty()) return false;
    at = 0;
    row = SceneObjectRow{};
    koObjectData& r = row.record;
    copy_word(next_token(text, at), r.name);
    copy_word(next_token(text, at), r.type);
    r.intId = ReadNextIntToken(text, at);
    r.extId = ReadNextIntToken(text, at);
    for (float& p : row.position) p = ReadNextFloatToken(text, at);
    row.heading = ReadNextFloatToken(text, at);
    for (float& s : r.scale) s = ReadNextFloatToken(text, at);
    r.placement = ReadNextIntToken(text, at);
    r.slideLength = ReadNextFloatToken(text, at);
    r.capacity = ReadNextIntToken(text, at);
    r.digitalInput = ReadNextIntToken(text, at);
    r.approachVertex = ReadNextIntToken(text, at);
    r.color = ReadNextIntToken(text, at);
    r.showText = ReadNextIntToken(text, at);
    r.envelopeShown = ReadNextIntToken(text, at);
    r.typeIndex = ReadNextIntToken(text, at);
    r.material = ReadNextIntToken(text, at);
    return true;
}

std::string FormatObjectRow(const koObjectData& r, const float position[3], float heading) {
    char row[512];
    // The bounded length copes with a name or type that fills its field without a terminator.
    const std::string name(r.name, strnlen(r.name, sizeof r.name));
    const std::string type(r.type, strnlen(r.type, sizeof r.type));
    std::snprintf(row, sizeof row, "%s,%s,%d,%d,%f,%f,%f,%f,%f,%f,%f,%d,%f,%d,%d,%d,%d,%d,%d,%d,%d", name.c_str(),
                  type.c_str(), r.intId, r.extId, position[0], position[1], position[2], heading, r.scale[0],
                  r.scale[1], r.scale[2], r.placement, r.slideLength, r.capacity, r.digitalInput, r.approachVertex,
                  r.color, r.showText, 0, r.typeIndex, r.material);
    return row;
}

}  // namespace ko3d
