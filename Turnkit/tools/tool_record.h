#pragma once
// A lathe tool as the library keeps it, its material, and the rules shared
// by the library file, the string form and the set-up: the size rule and the
// reset of an undefined tool. Lengths are inches, angles degrees.

#include <cstdint>
#include <optional>
#include <string>

namespace turnkit {

enum ToolType : std::int32_t {
    kUndefined = 0,
    kDiamond = 1,
    kTriangle = 2,
    kButton = 3,
    kGrooving = 4,
    kThread = 5,
    kTrace = 6,
};

enum Orientation : std::int32_t { kOutside = 0, kInside = 1, kFacing = 2 };

struct ToolRecord {
    std::int32_t type = kUndefined;
    std::string material;
    std::string name;
    double radius = 0.0;
    double l_depth = 100.0;
    double r_depth = 100.0;
    std::int32_t station = 1;
    std::int32_t reference = 1;  // 0 theoretical sharp corner, 1 radius centre
    std::int32_t orientation = kOutside;
    std::int32_t cut_right_to_left = 0;
    std::int32_t backside = 0;
    std::int32_t number = -1;
    std::int32_t foreign = 0;
    double offset_z = 0.0;
    double offset_x = 0.0;
    double size = 0.5;
    double angle1 = 0.0;
    double angle2 = 0.0;  // triangle: right angle; grooving and thread: the width
    double reset_l_depth = 100.0;
    double reset_r_depth = 100.0;

    bool defined() const { return type != kUndefined; }
};

struct Material {
    std::string name;
    std::int32_t category = 0;  // 0 HSS, 1 carbide
    double factor = 1.0;
};

// 0 becomes 0.25; anything not above 0.01 becomes 0.01.
double apply_size_rule(double size);

void undefine_tool(ToolRecord& tool);

// The string form: twenty fields, each ended by a backspace.
std::string tool_to_string(const ToolRecord& tool);
// Fields missing from a short form leave their members as they are.
void tool_from_string(ToolRecord& tool, const std::string& text);

// The description text; none for an unknown type.
std::optional<std::string> tool_description(const ToolRecord& tool, bool metric);

bool tools_equivalent(const ToolRecord& a, const ToolRecord& b);
bool tools_identical(const ToolRecord& a, const ToolRecord& b);

// "%g" with six significant digits, as the library file and the string form write reals.
std::string format_real(double value);

}  // namespace turnkit
