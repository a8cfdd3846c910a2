/*
 * Plans how a robot fetches an object or puts it on a device, and carries out the grip and the
 * place. CimTransfer finds robot, object and place, then queues the move above, the move down, the
 * gripper action and the move back up on the robot's entry. DevicePlaceWorld, AbovePoint and
 * ChooseApproachAngle supply the points and the angle, while RunCimGrip and RunCimPlace rehang the
 * object and set the fingers. gripperOpen changes when an action is queued, not when it runs, so
 * the next command is judged by the state the queue will lead to.
 */
#include "sim3d/cim/cim_transfers.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/log/safe_format.h"
#include "platform/time/clock.h"
#include "sim3d/cim/cim_lookup.h"
#include "sim3d/cim/cim_places.h"
#include "sim3d/cim/cim_pneumatic.h"
#include "sim3d/cim/cim_state.h"
#include "sim3d/conveyors/conveyor_state.h"
#include "sim3d/engine/command_words.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/line/cim_planners.h"
#include "sim3d/line/cim_robots.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/objects/object_records.h"

namespace ko3d {
namespace {

using platform::format_message;

// A missing clump or record gives an empty string, so a comparison with a type name fails without
// a separate null check.
std::string type_of(RwClump clump) {
    const koObjectData* r = clump ? ObjectRecord(clump) : nullptr;
    return r ? RecordType(*r) : std::string();
}
std::string name_of(RwClump clump) {
    const koObjectData* r = clump ? ObjectRecord(clump) : nullptr;
    return r ? RecordName(*r) : std::string();
}

void tell(SimWindowContext& context, const char* format, const std::string& value) {
    SendLineMessage(&context, format_message(format, {value}));
}

const KinematicsEntry& row_of(const CimRobotEntry& e) {
    return KinematicsTable()[static_cast<std::size_t>(e.kinematicsRow)];
}

bool is_storage(int kind) { return kind == 1 || kind == 30; }

RwV3d world_at(RwClump clump) {
    RwV3d o{};
    RwGetClumpOrigin(clump, &o);
    return o;
}

// Reads approachAngle at the moment of the call, so the angle must be chosen before the first move
// is planned, and a later change affects only the moves planned after it.
void plan(SimWindowContext& context, CimRobotEntry& e, const RwV3d& point, std::uint32_t at) {
    PlanCimRobotMove(context, e.robot, world_at(e.robot), e.kinematicsRow, CimTarget{point, e.approachAngle, at});
}

// An object without a name matches nothing, not even a list item whose name is empty.
bool in_list(const std::vector<ApproachAngleItem>& items, const std::string& name) {
    for (const ApproachAngleItem& item : items) {
        if (!name.empty() && name == item.name) return true;
    }
    return false;
}

// The KO4, KO9 and KO14 hands set their fingers to fit the object; every
// other hand steps its fingers from where they rest (CimGripperOpening).
bool fingers_fit_the_object(const CimRobotEntry& e) {
    const char* name = row_of(e).Name;
    return std::strcmp(name, "KO4") == 0 || std::strcmp(name, "KO9") == 0 || std::strcmp(name, "KO14") == 0;
}

// The fingers closed on the object (grip) or open again.
void set_fingers(SimWindowContext& context, const CimRobotEntry& e, RwClump object, bool grip) {
    const KinematicsEntry& row = row_of(e);
    if (row.Kind != 9 && row.Kind != 10 && row.Kind != 14 && row.Kind != 20) return;
    // How far each finger closes: half of what the larger of the seat vertex's x and z leaves of
    // 0.065. A larger value of 0.025 gives 0.02, and 0.01 stays when the object has no seat tagged
    // 101.
    float s = 0.01f;
    if (const RwClump seat = object ? RwFindTaggedClump(object, 101) : 0) {
        RwV3d v{};
        if (RwGetClumpVertex(seat, 1, &v)) s = (0.065f - std::max(v.x, v.z)) / 2;
    }
    const RwMatrix m = RwScratchMatrix();
    if (std::strcmp(row.Name, "KO4") == 0) {
        // The clamp keeps asin within its domain for very large or small objects. Open gives
        // asin(3.3 / 4.7), about 45 degrees; gripping with s = 0.01 gives asin(2.3 / 4.7), about
        // 29.
        const float a =
            static_cast<float>(std::asin(std::clamp((3.3 - 100.0 * (grip ? s : 0)) / 4.7, -1.0, 1.0)) * 180 / M_PI);
        static constexpr int kSigns[8] = {-1, 1, -1, 1, 1, -1, 1, -1};
        for (int i = 0; i < 8; ++i) {
            if (const RwClump finger = RwFindTaggedClump(e.robot, 21 + i)) {
                RwRotateMatrix(m, 0, 1, 0, a * static_cast<float>(kSigns[i]), rwREPLACE);
                RwTransformClumpJoint(finger, m, rwREPLACE);
            }
        }
    } else {
        for (int f = 0; f < 2; ++f) {
            // A zero tag means the hand has no such finger. The two that exist move in opposite
            // directions along z.
            const RwClump finger = row.PartTag[7 + f] ? RwFindTaggedClump(e.robot, row.PartTag[7 + f]) : 0;
            if (!finger) continue;
            RwTranslateMatrix(m, 0, 0, grip ? (f == 0 ? s : -s) : 0, rwREPLACE);
            RwTransformClumpJoint(finger, m, rwREPLACE);
        }
    }
    RenderAllViews(context);
}

struct Transfer {
    SimWindowContext& context;
    CimRobotEntry& entry;
    RwClump robot;
    int kind;
    RwClump object;
    bool fetch;
    // Height above the target point at which the hand stops; the grip offsets of kinds 9, 10, 14
    // and 20 include it.
    float lift;
    PlaceInWorld place;
};

void queue_gripper_action(Transfer& t) {
    CimRobotEntry& e = t.entry;
    const float toolOffset = row_of(e).ToolHeightOffset;
    if (!t.fetch) {
        e.gripperOpen = 1;
        // The place's heading takes over as the approach angle, also for the moves CimTransfer
        // plans after this action.
        if (t.kind == 30 || t.kind == 41) e.approachAngle = t.place.heading;
        AddCimGripperAction(t.context, e, kCimPlace, e.approachAngle, t.place.position, t.object, t.place.hang, 0);
        return;
    }
    float g[3] = {};
    switch (t.kind) {
    case 1: g[0] = -0.055f, g[1] = 0.025f - toolOffset, g[2] = 0.025f; break;
    case 9:
    case 10: {
        // z is 1 for the flat approach angle 0 and otherwise 0. With a tool offset of 0.1 and a
        // lift of 0.02, g[0] is -0.09 when flat and -0.12 when not.
        const float z = e.approachAngle == 0 ? 1.0f : 0.0f;
        g[0] = 0.03f * z - (toolOffset + t.lift), g[1] = -0.03f * z;
        break;
    }
    case 14:
    case 20: g[1] = -(toolOffset + t.lift); break;
    case 30:
        g[0] = 0.055f, g[1] = 1.002f, g[2] = 0.23f;
        e.approachAngle = std::fabs(t.place.heading);
        break;
    case 41: g[1] = -toolOffset; break;
    default: return;  // other kinds carry nothing
    }
    // Set only after the switch, so a kind that carries nothing leaves the flag as it was.
    e.gripperOpen = 0;
    AddCimGripperAction(t.context, e, kCimGrip, e.approachAngle, g, t.object, e.links[4], 0);
}

// The first failed check sends its message and ends the command. Existence comes first because the
// later checks read the object's type.
bool object_checks(SimWindowContext& context, int kind, int o, int d, RwClump object) {
    const std::string id = std::to_string(o);
    if (!object) return tell(context, "Cannot move or close. Part or template %d not found.", id), false;
    const std::string type = type_of(object);
    if (type != "TEMPLATE" && type != "PART")
        return tell(context, "Cannot move or close. Object %d is not a part or template.", id), false;
    if (is_storage(kind) && type != "TEMPLATE")
        return tell(context, "Cannot move or close. Object %d is not a template.", id), false;
    if (o == d) return tell(context, "Cannot move or close. Duplciate part or template %d.", id), false;
    return true;
}

}  // namespace

// On a KO4 hand w is an absolute opening; on the other hands it is a step added to the present
// joint. Calls therefore have to pair up, as the 1 of RunCimGrip does with the -1 of RunCimPlace.
void CimGripperOpening(SimWindowContext& context, const CimRobotEntry& e, float w) {
    const KinematicsEntry& row = row_of(e);
    if (row.Kind != 9 && row.Kind != 10 && row.Kind != 14 && row.Kind != 20) return;
    const RwMatrix m = RwScratchMatrix();
    if (std::strcmp(row.Name, "KO4") == 0) {
        // The same formula as in set_fingers with w in place of 100 s, so w = 1 matches s = 0.01.
        // Negative steps count as 0, the open pose.
        const float a =
            static_cast<float>(std::asin(std::clamp((3.3 - std::max(w, 0.0f)) / 4.7, -1.0, 1.0)) * 180 / M_PI);
        static constexpr int kSigns[8] = {-1, 1, -1, 1, 1, -1, 1, -1};
        for (int i = 0; i < 8; ++i) {
            if (const RwClump finger = RwFindTaggedClump(e.robot, 21 + i)) {
                RwRotateMatrix(m, 0, 1, 0, a * static_cast<float>(kSigns[i]), rwREPLACE);
                RwTransformClumpJoint(finger, m, rwREPLACE);
            }
        }
    } else {
        // The fingers part by 0.01 w in all (the line's gripper steps add up to it).
        for (int f = 0; f < 2; ++f) {
            const RwClump finger = row.PartTag[7 + f] ? RwFindTaggedClump(e.robot, row.PartTag[7 + f]) : 0;
            if (!finger) continue;
            RwTranslateMatrix(m, 0, 0, (f == 0 ? 0.01f : -0.01f) * w, rwREPLACE);
            RwTransformClumpJoint(finger, m, rwPOSTCONCAT);
        }
    }
    RenderAllViews(context);
}

// Answers the clump to hang on, with the place both in that clump's frame and in the world, or 0
// with nothing to use.
RwClump DevicePlaceWorld(SimWindowContext& context, int device, int place, PlaceInWorld& out) {
    out = PlaceInWorld{};
    const RwClump clump = FindLineObject(context, device);
    if (!clump) return tell(context, "Cannot move or close. Device %d not found.", std::to_string(device)), 0;
    if (type_of(clump) == "CNV") {
        // On a conveyor the place is a palette's number: palette 3 is the part tagged 10003.
        // position stays zero, so an object put there sits at the palette's origin.
        const RwClump palette = RwFindTaggedClump(clump, kPaletteTagBase + place);
        if (!palette) return tell(context, "Cannot move or close. Palette %d not found.", std::to_string(place)), 0;
        out.hang = palette;
        out.world = world_at(palette);
        out.world.y += 0.01f;
        return palette;
    }
    DevicePlace at;
    if (!GetDevicePlace(context, device, place, at)) return 0;
    out.hang = at.hang;
    std::memcpy(out.position, at.position, sizeof out.position);
    out.heading = at.heading;
    const RwV3d o = world_at(at.hang);
    // Turns the place by the clump's heading about y; a tilt is not taken into account. At heading
    // 90 a place at x = 0.1, z = 0 lies 0.1 towards negative z in the world.
    const float h = ClumpHeading(at.hang) * static_cast<float>(M_PI / 180);
    const float px = at.position[0], pz = at.position[2];
    out.world = {o.x + (std::cos(h) * px + std::sin(h) * pz), o.y + at.position[1],
                 o.z + (std::cos(h) * pz - std::sin(h) * px)};
    return at.hang;
}

// Moves point to where the robot waits before and after the grip. A HYDRAST has its own rule, then
// the line's list by device name decides, and the general height serves the rest.
void AbovePoint(SimWindowContext& context, RwClump device, RwV3d& point) {
    const LineState& line = line_state(context);
    // A general height of 0 counts as not set and gives 0.08.
    const float general = line.generalApproachHeight != 0 ? line.generalApproachHeight : 0.08f;
    if (type_of(device) == "HYDRAST") {
        const float h = ClumpHeading(device) * static_cast<float>(M_PI / 180);
        // Backs off 0.1 against the device's heading and rises only 0.05: at heading 90 the point
        // moves by -0.1 in x and stays the same in z.
        point.x -= 0.1f * std::sin(h);
        point.y += 0.05f;
        point.z -= 0.1f * std::cos(h);
        return;
    }
    const std::string name = name_of(device);
    for (const ApproachPoint& item : line.abovePoints) {
        // The first item with the device's name wins, and its delta is applied along the world's
        // axes whatever the device's heading.
        if (!name.empty() && name == item.name) {
            point.x += item.delta[0];
            point.y += item.delta[1];
            point.z += item.delta[2];
            return;
        }
    }
    point.y += general;
}

// One end is enough to force the flat angle 0: either is a HYDRAST or is named in the line's list.
void ChooseApproachAngle(SimWindowContext& context, CimRobotEntry& entry, RwClump source, RwClump target) {
    const LineState& line = line_state(context);
    const bool flat = type_of(source) == "HYDRAST" || type_of(target) == "HYDRAST" ||
                      in_list(line.approachAngles, name_of(target)) || in_list(line.approachAngles, name_of(source));
    entry.approachAngle = flat ? 0.0f : line.generalApproachAngle;
}

// Answers 1 with the machine's approach vertex in world coordinates, or 0 with point untouched for
// types not listed. The search starts at the root because hang may be a part inside the machine.
int MachineRetreatPoint(RwClump hang, RwV3d& point) {
    static constexpr const char* kMachines[] = {"BXFM",   "BXFL",    "PCMILL", "PCTURN",     "LENGRV",  "CMM",
                                                "CALPST", "3000VDK", "QXT",    "TARKROUTER", "PELLION", "VISION"};
    const RwClump machine = GetRootClump(hang);
    const std::string type = type_of(machine);
    bool listed = false;
    for (const char* m : kMachines) listed = listed || type == m;
    if (!listed) return 0;
    RwV3d local{};
    if (!RwGetClumpVertex(machine, ObjectRecord(machine)->approachVertex, &local)) return 0;
    const RwMatrix ltm = RwCreateMatrix();
    RwGetClumpLTM(machine, ltm);
    RwTransformPoint(&local, ltm, &point);
    RwDestroyMatrix(ltm);
    return 1;
}

// row is written only after the type has passed as a robot, which takes a catalogue reach of at
// least 0.0005. A robot type without a kinematics row is refused too, so a non-zero result comes
// with a usable row.
RwClump FindCimRobot(SimWindowContext& context, int robot, int& row) {
    const RwClump clump = FindLineObject(context, robot);
    if (!clump) return tell(context, "Robot %d not found.", std::to_string(robot)), 0;
    const ObjectTypeEntry* type = ObjectTypeRow(FindObjectType(type_of(clump)));
    if (!type || type->reach < 0.0005f) return tell(context, "Object %d is not a robot.", std::to_string(robot)), 0;
    row = FindKinematicsIndex(type_of(clump));
    if (row < 0) return tell(context, "Internal Error: Robot %s is not on table.", type_of(clump)), 0;
    return clump;
}

// The result is 0 for a queued transfer and for a refusal alike.
int CimTransfer(SimWindowContext& context, int r, int o, int d, int i, bool fetch) {
    const RwClump device = FindLineObject(context, d);
    const RwClump object = FindLineObject(context, o);
    const std::string deviceType = type_of(device);
    if (deviceType == "GLUE" || deviceType == "CALP") return 0;
    // An object that already sits on this jig is left where it is, without a message.
    if ((deviceType == "JIG" || deviceType == "PNEUJIG") && object && GetRootClump(object) == device) return 0;
    int row = -1;
    const RwClump robot = FindCimRobot(context, r, row);
    if (!robot) return 0;
    CimRobotEntry* entry = FindCimRobotEntry(context, robot);
    if (!entry) return SendLineMessage(&context, "Fatal Error: Cannot find robot on task list."), 0;
    const int kind = row_of(*entry).Kind;
    if (kind == 2) return 0;  // slides and XY robots carry nothing
    // Branches off before object_checks because the pneumatic transfer makes its own checks on the
    // object.
    if (kind == 40) return CimPneumaticTransfer(context, *entry, r, o, d, i, fetch);
    if (!object_checks(context, kind, o, d, object)) return 0;
    Transfer t{context, *entry, robot, kind, object, fetch, type_of(object) == "TEMPLATE" ? 0.04f : 0.02f, {}};
    if (!DevicePlaceWorld(context, d, i, t.place)) return 0;
    RwV3d point = t.place.world;
    RwClump approach = 0;
    if (fetch) {
        if (!entry->gripperOpen && !is_storage(kind))
            return tell(context, "Cannot move. The gripper of %s is already closed.", name_of(robot)), 0;
        // A fetch goes to where the object is now, not to the place named in the command; that
        // place still has to exist and has a say in the angle.
        point = world_at(object);
        // Only a fetch chooses the angle here. A put starts with the one the entry already holds.
        ChooseApproachAngle(context, *entry, GetRootClump(object), GetRootClump(t.place.hang));
        approach = GetRootClump(object);
    } else {
        if (entry->gripperOpen && !is_storage(kind))
            return tell(context, "Cannot close. The gripper of %s is already open.", name_of(robot)), 0;
        approach = GetRootClump(t.place.hang);
    }
    RwV3d above = point;
    AbovePoint(context, approach, above);
    RwV3d lifted = point;
    lifted.y += t.lift;
    const std::uint32_t now = platform::tick_count();
    // With a move time of 3000 the robot is sent above at 0, down at 1000, above again at 2000 and
    // to a machine's retreat point at 3000.
    const std::uint32_t third = static_cast<std::uint32_t>(entry->timePerMove / 3);
    plan(context, *entry, above, now);
    plan(context, *entry, lifted, now + third);
    // Stands between the way down and the way up so that the object changes hands at the lower
    // point. It may change the approach angle for the moves that follow.
    queue_gripper_action(t);
    plan(context, *entry, above, now + 2 * third);
    RwV3d retreat{};
    if (!fetch && (kind == 9 || kind == 10) && MachineRetreatPoint(t.place.hang, retreat))
        plan(context, *entry, retreat, now + 3 * third);
    return 0;
}

// The object number is ignored. The robot goes to 0.03 above the place with the approach angle it
// already has, and the gripper stays as it is.
int CimSetRobotPos(SimWindowContext& context, int r, int, int d, int i) {
    int row = -1;
    const RwClump robot = FindCimRobot(context, r, row);
    if (!robot) return 0;
    CimRobotEntry* entry = FindCimRobotEntry(context, robot);
    if (!entry) return SendLineMessage(&context, "Cannot find robot on task list."), 0;
    PlaceInWorld place;
    if (!DevicePlaceWorld(context, d, i, place)) return 0;
    place.world.y += 0.03f;
    plan(context, *entry, place.world, platform::tick_count());
    return 0;
}

// Queues count turns of 10 on the first joint, 100 ticks apart, so 36 of them add up to 360. A
// count of 0 or less queues nothing.
int CimRotateRobot(SimWindowContext& context, int r, int count) {
    int row = -1;
    const RwClump robot = FindCimRobot(context, r, row);
    CimRobotEntry* entry = robot ? FindCimRobotEntry(context, robot) : nullptr;
    if (!entry) return 0;
    const float turn[5] = {10, 0, 0, 0, 0};
    const std::uint32_t now = platform::tick_count();
    for (int n = 0; n < count; ++n) AddCimMove(context, *entry, turn, 0, now + 100u * static_cast<std::uint32_t>(n));
    return 0;
}

int RunCimGrip(SimWindowContext& context, CimRobotEntry& entry, CimMoveNode& node) {
    if (!node.object || !node.newParent) return 0;
    const int kind = row_of(entry).Kind;
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, node.position[0], node.position[1], node.position[2], rwREPLACE);
    // The turns are concatenated in front of the translation, so the object rotates about its own
    // origin and its offset in the hand stays the same.
    if (kind == 9 || kind == 10) RwRotateMatrix(m, 0, 0, 1, -node.angle, rwPRECONCAT);
    if (kind == 30) RwRotateMatrix(m, 0, 1, 0, 90, rwPRECONCAT);
    if (kind == 41) RwRotateMatrix(m, 0, 1, 0, -90, rwPRECONCAT);
    // Applies to every kind on top of the turns above: kind 30 ends with 90 - 90 = 0 degrees about
    // y, kind 41 with -180.
    RwRotateMatrix(m, 0, 1, 0, -90, rwPRECONCAT);
    RwTransformClumpJoint(node.object, m, rwREPLACE);
    RwAddChildToClump(node.newParent, node.object);
    if (fingers_fit_the_object(entry))
        set_fingers(context, entry, node.object, true);
    else
        CimGripperOpening(context, entry, 1);
    return 1;
}

