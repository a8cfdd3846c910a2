#pragma once
// One row OB<n> of a scene file's [Objects] section: "NULL" or 21 values
// separated by commas, blanks or tabs (name, type, ids, position, heading,
// scale, placement, slide length, capacity, input, approach vertex, colour,
// label, envelope, type index, material).

#include <string>
#include <string_view>

#include "sim3d/engine/object_data.h"

namespace ko3d {

// A row is read with at most this many characters.
inline constexpr std::size_t kMaxObjectRow = 254;
// What a missing value of a row reads as.
inline constexpr int kMissingInt = 998;
inline constexpr float kMissingFloat = 999;

struct SceneObjectRow {
    koObjectData record;
    float position[3] = {};  // scene units, y up
    float heading = 0;       // degrees about the vertical axis
};

// Reads the next token of the text after `at` (blanks, commas and tabs
// separate tokens) and moves past it; integers are read as numbers and
// truncated.
int ReadNextIntToken(std::string_view text, std::size_t& at);
float ReadNextFloatToken(std::string_view text, std::size_t& at);

// False for "NULL" (no object); otherwise the row's values, a missing
// integer as 998 and a missing float as 999.
bool ParseObjectRow(std::string_view text, SceneObjectRow& row);
// The row as the scene writer stores it; the envelope is always written 0.
std::string FormatObjectRow(const koObjectData& record, const float position[3], float heading);

}  // namespace ko3d
