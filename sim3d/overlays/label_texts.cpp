/*
 * Turns one object's record and clump into the label text and colour of a given mode. ObjectLabel
 * first filters by type, showText and nesting, then takes the text from the record alone or, for
 * modes 4, 8 and 10, from positions in the scene. Those positions are scaled by 1000, with world x
 * negated and world z given second. Mode 8 measures from the window's selected robot, while mode
 * 10 finds the object itself in the cell's robot slots.
 */
#include "sim3d/overlays/label_texts.h"

#include <cstdio>
#include <cstring>

#include "sim3d/engine/engine_state.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/machines/cell_state.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/overlays/overlay_plan.h"
#include "sim3d/robots/robot_impacts.h"
#include "sim3d/scene/object_transforms.h"

namespace ko3d {
namespace {

// Also right for a type that fills its whole field without a closing zero, since strnlen stops at
// the field's size.
std::string type_of(const koObjectData& r) { return std::string(r.type, strnlen(r.type, sizeof r.type)); }

// Texts over 159 characters are cut. The values pass through C varargs, so each must match its
// format specifier and a std::string cannot be given.
std::string printed(const char* format, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

bool external_in_range(const koObjectData& r) { return r.extId >= 1 && r.extId <= 999; }

// The reference part of a robot type whose position mode 8 is taken from.
int reference_tag(const std::string& type) {
    // An unlisted type gives 0, which RobotRelativeText takes as no reference part.
    if (type == "KO2") return 1;
    if (type == "KO3" || type == "KO4" || type == "KO4W" || type == "KO5" || type == "KO5P") return 8;
    if (type == "KO9") return 2;
    if (type == "JV3") return 6;
    return 0;
}

RwV3d origin_of(RwClump clump, const koObjectData& record) {
    if (type_of(record) == "STATION") return FirstVertexWorld(clump);
    RwV3d origin;
    RwGetClumpOrigin(clump, &origin);
    return origin;
}

// Mode 10: the tool position of a KO4 or KO9 of the cell's robot table.
std::optional<LabelText> tool_position(SimWindowContext& context, RwClump clump, const std::string& type) {
    if (engine().mode != kModeCellSimulation || (type != "KO4" && type != "KO9")) return std::nullopt;
    CellState& cell = cell_state(context);
    for (int slot = 1; slot < kControllerSlots; ++slot) {
        if (cell.slotClumps[static_cast<std::size_t>(slot)] != clump) continue;
        RwV3d origin, tool;
        RwGetClumpOrigin(clump, &origin);
        // Only slot 1 can have a tool point apart from its origin; in other slots, or when the
        // tool point cannot be had, the three offsets are zero.
        if (slot != 1 || !GetRobotToolPoint(context, tool)) tool = origin;
        const auto& j = cell.jointStore[static_cast<std::size_t>(slot)];
        // Joint values are held in thousandths: 10000, 20000 and -5000 in j[1] to j[3] give a
        // pitch of -25.00.
        const double pitch = -(j[1] + j[2] + j[3]) / 1000.0, roll = j[4] / 1000.0;
        return LabelText{printed("%s %.2f %.2f %.2f %.2f %.2f ", "XYZ P R:", -(tool.x - origin.x) * 1000.0,
                                 (tool.z - origin.z) * 1000.0, (tool.y - origin.y) * 1000.0, pitch, roll),
                         kOverlayGreen};
    }
    return std::nullopt;
}

}  // namespace

std::string RobotRelativeText(SimWindowContext& context, RwClump object) {
    const RwClump robot = context.mainRobot;
    const auto* record = robot ? static_cast<const koObjectData*>(RwGetClumpData(robot)) : nullptr;
    const int tag = record ? reference_tag(type_of(*record)) : 0;
    const RwClump part = tag ? RwFindTaggedClump(robot, tag) : 0;
    if (!part) return "--";
    RwV3d p, o;
    RwGetClumpOrigin(part, &p);
    RwGetClumpOrigin(object, &o);
    float x = o.x - p.x, z = o.z - p.z;
    // Turning the world offset back by the part's own angle expresses it in the part's axes. With
    // an unturned part at the world origin, an object at x 1.5, z 0.2 reads "-1500.0, 200.0".
    RotateInXZ(x, z, -GetClumpAngleY(part) * kDegToRad);
    return printed("%.1f, %.1f", -x * 1000.0, z * 1000.0);
}

std::optional<LabelText> ObjectLabel(SimWindowContext& context, RwClump clump, const koObjectData& r, int mode,
                                     bool nested) {
    const std::string type = type_of(r);
    const bool station = type == "STATION", palette = type == "PALETTE", part = IsLoosePartType(type);
    // Stations and palettes ignore showText, and together with loose parts they keep their label
    // when they hang below another clump.
    if (!station && !palette && !r.showText) return std::nullopt;
    if (!station && !palette && !part && nested) return std::nullopt;
    switch (mode) {
    case 1:
        if (r.intId == 0) return std::nullopt;
        return LabelText{printed("%03d", r.intId), kOverlayBlue};
    case 2:
        // Loose parts are left out here because mode 7 shows their external number, in red.
        if (!external_in_range(r) || part) return std::nullopt;
        return LabelText{printed("%03d", r.extId), kOverlayBlue};
    case 3: return LabelText{std::string(r.name, strnlen(r.name, sizeof r.name)), kOverlayBlue};
    case 4: {
        const RwV3d o = origin_of(clump, r);
        return LabelText{printed("%.1f, %.1f", -o.x * 1000.0, o.z * 1000.0), kOverlayBlack};
    }
    case 5: {
        if (!palette) return std::nullopt;
        std::int32_t number = 0;
        std::memcpy(&number, &r.scale[0], sizeof number);  // the palette keeps its number in this word
        return LabelText{printed("%02d", number), kOverlayBlack};
    }
    case 6:
        if (type != "TEMPLATE" || !external_in_range(r)) return std::nullopt;
        return LabelText{printed("%03d", r.extId), kOverlayRed};
    case 7:
        if (!part || type == "TEMPLATE" || !external_in_range(r)) return std::nullopt;
        return LabelText{printed("%03d", r.extId), kOverlayRed};
    case 8: return LabelText{RobotRelativeText(context, clump), kOverlayDarkBlue};
    case 9:
        if (type != "FEEDER" && type != "GRVFDR") return std::nullopt;
        return LabelText{printed("%d", r.capacity), kOverlayRed};
    case 10: return tool_position(context, clump, type);
    // An unknown mode still labels the object, with dashes.
    default: return LabelText{"--", kOverlayBlue};
    }
}

}  // namespace ko3d
