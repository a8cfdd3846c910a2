#pragma once
// One tool of the mill tool library and one tool material.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/profile/profile.h"

namespace platform {
class ProfileFile;
}

enum ToolType : int32_t {
    TOOL_UNDEFINED = 0,
    TOOL_END_MILL = 1,
    TOOL_BALL_MILL = 2,
    TOOL_BULL_MILL = 3,
    TOOL_DRILL = 4,
    TOOL_TAPERED_END_MILL = 5,
};

// A diameter is never stored below this after loading: the pictures and the
// feed calculations divide by it.
constexpr double kMinToolDiameter = 0.00001;

class CTool {
public:
    int32_t Type = TOOL_UNDEFINED;
    std::string Matl;
    std::string Desc;
    double Diam = 0;
    double DiamOffset = 0;
    double Height = 0;  // relative to the reference tool; may be negative
    int32_t Station = 0;
    int32_t Teeth = 0;
    double Extra1 = 0;  // bull: corner radius; tapered: taper angle
    double Extra2 = 0;  // tapered: outer diameter

    bool IsDefined() const { return Type != TOOL_UNDEFINED; }
    void Clear() { *this = CTool(); }
    void Set(int32_t type, const std::string& material, const std::string& description, double diameter,
             double diameterOffset, double height, int32_t station, int32_t teeth, double extra1, double extra2);
    void Assign(const CTool& other) { *this = other; }

    // Reads one tool section; keys that are missing or unreadable keep their
    // defaults.
    void Load(const platform::ProfileFile& file, const std::string& section);
    // The edits that store this tool: its ten keys in order, or the removal
    // of the whole section for an undefined tool.
    void Save(std::vector<platform::ProfileEdit>& edits, const std::string& section) const;

    // The text the tool selection shows (several lines), and the one-line
    // text of the station and tool menus; lengths in millimetres when
    // `metric`.
    void GetDescription(std::string& out, bool metric) const;
    void GetShortDescription(std::string& out, bool metric) const;
};

struct ToolMaterial {
    std::string Name;
    int32_t Category = 0;  // 0 HSS, 1 carbide
    double Factor = 1.0;   // speed and feed multiplier
};

// "%g" and "%ld" as the tool file stores numbers.
std::string tool_number_text(double value);
std::string tool_number_text(long value);
