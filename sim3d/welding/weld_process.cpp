/*
 * Simulates arc welding as steps over one shared WeldState per context, plus a global trail that
 * holds the bead counter and the last bead's point and radius. Switching on checks the settings,
 * resets the run and lays a first spot; afterwards robot moves call WeldStep while the timer
 * counts idle ticks, and either can end the run. A step probes the work beneath the gun, which
 * also chooses or extends the welded group, then looks up the bead's dimensions and hangs a new
 * bead on the group's root. Groups survive between runs as links in the parts' own records.
 */
#include "sim3d/welding/weld_process.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/profile/profile.h"
#include "platform/time/clock.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/language.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/machines/task_kinds.h"
#include "sim3d/machines/task_timeline.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/robots/robot_parts.h"

namespace ko3d {
namespace {

void line(SimWindowContext& context, const char* key) { SendLineMessage(&context, ApplicationString(key)); }

koObjectData* record_of(RwClump clump) { return clump ? static_cast<koObjectData*>(RwGetClumpData(clump)) : nullptr; }

// The length is bounded because the type field may fill its array without a terminating zero. A
// clump without a record gives an empty string, which matches none of the type names compared
// here.
std::string type_of(RwClump clump) {
    const koObjectData* r = record_of(clump);
    return r ? std::string(r->type, strnlen(r->type, sizeof r->type)) : "";
}

// A pick can return a sub-clump that has no record, so this climbs to the nearest ancestor that
// has one, or gives 0 when there is none.
RwClump object_of(RwClump clump) {
    while (clump && !RwGetClumpData(clump)) clump = RwGetClumpParent(clump);
    return clump;
}

struct IdSearch {
    std::int32_t id;
    RwClump found = 0;
};

// Welded parts hang below each other, so an id is looked for in every
// hierarchy of the scene.
RwClump find_by_id(SimWindowContext& context, std::int32_t id) {
    IdSearch search{id};
    RwForAllClumpsInScene(
        context.scene,
        [](RwClump top, void* data) {
            RwForAllClumpsInHierarchy(
                top,
                [](RwClump c, void* d) {
                    auto* s = static_cast<IdSearch*>(d);
                    const koObjectData* r = record_of(c);
                    if (r && r->intId == s->id) {
                        s->found = c;
                        // Returning 0 ends only the walk through this hierarchy; the outer
                        // callback has to test the result again to end the walk over the scene.
                        return 0;
                    }
                    return 1;
                },
                data);
            return static_cast<IdSearch*>(data)->found ? 0 : 1;
        },
        &search);
    return search.found;
}

// The slideLength field doubles as the weld link: 0 is an unwelded part, -1 the root of a group,
// and any other value the intId of the part it is joined to. Being a float, it holds whole ids
// exactly only up to 16777216.
float weld_link(RwClump part) {
    const koObjectData* r = record_of(part);
    return r ? r->slideLength : 0;
}
void set_weld_link(RwClump part, float link) {
    if (koObjectData* r = record_of(part)) r->slideLength = link;
}

void reparent_keeping_world(RwClump child, RwClump parent) {
    DetachKeepingWorld(child);
    AttachKeepingWorld(child, parent);
}

bool is_bead(RwClump clump) {
    return clump && IsWeldBeadTag(RwGetClumpTag(clump));
}

void set_beads_state(WeldState& state, int s) {
    for (const WeldNode& node : state.beads) RwSetClumpState(node.bead, s);
}

// Distances are later measured from `from`, not from the camera, which is drawn back 0.05 so that
// work close to the starting point still lies in front of it. Pixel 50, 50 has to be where the
// camera's axis meets its view, or the hit is off the probe line.
bool pick(SimWindowContext& context, const RwV3d& from, const RwV3d& to, RwPickRecord& hit) {
    WeldState& state = weld_state(context);
    if (!state.camera) return false;
    RwSetCameraPosition(state.camera, from.x, from.y, from.z);
    RwPointCamera(state.camera, to.x, to.y, to.z);
    RwVCMoveCamera(state.camera, 0, 0, -0.05f);
    if (RwBeginCameraUpdate(state.camera, nullptr)) {
        RwRenderScene(context.scene);
        RwEndCameraUpdate(state.camera);
    }
    return RwPickScene(context.scene, 50, 50, state.camera, &hit) && hit.kind != 0;
}

// A loose part joins the group of the part being welded; when the welded
// part already hangs below it, the loose part becomes the group's root.
void join_group(SimWindowContext& context, WeldState& state, RwClump part) {
    // The caller guarantees a current welded part with a record. That part is a group root, so
    // linking to it keeps each chain ending in a single -1.
    const RwClump welded = state.weldedPart;
    const std::int32_t weldedId = record_of(welded)->intId;
    // A part that already has a link brings its whole group along through that group's root. With
    // 15 linked to 12 and 12 a root, touching 15 while welding root 7 sets 12's link to 7, and the
    // chain becomes 15, 12, 7.
    if (weld_link(part) != 0) {
        const RwClump root = FindWeldedRoot(context, part);
        // Either the search failed, and has already reported and cleared weldedPart, or the part
        // belongs to this group and nothing needs joining.
        if (!root || root == welded) return;
        set_weld_link(root, static_cast<float>(weldedId));
        reparent_keeping_world(root, welded);
        return;
    }
    // Attaching an ancestor below its own descendant would close a loop in the hierarchy. The
    // ancestor is made the root instead, and since the parts already hang together, only the links
    // change.
    for (RwClump up = RwGetClumpParent(welded); up; up = RwGetClumpParent(up)) {
        if (up != part) continue;
        set_weld_link(part, -1);
        set_weld_link(welded, static_cast<float>(record_of(part)->intId));
        state.weldedPart = part;
        return;
    }
    set_weld_link(part, static_cast<float>(weldedId));
    reparent_keeping_world(part, welded);
}

// From `from` towards `to`: the work's surface point, or false with the
// line that says why.
bool probe(SimWindowContext& context, const RwV3d& from, const RwV3d& to, RwV3d& target) {
    WeldState& state = weld_state(context);
    RwPickRecord hit;
    bool found = pick(context, from, to, hit);
    // The counter holds the next free tag, so this matches the ten latest beads: at 120, tags 110
    // to 119. An older bead is kept as a hit and welded over.
    if (found && is_bead(hit.clump) && RwGetClumpTag(hit.clump) + 10 >= weld_trail().beadCounter) {
        // The newest beads lie under the torch: look through them.
        set_beads_state(state, rwOFF);
        found = pick(context, from, to, hit);
        set_beads_state(state, rwON);
    }
    // The 0 for a miss is only a filler; the test below looks at `found` first.
    const float distance = found ? PointDistance(from, hit.point) : 0;
    if (!found || distance < state.settings.distanceMin || distance > state.settings.distanceMax) {
        line(context, "ErrorWeldingDistance");
        return false;
    }
    if (is_bead(hit.clump)) {
        target = hit.point;
        // A run that starts on an old bead takes up the group of the part carrying it. The point
        // is accepted even when no root is found, and the bead then laid stays without a parent.
        if (!state.weldedPart) state.weldedPart = FindWeldedRoot(context, object_of(RwGetClumpParent(hit.clump)));
        return true;
    }
    const RwClump part = object_of(hit.clump);
    if (!IsWeldablePart(part)) {
        line(context, "ErrorWeldingPart");
        return false;
    }
    target = hit.point;
    if (!state.weldedPart) {
        // With no current group the trail restarts here; otherwise the next bead would stretch
        // back to wherever the previous run or unfused bead ended.
        weld_trail().lastPoint = hit.point;
        if (weld_link(part) == 0) {
            set_weld_link(part, -1);
            state.weldedPart = part;
        } else {
            state.weldedPart = FindWeldedRoot(context, part);
        }
        return true;
    }
    // A part that is in the group without being its root also gets here; join_group finds the same
    // root and leaves it alone.
    if (part != state.weldedPart) join_group(context, state, part);
    return true;
}

// Places a clump at `at` with its z axis towards `towards`.
void aim_clump(RwClump clump, const RwV3d& at, const RwV3d& towards) {
    RwV3d z{towards.x - at.x, towards.y - at.y, towards.z - at.z};
    float n = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
    // Coinciding points give no direction, so the z axis stands in and the division below stays
    // defined.
    if (n < 1e-9f) z = {0, 0, 1}, n = 1;
    z = {z.x / n, z.y / n, z.z / n};
    // The helper axis must not be parallel to z, or the cross product vanishes. For z = (0, 1, 0)
    // the helper is (1, 0, 0), which gives x = (0, 0, 1) and y = (1, 0, 0), still a right-handed
    // frame.
    const RwV3d up = std::fabs(z.y) > 0.9f ? RwV3d{1, 0, 0} : RwV3d{0, 1, 0};
    RwV3d x{up.y * z.z - up.z * z.y, up.z * z.x - up.x * z.z, up.x * z.y - up.y * z.x};
    const float m = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z);
    x = {x.x / m, x.y / m, x.z / m};
    const RwV3d y{z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
    const RwMatrix matrix = RwScratchMatrix();
    RwIdentityMatrix(matrix);
    // RenderWare multiplies row vectors, so the axes fill the first three rows and the position
    // the fourth.
    const RwV3d rows[4] = {x, y, z, at};
    for (int r = 0; r < 4; ++r) {
        RwSetMatrixElement(matrix, r, 0, rows[r].x);
        RwSetMatrixElement(matrix, r, 1, rows[r].y);
        RwSetMatrixElement(matrix, r, 2, rows[r].z);
    }
    RwTransformClump(clump, matrix, rwREPLACE);
}

struct TextureAll {
    RwTexture texture;
};

bool create_bead(SimWindowContext& context, const RwV3d& h, const RwV3d& previous, float d,
                 const WeldCharacteristic& row, int s, bool spot) {
    WeldState& state = weld_state(context);
    WeldTrail& trail = weld_trail();
    const WeldSettings& w = state.settings;
    const int shape = spot ? 4 : row.shape;
    const int texture = w.shieldingGas == 0 ? 0 : spot ? 1 : shape;
    // Half the width, scaled down by 1000: a width of 6 gives a radius of 0.003.
    const float r = row.width / 2000.0f;
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwSetSurface(0.6f, 0.4f, 0.3f);
    RwSetColor(1, 1, 1);
    if (shape == 1 || shape == 3) {
        RwSphere(r, 5);
        // RwCylinder stands along y; the turn lays it along z, the axis that aim_clump points at
        // the previous bead. Shape 1 tapers to the last radius so that neighbouring beads meet
        // without a step.
        RwRotateCTM(1, 0, 0, 90);
        RwCylinder(d, r, shape == 1 ? trail.lastRadius : r, 8);
        if (shape == 3) {
            RwIdentityCTM();
            RwTranslateCTM(0, 0, d);
            RwSphere(r, 5);
        }
    } else {
        RwSphere(r, 5);
    }
    const RwClump bead = RwClumpEnd();
    if (!bead) return false;
    // The tag must come from this counter, because is_bead, the newest-bead test in probe and the
    // node's index all depend on it.
    RwSetClumpTag(bead, trail.beadCounter++);
    aim_clump(bead, h, previous);
    RwAddClumpToScene(context.scene, bead);
    const std::string hot = "WELD" + std::to_string(texture) + "1.bmp";
    TextureAll all{RwReadTexture(hot.c_str())};
    RwForAllPolygonsInClump(
        bead,
        [](RwPolygon polygon, void* data) {
            RwSetPolygonColor(polygon, 1, 1, 1);
            if (const RwTexture t = static_cast<TextureAll*>(data)->texture) RwSetPolygonTexture(polygon, t);
            return 1;
        },
        &all);
    RwReadTexture(("weld" + std::to_string(texture) + "2.bmp").c_str());  // the cooled look, read while hot
    WeldNode node;
    node.bead = bead;
    node.index = RwGetClumpTag(bead) - kFirstBeadTag;
    node.shape = spot ? 1 : shape;
    node.shieldingGas = w.shieldingGas;
    node.wireSpeed = w.wireSpeed;
    node.wireDiameter = w.wireDiameter;
    node.voltageTap = w.voltageTap;
    node.travelSpeed = s;
    state.beads.push_back(node);
    const float none[3] = {0, 0, 0};
    // The texture change is due 3000 clock ticks from now, and the task carries the texture's
    // number rather than its handle.
    AddMovementToList(context, none, 0, bead, 0, texture, kTaskWeldTexture, platform::tick_count() + 3000);
    if (state.weldedPart) {
        // The bead leaves the scene's top level before it is hung on the part, and from then on
        // moves with it.
        RwRemoveClumpFromScene(bead);
        AttachKeepingWorld(bead, state.weldedPart);
        // Without fusion the group is dropped after this bead, so the next part touched starts
        // from its own group instead of being joined to this one.
        if (row.fusion == 0) state.weldedPart = 0;
    }
    trail.lastPoint = h;
    trail.lastRadius = r;
    return true;
}

void show_torch(WeldState& state, bool on) {
    RwSetClumpState(state.equipment.flames, on ? rwON : rwOFF);
    RwSetClumpState(state.equipment.wire, on ? rwON : rwOFF);
}

RobotEntry* welding_robot(SimWindowContext& context) { return EntryOfSlot(context, 1); }

}  // namespace

// WELDBOX and WPLATE1 qualify whatever their material; other loose parts need material 1.
bool IsWeldablePart(RwClump part) {
    const koObjectData* r = record_of(part);
    if (!r) return false;
    const std::string type = type_of(part);
    return type == "WELDBOX" || type == "WPLATE1" || (IsLoosePartType(type) && r->material == 1);
}

// Follows the links by id until it meets -1, with the guard ending a chain that loops. Failure has
// a side effect callers must expect: weldedPart is cleared and a line is sent.
RwClump FindWeldedRoot(SimWindowContext& context, RwClump clump) {
    for (int guard = 0; clump && guard < 1000; ++guard) {
        if (!IsLoosePartType(type_of(clump))) break;
        const float link = weld_link(clump);
        if (link == -1) return clump;
        clump = find_by_id(context, static_cast<std::int32_t>(link));
    }
    weld_state(context).weldedPart = 0;
    line(context, "ErrorWeldingPart");
    return 0;
}

void ShowWeldMachineDials(SimWindowContext& context) {
    const WeldState& state = weld_state(context);
    const RwClump machine = state.equipment.machine;
    if (!machine) return;
    const RwMatrix m = RwScratchMatrix();
    if (const RwClump tap = RwFindTaggedClump(machine, 9)) {
        // The angles are absolute because the joint matrix is replaced, so repeated calls do not
        // add up. Tap 3 stands at 180 degrees, and a wire speed of 40 turns its dial to 120.
        RwRotateMatrix(m, 1, 0, 0, static_cast<float>(state.settings.voltageTap) * 60, rwREPLACE);
        RwTransformClumpJoint(tap, m, rwREPLACE);
    }
    if (const RwClump wire = RwFindTaggedClump(machine, 3)) {
        RwRotateMatrix(m, 1, 0, 0, static_cast<float>(state.settings.wireSpeed) * 3, rwREPLACE);
        RwTransformClumpJoint(wire, m, rwREPLACE);
    }
    RenderAllViews(context);
}

bool CheckWeldSettings(SimWindowContext& context) {
    ShowWeldMachineDials(context);
    WeldSettings& w = weld_state(context).settings;
    if (w.voltageTap == 0) {
        w.valid = 0;
        line(context, "ErrorVoltageZero");
        return false;
    }
    // Taps beyond the machine's four have no wire-speed range.
    const bool knownTap = w.voltageTap >= 1 && w.voltageTap <= 4;
    // For an unknown tap, index 0 only keeps the access in bounds; knownTap still makes the
    // settings invalid. Both ends of a range are allowed.
    const auto& range = w.wireSpeedRanges[static_cast<std::size_t>(knownTap ? w.voltageTap - 1 : 0)];
    w.valid = knownTap && range[0] <= w.wireSpeed && w.wireSpeed <= range[1] ? 1 : 0;
    if (!w.valid) line(context, "ErrorIllegalWireSpeed");
    return w.valid != 0;
}

void StopWelding(SimWindowContext& context, int reason) {
    WeldState& state = weld_state(context);
    state.running = false;
    state.settings.processState = 1;
    // The next run must find its own group; a part left here would be joined to whatever that run
    // touches first.
    state.weldedPart = 0;
    show_torch(state, false);
    if (reason == 0)
        line(context, "EndWeldingProcess");
    else if (reason == 1 || reason == 2)
        line(context, "ErrorWeldingDistance");
    else
        SendLineMessage(&context, "Error!");
}

void SwitchWeldingProcess(SimWindowContext& context, RwClump, int value) {
    WeldState& state = weld_state(context);
    if (!state.cellReady) {
        line(context, "ErrorInvalidWeldingCell");
        return;
    }
    if (value == 0) {
        StopWelding(context, 0);
        return;
    }
    RobotEntry* robot = welding_robot(context);
    if (!robot) return;
    // Checked before the gun is tested, so the dials turn and a settings error is reported even
    // when no gun is held.
    const bool valid = CheckWeldSettings(context);
    if (!robot->weldGun || !valid) {
        line(context, "ErrorStartWeldingProcess");
        return;
    }
    line(context, "StartWeldingProcess");
    engine().timedStepOn = true;
    // Speed 0 makes the first step lay a spot, and a speed set before the start is dropped.
    state.travelSpeed = 0;
    state.running = true;
    state.settings.processState = 2;
    state.idleCounter = 0;
    state.weldedPart = 0;
    if (!WeldStep(context)) StopWelding(context, 1);
}

short WeldStep(SimWindowContext& context) {
    WeldState& state = weld_state(context);
    const float speed = state.travelSpeed;
    // Either standing still at 0 or travelling at 1 to 27; a speed of 0.5 or 28 ends the process.
    if (speed != 0 && (speed < 1 || speed > 27)) return 0;
    const RobotEntry* robot = welding_robot(context);
    if (!robot || !robot->weldGun) return 0;
    WeldTrail& trail = weld_trail();
    if (trail.beadCounter >= kBeadLimit) {
        line(context, "ErrorWireLimit");
        return 0;
    }
    // Flames and wire lie on the probe line and would be hit in place of the work. They stay
    // hidden if the step fails before the probes are done.
    show_torch(state, false);
    RwV3d p, t;
    const RwClump tip = state.equipment.gunTip;
    if (!tip || !RwGetClumpOrigin(tip, &p) || !WorldVertex(tip, 1, t)) return 0;
    RwSetClumpState(state.equipment.gun, rwOFF);  // the probes look past the gun itself
    const RwV3d shifts[4] = {{0, 0, 0.003f}, {0, 0, -0.003f}, {0.003f, 0, 0}, {-0.003f, 0, 0}};
    RwV3d h{};
    bool ok = true;
    for (const RwV3d& s : shifts) {
        // The four offset probes check the distance around the torch and bring neighbouring parts
        // into the group. After one fails the rest are skipped, so one error line is sent, and the
        // gun is still switched back on below.
        ok = ok && probe(context, {p.x + s.x, p.y + s.y, p.z + s.z}, {t.x + s.x, t.y + s.y, t.z + s.z}, h);
    }
    // The centre probe comes last because each probe overwrites h, and the bead belongs on the
    // centre line.
    ok = ok && probe(context, p, t, h);
    RwSetClumpState(state.equipment.gun, rwON);
    if (!ok) return 0;
    if (const RwClump flames = state.equipment.flames) {
        const RwMatrix m = RwScratchMatrix();
        RwTranslateMatrix(m, p.x, p.y, p.z, rwREPLACE);
        RwTransformClump(flames, m, rwREPLACE);
    }
    if (const RwClump wire = state.equipment.wire) {
        aim_clump(wire, p, h);
        const RwMatrix m = RwScratchMatrix();
        // The scale takes the wire model as 0.003 long: a gap of 0.012 stretches it four times.
        RwScaleMatrix(m, 1, 1, PointDistance(p, h) / 0.003f, rwREPLACE);
        RwTransformClumpJoint(wire, m, rwREPLACE);
    }
    show_torch(state, true);
    const float d = PointDistance(trail.lastPoint, h);
    const int s = static_cast<int>(std::lround(speed));
    // The last point stays put on a short move, so short moves add up: three of 0.0008 in a
    // straight line make 0.0024, and the third lays a bead.
    if (d < 0.002f && s != 0) return 1;
    WeldCharacteristic row;
    if (!WeldCharacteristicOf(state.settings.voltageTap, state.settings.wireSpeed, s, row)) return 0;
    // Only travel resets the idle count, so a torch that keeps spotting in one place still runs
    // into the limit.
    if (s != 0) state.idleCounter = 0;
    if (s == 0) row.width -= 1;
    return create_bead(context, h, trail.lastPoint, d, row, s, s == 0) ? 1 : 0;
}

void WeldTimerTick(SimWindowContext& context) {
    WeldState& state = weld_state(context);
    if (!state.running) return;
    if (const RwClump torch = state.equipment.machineTorch) {
        const RwMatrix m = RwScratchMatrix();
        RwRotateMatrix(m, 0, 0, 1, -10, rwREPLACE);
        RwTransformClumpJoint(torch, m, rwPOSTCONCAT);
    }
    // The count must exceed the limit: with a limit of 50, the 51st tick without a travelling bead
    // ends the run.
    if (++state.idleCounter > state.idleLimit) StopWelding(context, 2);
}

bool WeldingRuns(SimWindowContext& context) { return weld_state(context).running; }

// Stored as given; the range is checked at the next WeldStep.
void SetTorchTravelSpeed(SimWindowContext& context, float speed) { weld_state(context).travelSpeed = speed; }

short WeldSetting(SimWindowContext& context, std::int16_t* voltage, std::int16_t* wireDiameter,
                  std::int16_t* wireSpeed, std::int16_t* gas, bool isGet) {
    WeldSettings& w = weld_state(context).settings;
    if (isGet) {
        if (voltage) *voltage = static_cast<std::int16_t>(w.voltageTap);
        if (wireDiameter) *wireDiameter = static_cast<std::int16_t>(w.wireDiameter);
        if (wireSpeed) *wireSpeed = static_cast<std::int16_t>(w.wireSpeed);
        if (gas) *gas = static_cast<std::int16_t>(w.shieldingGas);
        return 1;
    }
    // A null pointer leaves its setting unchanged. Nothing is checked here: validity is judged
    // when welding is switched on, while a process already running uses the new values from its
    // next step.
    if (voltage) w.voltageTap = *voltage;
    if (wireDiameter) w.wireDiameter = *wireDiameter;
    if (wireSpeed) w.wireSpeed = *wireSpeed;
    if (gas) w.shieldingGas = *gas;
    const std::string& file = context.sceneFile;
    // With no scene file the settings live only in memory; otherwise all four are written, even
    // when one was changed.
    if (!file.empty()) {
        platform::write_private_profile_string("WELDING", "VoltageTap", std::to_string(w.voltageTap), file);
        platform::write_private_profile_string("WELDING", "WireDiameter", std::to_string(w.wireDiameter), file);
        platform::write_private_profile_string("WELDING", "WireSpeed", std::to_string(w.wireSpeed), file);
        platform::write_private_profile_string("WELDING", "ShieldingGas", std::to_string(w.shieldingGas), file);
    }
    ShowWeldMachineDials(context);
    return 1;
}

short WeldCharacteristicCall(SimWindowContext& context, WeldNodeRecord* record, bool isGet) {
    WeldState& state = weld_state(context);
    if (!state.selectedBead) return 0;
    const WeldNode* node = nullptr;
    for (const WeldNode& n : state.beads) {
        if (n.bead == state.selectedBead) node = &n;
    }
    if (!node) return 0;
    // The first row repeats the surface create_bead gives a new bead, so clearing restores its
    // normal look; the second is the highlight.
    const float look[2][3] = {{0.6f, 0.4f, 0.3f}, {1, 1, 1}};
    const float* surface = look[isGet ? 1 : 0];
    if (isGet && record) {
        *record = {static_cast<std::uint32_t>(node->bead), node->index, node->shape, node->shieldingGas,
                   node->wireSpeed, node->wireDiameter, node->voltageTap, node->travelSpeed, 0};
    }
    RwForAllPolygonsInClump(
        node->bead,
        [](RwPolygon polygon, void* data) {
            const float* s = static_cast<const float*>(data);
            RwSetPolygonSurface(polygon, s[0], s[1], s[2]);
            return 1;
        },
        const_cast<float*>(surface));
    // Getting keeps the selection, so the record can be read again; clearing ends it, and further
    // calls return 0 until another bead is selected.
    if (!isGet) state.selectedBead = 0;
    RenderAllViews(context);
    return 1;
}

bool SelectWeldBead(SimWindowContext& context, RwClump bead) {
    WeldState& state = weld_state(context);
    if (state.running) return false;
    // Any clump is accepted here; WeldCharacteristicCall later looks it up among the laid beads
    // and returns 0 if it is not one.
    state.selectedBead = bead;
    return true;
}

}  // namespace ko3d