int RunCimPlace(SimWindowContext& context, CimRobotEntry& entry, CimMoveNode& node) {
    if (!node.object || !node.newParent) return 0;
    const int kind = row_of(entry).Kind;
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, node.position[0], node.position[1], node.position[2], rwREPLACE);
    // True when the object goes to a place on the robot itself. For kinds 30 and 41 only such a
    // place uses the node's angle.
    const bool onRobot = GetRootClump(node.newParent) == entry.robot;
    if (kind == 40 || ((kind == 30 || kind == 41) && onRobot)) RwRotateMatrix(m, 0, 1, 0, node.angle, rwPRECONCAT);
    const std::string parentType = type_of(node.newParent);
    if (parentType == "PALETTE" && conveyor_state(context).lastSlot == 0 && GetConveyerSense() == 1)
        RwRotateMatrix(m, 0, 1, 0, 180, rwPRECONCAT);
    if (parentType == "M4AS" || parentType == "M6AS") RwRotateMatrix(m, 0, 1, 0, 180, rwPRECONCAT);
    if (type_of(node.object) == "PART" && parentType == "PART") {
        // For a part put on a part, the first tag from 211 to 220 found on the object picks the
        // seat 100 lower on the other: 213 goes to 113. The matrix is replaced, which drops the
        // queued offset and the turns made so far; without that seat they stand.
        for (int tag = 211; tag <= 220; ++tag) {
            if (!RwFindTaggedClump(node.object, tag)) continue;
            if (const RwClump seat = RwFindTaggedClump(node.newParent, tag - 100)) {
                const RwV3d local = WorldPointInFrameOf(node.newParent, world_at(seat));
                RwTranslateMatrix(m, local.x, local.y, local.z, rwREPLACE);
            }
            break;
        }
    }
    RwTransformClumpJoint(node.object, m, rwREPLACE);
    // An object that can't be hung is destroyed, so node.object must not be used after this line.
    if (!RwAddChildToClump(node.newParent, node.object)) DestroySceneObject(node.object);
    if (fingers_fit_the_object(entry))
        set_fingers(context, entry, 0, false);
    else
        CimGripperOpening(context, entry, -1);
    // Unlike RunCimGrip, a completed place answers 1 only for the storage kinds.
    return is_storage(kind) ? 1 : 0;
}

}  // namespace ko3d
