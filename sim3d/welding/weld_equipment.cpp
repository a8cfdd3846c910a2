/*
 * Builds and moves the parts of a welding cell that hang together: gun, stand, hose, wire, flames
 * and the holder on the robot's flange. SetupWeldingCell finds the machine and gun by name,
 * creates the rest and stores handles and vertex numbers in the window's WeldEquipment, which the
 * later calls read. TakeWeldGun and ReturnWeldGun compare the flange's tool point with the gun's
 * grip or the stand's hook, then move the gun between scene and flange. Whatever moves the gun
 * must call UpdateWeldHose afterwards, since the hose follows only on request. The XY table
 * functions stand apart and use only the robot table.
 */
#include "sim3d/welding/weld_equipment.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/profile/profile.h"
#include "sim3d/engine/command_words.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/machines/robot_table.h"
#include "sim3d/machines/task_kinds.h"
#include "sim3d/robots/gripper_motion.h"
#include "sim3d/robots/robot_parts.h"
#include "sim3d/welding/weld_jigs.h"
#include "sim3d/welding/weld_process.h"

namespace ko3d {
namespace {

constexpr const char* kNoResource = "Cannot locate the RESOURCE directory.";

// The holder, the tool point and the taken gun all hang on this link. It can be 0, so callers test
// it before use.
RwClump flange_of(const RobotEntry& entry) { return entry.links[4]; }

// Heading about the vertical axis in degrees, taken from the world matrix, so the turns of all
// parents are included for a part that hangs on a robot.
float world_heading(RwClump clump) {
    const RwMatrix m = RwCreateMatrix();
    RwGetClumpLTM(clump, m);
    const float heading = std::atan2(RwGetMatrixElement(m, 2, 0), RwGetMatrixElement(m, 0, 0)) / kDegToRad;
    RwDestroyMatrix(m);
    return NormalizeDegrees(heading);
}

// The origin has to lie at one end of the cylinder: the hose parts are placed by that end and
// stretched away from it. With alongZ the quarter turn about x lays the length along z, the axis
// that aim_boom scales.
RwClump cylinder(float radius, float length, bool alongZ, RwV3d colour, RwV3d surface) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetSurface(surface.x, surface.y, surface.z);
    RwSetColor(colour.x, colour.y, colour.z);
    if (alongZ) RwRotateCTM(1, 0, 0, 90);
    RwCylinder(length, radius, radius, 8);
    return RwClumpEnd();
}

// The boom segment from the joint towards the machine's connector, its
// length scaled to the distance.
void aim_boom(WeldEquipment& e) {
    RwV3d joint, end;
    RwGetClumpOrigin(e.hoseJoint, &joint);
    RwGetClumpOrigin(e.machineConnector, &end);
    const float length = PointDistance(joint, end);
    const float dx = end.x - joint.x, dy = end.y - joint.y, dz = end.z - joint.z;
    const float heading = std::atan2(dx, dz) / kDegToRad;
    // The sign of dy is turned because a positive turn about x tips the z axis downwards. From a
    // joint at (0, 2, 0) to an end at (0, 1, 1), dy is -1 and the pitch is +45 degrees.
    const float pitch = std::atan2(-dy, std::sqrt(dx * dx + dz * dz)) / kDegToRad;
    const RwMatrix m = RwScratchMatrix();
    // Scaling comes first, while the length still lies along z; after the turns it would distort
    // the boom. A rest length of 0 gives factor 1 instead of a division by zero.
    RwScaleMatrix(m, 1, 1, e.hoseRestLength > 0 ? length / e.hoseRestLength : 1, rwREPLACE);
    RwRotateMatrix(m, 1, 0, 0, pitch, rwPOSTCONCAT);
    RwRotateMatrix(m, 0, 1, 0, heading, rwPOSTCONCAT);
    RwTranslateMatrix(m, joint.x, joint.y, joint.z, rwPOSTCONCAT);
    RwTransformClump(e.hoseBoom, m, rwREPLACE);
}

// Replaces the whole transform, so any earlier turn or scale of the clump is lost.
void place_at(RwClump clump, RwV3d at) {
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, at.x, at.y, at.z, rwREPLACE);
    RwTransformClump(clump, m, rwREPLACE);
}

