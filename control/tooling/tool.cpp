/*
 * Moves one tool between its fields, its section of the library file and the texts shown to the
 * operator. Load fills the fields from a parsed file, and Save appends edits to a list that the
 * caller writes, so many tools can go into one replacement of the file. Lengths are held in inches
 * and converted only while a description is formatted.
 */
#include "control/tooling/tool.h"

#include <algorithm>
#include <cstdio>

#include "control/tooling/tool_texts.h"
#include "platform/profile/profile_file.h"
#include "platform/profile/text_convert.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;

}  // namespace

std::string tool_number_text(double value) { return platform::format_g(value); }

std::string tool_number_text(long value) { return std::to_string(value); }

void CTool::Set(int32_t type, const std::string& material, const std::string& description, double diameter,
                double diameterOffset, double height, int32_t station, int32_t teeth, double extra1, double extra2) {
    Type = type;
    Matl = material;
    Desc = description;
    Diam = diameter;
    DiamOffset = diameterOffset;
    Height = height;
    Station = station;
    Teeth = teeth;
    Extra1 = extra1;
    Extra2 = extra2;
}

void CTool::Load(const platform::ProfileFile& file, const std::string& section) {
    Type = file.GetInt(section, "Type", 0);
    Matl = file.GetString(section, "Matl", "");
    Desc = file.GetString(section, "Desc", "");
    // Missing, zero and negative diameters all become 0.00001, so later divisions have a non-zero
    // divisor.
    Diam = std::max(file.GetDouble(section, "Diam", 0.0), kMinToolDiameter);
    DiamOffset = file.GetDouble(section, "DiamOffset", 0.0);
    Height = file.GetDouble(section, "Height", 0.0);
    Station = file.GetInt(section, "Station", 0);
    Teeth = file.GetInt(section, "Teeth", 0);
    Extra1 = file.GetDouble(section, "Extra1", 0.0);
    Extra2 = file.GetDouble(section, "Extra2", 0.0);
}

void CTool::Save(std::vector<platform::ProfileEdit>& edits, const std::string& section) const {
    if (!IsDefined()) {
        // An edit with neither key nor value stands for the whole section, so clearing a tool
        // leaves none of its old keys behind.
        edits.push_back({section, std::nullopt, std::nullopt});
        return;
    }
    auto put = [&](const char* key, std::string value) { edits.push_back({section, key, std::move(value)}); };
    // The cast picks the `long` overload; a plain int32_t would be ambiguous between `long` and
    // `double`.
    put("Type", tool_number_text(long{Type}));
    put("Matl", Matl);
    put("Desc", Desc);
    put("Diam", tool_number_text(Diam));
    put("DiamOffset", tool_number_text(DiamOffset));
    put("Height", tool_number_text(Height));
    put("Station", tool_number_text(long{Station}));
    put("Teeth", tool_number_text(long{Teeth}));
    put("Extra1", tool_number_text(Extra1));
    put("Extra2", tool_number_text(Extra2));
}

void CTool::GetDescription(std::string& out, bool metric) const {
    // A type outside the enumeration leaves `out` untouched, so the caller's earlier text stays.
    // The check also keeps the text number below within the block of descriptions.
    if (Type < TOOL_UNDEFINED || Type > TOOL_TAPERED_END_MILL) return;
    const double f = metric ? kMillimetresPerInch : 1.0;
    // The description texts must be numbered consecutively in the order of ToolType, because the
    // type is added to the first one: a drill takes the text four after it.
    const std::string format = tool_text(IDS_TOOL_DESCRIPTION_UNDEFINED + static_cast<unsigned>(Type));
    char text[512];
    switch (Type) {
    case TOOL_UNDEFINED: out = format; return;
    case TOOL_BULL_MILL:
        // The arguments must match the placeholders of the loaded text in number, order and type.
        // A bull mill has one more length, its corner radius; a tapered mill shows its outer
        // diameter there. Texts longer than the buffer are cut off.
        std::snprintf(text, sizeof text, format.c_str(), Height * f, Diam * f, Extra1 * f, Station, Teeth);
        break;
    case TOOL_TAPERED_END_MILL:
        std::snprintf(text, sizeof text, format.c_str(), Height * f, Diam * f, Extra2 * f, Station, Teeth);
        break;
    default: std::snprintf(text, sizeof text, format.c_str(), Height * f, Diam * f, Station, Teeth); break;
    }
    out = text;
}

void CTool::GetShortDescription(std::string& out, bool metric) const {
    if (Type < TOOL_UNDEFINED || Type > TOOL_TAPERED_END_MILL) return;
    if (Type == TOOL_UNDEFINED) {
        out = tool_text(IDS_TOOL_SHORT_UNDEFINED);
        return;
    }
    const std::string format = tool_text(IDS_TOOL_SHORT_UNDEFINED + static_cast<unsigned>(Type));
    char text[256];
    // A diameter of 0.5 is formatted as 12.7 with "mm" when metric, else as 0.5 with an inch mark.
    std::snprintf(text, sizeof text, format.c_str(), Diam * (metric ? kMillimetresPerInch : 1.0), metric ? "mm" : "\"");
    out = text;
}
