/*
 * Decides by type name what happens where a part meets another object. For a part coming to rest,
 * PartLandsOn says whether the support carries it and switches on the inputs that see it. For a
 * part placed by a cell file, PlaceLoadedPart makes it feeder stock, hangs it under a new parent
 * or leaves it to settle. Inputs are found through the controllers' channel tables, which name the
 * object each input watches.
 */
#include "sim3d/robots/part_supports.h"

#include <cmath>
#include <string>

#include "sim3d/machines/cell_state.h"
#include "sim3d/machines/digital_channels.h"
#include "sim3d/machines/task_kinds.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/robots/robot_parts.h"

namespace ko3d {
namespace {

// The EXTABLE's sensor places in its own frame (its heading turns them).
constexpr RwV3d kExtablePlaces[5] = {{0.121f, 0.084f, 0.039f},
                                     {0.059f, 0.084f, -0.054f},
                                     {-0.061f, 0.084f, -0.054f},
                                     {-0.124f, 0.084f, 0.034f},
                                     {-0.054f, 0.084f, 0.054f}};
constexpr float kPlaceRadius = 0.015f;
constexpr float kPlaceHeight = 0.005f;
constexpr float kFeederTemplateReach = 0.025f;
constexpr float kGravitySlotReach = 0.015f;
constexpr float kGravitySlotShift = -0.04f;

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool carries(const std::string& type) {
    return type == "BELTCVO" || type == "BELTCVG" || type == "RTABLE" || starts_with(type, "LSB") || type == "KOXY" ||
           type == "KO_X" || type == "BXFM" || IsPartKind(type);
}

bool near_origin(RwClump clump, RwClump part, float reach) {
    RwV3d a, b;
    RwGetClumpOrigin(clump, &a);
    RwGetClumpOrigin(part, &b);
    return std::fabs(a.x - b.x) <= reach && std::fabs(a.z - b.z) <= reach;
}

// Looks only at the direct children, which is where into_gravity_feeder attaches a part.
bool holds_a_part(RwClump slot) {
    for (int i = 0; i < RwGetClumpNumChildren(slot); ++i) {
        if (IsPartKind(TypeOf(RwGetClumpChild(slot, i)))) return true;
    }
    return false;
}

// The distance is tested before the occupied slot, so a part standing elsewhere is Free even if
// the slot is full. Only an empty slot leads to a change of the clump tree.
LoadedPlacement into_gravity_feeder(RwClump feeder, RwClump part) {
    const RwClump slot = RwFindTaggedClump(feeder, 10);
    if (!slot || !near_origin(slot, part, kGravitySlotReach)) return LoadedPlacement::Free;
    if (holds_a_part(slot)) return LoadedPlacement::Left;
    DetachKeepingWorld(part);
    AttachKeepingWorld(part, slot);
    // The shift comes after the attachment, as it acts on the part's joint to its new parent.
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, kGravitySlotShift, 0, 0, rwREPLACE);
    RwTransformClumpJoint(part, m, rwPOSTCONCAT);
    return LoadedPlacement::Hung;
}

}  // namespace

void SetFeederInput(SimWindowContext& context, RwClump feeder, int value) {
    if (!feeder) return;
    // A part of the feeder's model carries no record; the feeder's root does.
    const RwClump object = ObjectRecord(feeder) ? feeder : RwGetClumpRoot(feeder);
    const koObjectData* record = ObjectRecord(object);
    if (!record) return;
    // The cell file's binding writes the channel's index (from 0) into the
    // record; a record that was never bound keeps whatever its row said, so
    // the channel must also name this feeder: an unbound feeder drives none.
    const int channel = record->digitalInput;
    // The range is checked before the value is used as an array index.
    if (channel < 0 || channel >= kChannelsPerController) return;
    const DigitalChannel& input = cell_state(context).channels[1].inputs[static_cast<std::size_t>(channel)];
    if (input.object == object) SetInputChannel(context, 1, channel, value);
}

void SetExtableInputs(SimWindowContext& context, RwClump table, int place, int value) {
    if (place == 0) return;
    CellState& cell = cell_state(context);
    // One place may be bound on several controllers or channels, so the search does not stop at
    // the first match.
    for (int n = 1; n < kControllerSlots; ++n) {
        const ControllerChannels& channels = cell.channels[static_cast<std::size_t>(n)];
        for (int i = 0; i < kChannelsPerController; ++i) {
            const DigitalChannel& input = channels.inputs[static_cast<std::size_t>(i)];
            if (input.object == table && input.type == place) SetInputChannel(context, n, i, value);
        }
    }
}

int ExtableSensorIndex(RwClump table, const RwV3d& point) {
    if (!table) return 0;
    // The first place that fits wins, and its number is the index plus 1 so that 0 can mean none.
    // A point 0.01 off in both x and z is about 0.014 away and fits the radius of 0.015, but a
    // height difference of 0.005 or more still rules it out.
    for (int i = 0; i < 5; ++i) {
        const RwV3d place = WorldPoint(table, kExtablePlaces[i]);
        if (std::hypot(point.x - place.x, point.z - place.z) <= kPlaceRadius &&
            std::fabs(point.y - place.y) < kPlaceHeight)
            return i + 1;
    }
    return 0;
}

short PartLandsOn(SimWindowContext& context, const RwV3d& point, RwClump& support) {
    const std::string type = TypeOf(support);
    if (carries(type) || type == "FEEDER") return 1;
    if (type == "EXTABLE") {
        SetExtableInputs(context, support, ExtableSensorIndex(support, point), 1);
        return 1;
    }
    if (type == "GRVFDR") {
        SetFeederInput(context, support, 1);
        support = RwGetClumpRoot(support);
        return 1;
    }
    return 0;
}

LoadedPlacement PlaceLoadedPart(SimWindowContext&, RwClump part, RwClump support, RwClump hitPart) {
    const std::string type = TypeOf(support);
    if (type == "FEEDER") {
        koObjectData* feeder = ObjectRecord(support);
        // The part's intId becomes the feeder's stock mark, kept in its color field; a part
        // farther off than the reach sets it to 0.
        const bool stock = near_origin(support, part, kFeederTemplateReach);
        feeder->color = stock ? ObjectRecord(part)->intId : 0;
        return stock ? LoadedPlacement::FeederStock : LoadedPlacement::Free;
    }
    if (type == "GRVFDR") return into_gravity_feeder(support, part);
    if (starts_with(type, "LSB") && hitPart && RwGetClumpTag(hitPart) == 1) {
        DetachKeepingWorld(part);
        AttachKeepingWorld(part, hitPart);
        return LoadedPlacement::Hung;
    }
    return LoadedPlacement::Free;
}

}  // namespace ko3d