// The hose rises from the gun's connector to a joint at height 2, and the boom runs from there to
// the machine's connector. Both connectors must have been looked up before; without them, or if a
// part cannot be built, the result is false and the cell does not become ready.
bool build_hose(SimWindowContext& context, WeldEquipment& e) {
    e.hoseVertical = cylinder(0.0047f, 1.0455f, false, {1, 0, 0}, {0.6f, 0.3f, 0.2f});
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetColor(1, 0, 0);
    RwSphere(0.0078f, 4);
    e.hoseJoint = RwClumpEnd();
    if (!e.hoseVertical || !e.hoseJoint || !e.gunConnector || !e.machineConnector) return false;
    RwAddClumpToScene(context.scene, e.hoseVertical);
    RwAddClumpToScene(context.scene, e.hoseJoint);
    RwV3d c, end;
    RwGetClumpOrigin(e.gunConnector, &c);
    place_at(e.hoseVertical, c);
    place_at(e.hoseJoint, {c.x, 2, c.z});
    RwGetClumpOrigin(e.machineConnector, &end);
    // Measured before the boom exists because it is also the boom's built length. The first
    // aim_boom therefore scales by 1; later, a distance of 2 against a rest length of 1.6
    // stretches it by 1.25.
    e.hoseRestLength = PointDistance({c.x, 2, c.z}, end);
    e.hoseBoom = cylinder(0.0047f, e.hoseRestLength, true, {1, 0, 0}, {0.6f, 0.3f, 0.2f});
    if (!e.hoseBoom) return false;
    RwAddClumpToScene(context.scene, e.hoseBoom);
    aim_boom(e);
    // The boom is the cell's weld cable: moving the machine re-stretches it.
    context.weldCableEnds[0] = e.hoseJoint;
    context.weldCableEnds[1] = e.machineConnector;
    context.weldCable = e.hoseBoom;
    context.weldCableLength = e.hoseRestLength;
    return true;
}

void build_holder(SimWindowContext& context, const RobotEntry& robot, WeldEquipment& e) {
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    RwSetColor(0.3f, 0.3f, 0.3f);
    // The translations add up, so the three blocks stack without gaps along y: 0.0102 to 0.0242,
    // then to 0.0302, then to 0.0332.
    RwTranslateCTM(-0.0015f, 0.0172f, 0);
    RwBlock(0.017f, 0.014f, 0.03f);
    RwTranslateCTM(0.002f, 0.01f, 0);
    RwBlock(0.013f, 0.006f, 0.03f);
    RwTranslateCTM(-0.002f, 0.0045f, 0);
    RwBlock(0.017f, 0.003f, 0.03f);
    e.holder = RwClumpEnd();
    const RwClump flange = flange_of(robot);
    if (!e.holder || !flange) return;
    const bool cellModel = RobotModelFile(robot.clump) == "KO4CELL.RWX";
    const RwMatrix ltm = RwCreateMatrix();
    RwGetClumpLTM(flange, ltm);
    // The holder first takes the flange's world transform, so the shift for the cell model runs
    // along the flange's own axes. Attaching afterwards keeps the place reached so far.
    RwTransformClump(e.holder, ltm, rwREPLACE);
    RwDestroyMatrix(ltm);
    if (cellModel) {
        const RwMatrix m = RwScratchMatrix();
        RwTranslateMatrix(m, -0.0208f, 0.0005f, 0, rwREPLACE);
        RwTransformClump(e.holder, m, rwPRECONCAT);
    }
    AttachKeepingWorld(e.holder, flange);
    if (robot.gripperKind == 2) {
        const RwMatrix m = RwScratchMatrix();
        RwTranslateMatrix(m, -0.023f, 0, 0, rwREPLACE);
        // Now that the holder is the flange's child, its joint transform is relative to the
        // flange, and the shift is independent of the arm's pose.
        RwTransformClumpJoint(e.holder, m, rwPOSTCONCAT);
    }
    (void)context;
}

