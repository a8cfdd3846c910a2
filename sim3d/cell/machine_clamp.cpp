#include "sim3d/cell/machine_clamp.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "sim3d/cell/machine_actions.h"
#include "sim3d/cell/machine_parts.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/machines/robot_table.h"
#include "sim3d/machines/task_kinds.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/robots/gripper_motion.h"
#include "sim3d/robots/robot_parts.h"

namespace ko3d {
namespace {

enum class Kind { none, mill, lathe, bxfm, bxfl };

Kind kind_of(const koObjectData* record) {
    if (!record) return Kind::none;
    const std::string_view type = record->type;
    if (type == "1000VDR" || type == "QXM" || type == "SVDR" || type == "PELLION") return Kind::mill;
    if (type == "3000VDK" || type == "QXT") return Kind::lathe;
    if (type == "BXFM") return Kind::bxfm;
    if (type == "BXFL") return Kind::bxfl;
    return Kind::none;
}

// The jaws whose vertices the finding camera stands between.
struct JawSight {
    int jawA, vertexA, jawB, vertexB;
};
JawSight sight_of(Kind kind) {
    switch (kind) {
    case Kind::mill: return {201, 57, 202, 13};
    case Kind::lathe: return {201, 23, 202, 23};
    case Kind::bxfm: return {6, 9, 7, 9};
    default: return {13, 11, 11, 11};
    }
}

RwClump holder_of(RwClump machine, Kind kind) {
    return TaggedPart(machine, kind == Kind::bxfm ? 3 : kind == Kind::bxfl ? 7 : 200);
}

bool world_vertex(RwClump clump, int n, RwV3d& out) {
    RwV3d local;
    if (!clump || !RwGetClumpVertex(clump, n, &local)) return false;
    const RwMatrix m = RwCreateMatrix();
    RwGetClumpLTM(clump, m);
    RwTransformPoint(&local, m, &out);
    RwDestroyMatrix(m);
    return true;
}

enum class Sight { picked, nothing, noCamera };

Sight find_part_between_jaws(SimWindowContext& context, RwClump machine, Kind kind, RwClump& part) {
    const JawSight s = sight_of(kind);
    RwV3d from, to;
    if (!world_vertex(TaggedPart(machine, s.jawA), s.vertexA, from) ||
        !world_vertex(TaggedPart(machine, s.jawB), s.vertexB, to))
        return Sight::nothing;
    const RwCamera camera = RwCreateCamera(100, 100);
    if (!camera) {
        ShowSimMessage(5, "Can't Create Gripper Camera");
        return Sight::noCamera;
    }
    SetPathMarkersState(context, rwOFF);
    RwSetCameraPosition(camera, from.x, from.y, from.z);
    RwPointCamera(camera, to.x, to.y, to.z);
    RwVCMoveCamera(camera, 0, 0, -0.049f);
    RwPickRecord hit;
    const bool found = RwPickScene(context.scene, 50, 50, camera, &hit) && hit.kind != 0;
    RwDestroyCamera(camera);
    SetPathMarkersState(context, rwON);
    part = found ? ObjectOfClump(hit.clump) : 0;
    const koObjectData* record = MachineRecord(part);
    if (!record || !IsLoosePartType(std::string_view(record->type, strnlen(record->type, sizeof record->type))))
        part = 0;
    return part ? Sight::picked : Sight::nothing;
}

bool held_by_robot_type(RwClump root) {
    const koObjectData* record = MachineRecord(root);
    if (!record) return false;
    for (const char* type : {"KO4", "KO2", "KO5", "KO5P", "JV3", "KO9"}) {
        if (std::strcmp(record->type, type) == 0) return true;
    }
    return false;
}

void take_part(SimWindowContext& context, RwClump machine, RwClump holder, RwClump part) {
    MachineRecord(machine)->capacity = MachineRecord(part)->intId;
    const RwClump root = GetRootClump(part);
    if (root != machine && held_by_robot_type(root)) {
        DetachKeepingWorld(part);
        if (RobotEntry* robot = FindRobotEntry(context, root)) {
            if (robot->grippedObject == part) robot->grippedObject = 0;
        }
    }
    const koObjectData* rootRecord = MachineRecord(GetRootClump(part));
    if (!rootRecord || rootRecord->intId != MachineRecord(machine)->intId) {
        DetachKeepingWorld(part);
        AttachKeepingWorld(part, holder);
    }
}

// The part's whole placement below its parent moved into its joint (its own
// matrix identity), so that clearing the joint's x and z puts the part's
// origin on the vise's however the part had been placed.
void placement_into_joint(RwClump part) {
    const RwMatrix own = RwCreateMatrix();
    RwGetClumpMatrix(part, own);
    RwTransformClumpJoint(part, own, rwPRECONCAT);
    RwIdentityMatrix(own);
    RwTransformClump(part, own, rwREPLACE);
    RwDestroyMatrix(own);
}

// Moves the part by (dx, 0, dz) in the world. The move goes into the joint,
// in its parent's frame, so it is turned back by the way the machine faces.
void shift_in_world(RwClump part, float dx, float dz) {
    const RwClump parent = RwGetClumpParent(part);
    const RwV3d from = WorldPointInFrameOf(parent, {0, 0, 0}), to = WorldPointInFrameOf(parent, {dx, 0, dz});
    const RwMatrix shift = RwScratchMatrix();
    RwTranslateMatrix(shift, to.x - from.x, to.y - from.y, to.z - from.z, rwREPLACE);
    RwTransformClumpJoint(part, shift, rwPOSTCONCAT);
}

// The part's vertex nearest to a world point (starting bound 1.0, strictly
// nearer wins); false when none is that near.
bool nearest_vertex(RwClump part, const RwV3d& point, RwV3d& nearest) {
    float bound = 1.0f;
    for (int n = 1; n <= RwGetClumpNumVertices(part); ++n) {
        RwV3d v;
        if (!world_vertex(part, n, v)) continue;
        const float d = PointDistance(v, point);
        if (d < bound) {
            bound = d;
            nearest = v;
        }
    }
    return bound < 1.0f;
}

// The part's sizes along the vise's x and z (its origin and vertices, as
// ClumpExtent takes them): the jaws close along those axes, so a part lying
// across closes jaw 201 on its own z size, whichever way the machine faces.
void size_along_vise(RwClump part, RwClump body, float& sx, float& sz) {
    RwV3d origin;
    RwGetClumpOrigin(part, &origin);
    RwV3d lo = WorldPointInFrameOf(body, origin), hi = lo;
    for (int n = 1; n <= RwGetClumpNumVertices(part); ++n) {
        RwV3d v;
        if (!world_vertex(part, n, v)) continue;
        const RwV3d local = WorldPointInFrameOf(body, v);
        lo = {std::min(lo.x, local.x), 0, std::min(lo.z, local.z)};
        hi = {std::max(hi.x, local.x), 0, std::max(hi.z, local.z)};
    }
    sx = hi.x - lo.x;
    sz = hi.z - lo.z;
}

// Mills: the part squared to the vise with its nearest corner on the vise's
// reference point; the two jaw travels (minus its size along the vise's x,
// its size along z).
void align_in_vise(RwClump body, RwClump part, float travel[2]) {
    const ViseAlignment a = AlignToVise(ClumpHeading(body), ClumpHeading(part));
    placement_into_joint(part);
    const RwMatrix m = RwScratchMatrix();
    RwRotateMatrix(m, 0, 1, 0, a.turn, rwREPLACE);
    RwTransformClumpJoint(part, m, rwPRECONCAT);
    RwGetClumpJointMatrix(part, m);
    RwSetMatrixElement(m, 3, 0, 0);
    RwSetMatrixElement(m, 3, 2, 0);
    RwTransformClumpJoint(part, m, rwREPLACE);
    RwV3d reference, nearest{};
    const RwMatrix bodyLtm = RwCreateMatrix();
    RwGetClumpLTM(body, bodyLtm);
    const RwV3d local{-0.077f, 0.012f, 0.043f};
    RwTransformPoint(&local, bodyLtm, &reference);
    RwDestroyMatrix(bodyLtm);
    if (nearest_vertex(part, reference, nearest))
        shift_in_world(part, reference.x - nearest.x, reference.z - nearest.z);
    float sx = 0, sz = 0;
    size_along_vise(part, body, sx, sz);
    travel[0] = -sx;
    travel[1] = sz;
}

void close_jaws(RwClump machine, Kind kind, RwClump part, const float travel[2]) {
    switch (kind) {
    case Kind::mill:
        PosePartAt(TaggedPart(machine, 201), travel[0], 0, 0);
        PosePartAt(TaggedPart(machine, 202), 0, 0, travel[1]);
        return;
    case Kind::lathe: {
        float r = 0;
        if (part) {
            RwV3d min, max;
            ClumpExtent(part, kExtentBox, &min, &max);
            r = (max.y - min.y) / 2;
        }
        PoseLatheJaws(machine, r);
        return;
    }
    default: return;
    }
}

// The BXF jaws step in (sign 1) or out (-1), adding to where they are.
void step_bxf_jaws(RwClump machine, Kind kind, float sign) {
    const float d = 0.015f * sign;
    if (kind == Kind::bxfm) {
        MovePartBefore(TaggedPart(machine, 6), 0, 0, d);
        MovePartBefore(TaggedPart(machine, 7), 0, 0, -d);
        return;
    }
    MovePartBefore(TaggedPart(machine, 13), 0, 0, -d);
    MovePartBefore(TaggedPart(machine, 11), 0, 0, d);
    MovePartBefore(TaggedPart(machine, 8), 0, d, 0);
    MovePartBefore(TaggedPart(machine, 10), 0, -d, 0);
}

short open_clamp(RwClump machine, Kind kind) {
    MachineRecord(machine)->capacity = 0;
    if (kind == Kind::mill) {
        PosePartAt(TaggedPart(machine, 201), -0.125f, 0, 0);
        PosePartAt(TaggedPart(machine, 202), 0, 0, 0.08f);
    } else if (kind == Kind::lathe) {
        PoseLatheJaws(machine, 0.03f);
    } else {
        step_bxf_jaws(machine, kind, -1);
    }
    InformationBeep();
    return 1;
}

}  // namespace

ViseAlignment AlignToVise(float viseHeading, float partHeading) {
    float d = NormalizeDegrees(NormalizeDegrees(viseHeading) - NormalizeDegrees(partHeading));
    const bool across = (d > 45 && d < 135) || (d > 225 && d < 295);
    if (across) d += 90;
    return {d, across};
}

short ClampPartInMachine(SimWindowContext& context, RwClump machine, int value) {
    const Kind kind = kind_of(MachineRecord(machine));
    if (kind == Kind::none) return 0;
    const RwClump holder = holder_of(machine, kind);
    if (!holder) return 0;
    if (value == 0) return open_clamp(machine, kind);
    RwClump part = 0;
    const Sight sight = find_part_between_jaws(context, machine, kind, part);
    if (sight == Sight::noCamera) return 0;
    float travel[2] = {-0.02f, 0};
    if (part) {
        take_part(context, machine, holder, part);
        if (kind == Kind::mill) align_in_vise(holder, part, travel);
    }
    if (kind == Kind::bxfm || kind == Kind::bxfl)
        step_bxf_jaws(machine, kind, 1);
    else
        close_jaws(machine, kind, part, travel);
    InformationBeep();
    return 1;
}

}  // namespace ko3d