// The point must match the holder's shifts in build_holder: -0.006 - 0.023 = -0.029 for gripper
// kind 2, and -0.006 - 0.0208 = -0.0268 with 0.0274 + 0.0005 = 0.0279 for the cell model. Change
// both functions together.
void add_tool_point(RobotEntry& robot, WeldEquipment& e) {
    const RwClump flange = flange_of(robot);
    if (!flange) return;
    RwV3d at{-0.006f, 0.0274f, 0};
    if (robot.gripperKind == 2)
        at = {-0.029f, 0.0274f, 0};
    else if (RobotModelFile(robot.clump) == "KO4CELL.RWX")
        at = {-0.0268f, 0.0279f, 0};
    // Only the vertex number is stored; WorldVertex later turns it into a world point that follows
    // the arm.
    e.flangeToolPoint = RwAddVertexToClump(flange, at.x, at.y, at.z);
}

// The third argument applies when the scene file lacks the key, so a cell without a WELDING
// section starts with tap 2, gas 1, wire speed 45 and diameter 0.
void read_settings(SimWindowContext& context, WeldSettings& w) {
    const std::string& file = context.sceneFile;
    w.voltageTap = platform::get_private_profile_int("WELDING", "VoltageTap", 2, file);
    w.shieldingGas = platform::get_private_profile_int("WELDING", "ShieldingGas", 1, file);
    w.wireSpeed = platform::get_private_profile_int("WELDING", "WireSpeed", 45, file);
    w.wireDiameter = platform::get_private_profile_int("WELDING", "WireDiameter", 0, file);
}

RwClump read_model(const char* file) {
    const RwClump model = RwReadShape(file);
    if (!model) ShowSimMessage(5, kNoResource);
    return model;
}

}  // namespace

// The ready flag is cleared first and set only at the end, so every early return leaves a cell
// that refuses to weld. Needed beforehand are a robot in slot 1, both named objects and the
// state's camera.
short SetupWeldingCell(SimWindowContext& context) {
    WeldState& state = weld_state(context);
    state.cellReady = false;
    WeldEquipment& e = state.equipment;
    e = WeldEquipment{};
    RobotEntry* robot = EntryOfSlot(context, 1);
    e.machine = FindObjectByName(context, "WELDING1");
    e.gun = FindObjectByName(context, "GUN1");
    if (!robot || !e.machine || !e.gun || !state.camera) return 0;
    ClampPartsInWeldJigs(context);
    e.flames = read_model("flames.rwx");
    if (!e.flames) return 0;
    RwForAllPolygonsInClump(
        e.flames, [](RwPolygon p, void*) { return RwSetPolygonSurfaceValue(p, 0.5f); }, nullptr);
    RwSetClumpState(e.flames, rwOFF);
    RwAddClumpToScene(context.scene, e.flames);
    e.stand = read_model("stand.rwx");
    if (!e.stand) return 0;
    e.standHook = RwAddVertexToClump(e.stand, 0, 0.1595f, 0.0016f);
    RwV3d gunAt;
    RwGetClumpOrigin(e.gun, &gunAt);
    const RwMatrix m = RwScratchMatrix();
    // The stand gets the gun's position and heading, so the gun appears to rest on it.
    // ReturnWeldGun relies on this when it gives the gun the stand's transform.
    RwRotateMatrix(m, 0, 1, 0, world_heading(e.gun), rwREPLACE);
    RwTranslateMatrix(m, gunAt.x, gunAt.y, gunAt.z, rwPOSTCONCAT);
    RwTransformClump(e.stand, m, rwREPLACE);
    RwAddClumpToScene(context.scene, e.stand);
    e.machineTorch = RwFindTaggedClump(e.machine, 6);
    e.machineConnector = RwFindTaggedClump(e.machine, 10);
    e.gunTip = RwFindTaggedClump(e.gun, 4);
    e.gunBody = RwFindTaggedClump(e.gun, 7);
    e.gunConnector = RwFindTaggedClump(e.gun, 11);
    // Must follow the tag lookups above, which supply both connectors.
    if (!build_hose(context, e)) return 0;
    // The wire is optional: if it cannot be built, the setup goes on without it.
    e.wire = cylinder(0.0006f, 0.003f, true, {1, 1, 0}, {0.6f, 0.5f, 0.4f});
    if (e.wire) {
        RwSetClumpState(e.wire, rwOFF);
        RwAddClumpToScene(context.scene, e.wire);
    }
    add_tool_point(*robot, e);
    build_holder(context, *robot, e);
    read_settings(context, state.settings);
    auto& slots = cell_state(context).impactSlots;
    // The two vertices are opposite corners of a box of 42 by 30 by 12 mm in the gun's frame.
    slots[22] = RwAddVertexToClump(e.gun, 0.021f, 0.14f, 0.006f);
    slots[23] = RwAddVertexToClump(e.gun, -0.021f, 0.11f, -0.006f);
    // The result is not used: bad settings are reported to the host, but the cell still becomes
    // ready.
    CheckWeldSettings(context);
    weld_trail().beadCounter = kFirstBeadTag;
    RenderAllViews(context);
    state.cellReady = true;
    return 1;
}

void UpdateWeldHose(SimWindowContext& context) {
    WeldEquipment& e = weld_state(context).equipment;
    if (!e.gunConnector || !e.hoseVertical || !e.hoseJoint || !e.hoseBoom) return;
    RwV3d c;
    RwGetClumpOrigin(e.gunConnector, &c);
    const RwMatrix m = RwScratchMatrix();
    // Stretches the vertical piece from the connector up to height 2. A connector at 0.95 gives
    // factor 1, one at 1.475 gives 0.5.
    RwScaleMatrix(m, 1, (2 - c.y) / 1.05f, 1, rwREPLACE);
    RwTranslateMatrix(m, c.x, c.y, c.z, rwPOSTCONCAT);
    RwTransformClump(e.hoseVertical, m, rwREPLACE);
    place_at(e.hoseJoint, {c.x, 2, c.z});
    aim_boom(e);
}

bool WithinGunTolerance(float flangeHeading, float targetHeading, const RwV3d& toolPoint, const RwV3d& target,
                        bool strict) {
    float a = NormalizeDegrees(flangeHeading) - NormalizeDegrees(targetHeading);
    if (a == 360 || a == -360) a = 0;
    // Both limits are inclusive and both must hold. Headings of 92 and 88 differ by 4 degrees,
    // which passes the loose check but not the strict one.
    const float angle = strict ? 3.0f : 5.0f, distance = strict ? 0.003f : 0.01f;
    return -angle <= a && a <= angle && PointDistance(toolPoint, target) <= distance;
}

// Returns 0 with nothing changed when the gun, the flange or a reference vertex is missing or the
// tool point is out of tolerance. The gun record's capacity field holds the number of its grip
// vertex.
short TakeWeldGun(SimWindowContext& context, RobotEntry& entry) {
    WeldEquipment& e = weld_state(context).equipment;
    const RwClump flange = flange_of(entry);
    const koObjectData* gun = e.gun ? static_cast<const koObjectData*>(RwGetClumpData(e.gun)) : nullptr;
    RwV3d t, g;
    if (!flange || !gun || !WorldVertex(flange, e.flangeToolPoint, t) || !WorldVertex(e.gun, gun->capacity, g))
        return 0;
    const bool strict = context.initState == kInitSendAll;
    if (!WithinGunTolerance(world_heading(flange), world_heading(e.gun), t, g, strict)) return 0;
    const RwMatrix m = RwScratchMatrix();
    // Closes the gap the tolerance allowed, so the grip sits exactly on the tool point; the gun
    // keeps its own heading.
    RwTranslateMatrix(m, t.x - g.x, t.y - g.y, t.z - g.z, rwREPLACE);
    RwTransformClump(e.gun, m, rwPOSTCONCAT);
    DetachKeepingWorld(e.gun);
    // The gun leaves the scene's own list before it becomes a child of the flange; ReturnWeldGun
    // adds it back.
    RwRemoveClumpFromScene(e.gun);
    AttachKeepingWorld(e.gun, flange);
    entry.weldGun = 1;
    UpdateWeldHose(context);
    SetGripperOpening(context, entry, 19000);
    // Only in the strict state is the host told of the new opening: 19.0 in the message
    // corresponds to 19000 in the call above.
    if (strict) {
        char text[64];
        std::snprintf(text, sizeof text, "SETGRIPPER 1 %f 0 ", 19.0);
        SendToHost(&context, text);
    }
    return 1;
}

short ReturnWeldGun(SimWindowContext& context, RobotEntry& entry) {
    WeldEquipment& e = weld_state(context).equipment;
    const RwClump flange = flange_of(entry);
    RwV3d t, s;
    if (!flange || !e.stand || !WorldVertex(flange, e.flangeToolPoint, t) || !WorldVertex(e.stand, e.standHook, s))
        return 0;
    // Up to 8 cm above the hook counts as on it: the gun drops onto it.
    if (t.y >= s.y && t.y - s.y < 0.08f) t.y = s.y;
    // After the drop only the sideways distance counts: 5 cm above and 2 mm beside the hook passes
    // even the strict 3 mm limit. A point below the hook is not raised, so 2 cm under it fails
    // both limits.
    if (!WithinGunTolerance(world_heading(flange), world_heading(e.stand), t, s, context.initState == kInitSendAll))
        return 0;
    // Detached, the gun's world transform is its joint's: the stand's
    // replaces it there, not on top of it.
    DetachKeepingWorld(e.gun);
    const RwMatrix ltm = RwCreateMatrix();
    RwGetClumpLTM(e.stand, ltm);
    RwTransformClumpJoint(e.gun, ltm, rwREPLACE);
    RwDestroyMatrix(ltm);
    RwAddClumpToScene(context.scene, e.gun);
    // Runs after the gun has its new place, because the hose is drawn from the connector's current
    // position.
    UpdateWeldHose(context);
    entry.grippedObject = 0;
    entry.weldGun = 0;
    return 1;
}

short MoveXyTableAxis(SimWindowContext& context, RwClump table, std::int32_t delta, int axis) {
    RobotEntry* entry = FindRobotEntry(context, table);
    if (!entry) {
        SendLineMessage(&context, "Cannot find XY Table on task list.");
        return 0;
    }
    // Tested after the table lookup, so a zero move succeeds only for a table that is on the task
    // list.
    if (delta == 0) return 1;
    // Micrometres to metres: a delta of 250000 moves the link by 0.25.
    const float d = static_cast<float>(delta) / 1e6f;
    const RwClump link = entry->links[axis == 1 ? 0 : 1];
    if (!link) return 0;
    const RwMatrix m = RwScratchMatrix();
    if (axis == 1)
        RwTranslateMatrix(m, 0, 0, d, rwREPLACE);
    else
        RwTranslateMatrix(m, axis == 3 ? -d : d, 0, 0, rwREPLACE);
    // Applied ahead of the existing joint transform, so the shift runs along the link's own axes
    // and adds to earlier moves.
    RwTransformClumpJoint(link, m, rwPRECONCAT);
    return 1;
}

// These three fix the axis number and share one signature. Axes 2 and 3 drive the same link in
// opposite directions, so equal deltas cancel out.
short XyTableFirstAxis(SimWindowContext& c, RwClump t, std::int32_t d) { return MoveXyTableAxis(c, t, d, 1); }
short XyTableSecondAxis(SimWindowContext& c, RwClump t, std::int32_t d) { return MoveXyTableAxis(c, t, d, 2); }
short XyTableSlideAxis(SimWindowContext& c, RwClump t, std::int32_t d) { return MoveXyTableAxis(c, t, d, 3); }

}  // namespace ko3d
