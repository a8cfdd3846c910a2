#include "sim3d/welding/weld_jigs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/machines/task_kinds.h"
#include "sim3d/robots/gripper_motion.h"
#include "sim3d/robots/robot_parts.h"

namespace ko3d {
namespace {

bool is_jig(RwClump clump) {
    const std::string type = TypeOf(clump);
    return type == "WELDJIG1" || type == "WELDJIGA";
}

// The world points a part is probed from: the middle of its box first, then
// two opposite corners, then the other two (a little inside, so the rays
// start over the part's own outline).
std::vector<RwV3d> probe_points(RwClump part) {
    RwV3d min, max;
    ClumpExtent(part, kExtentBox, &min, &max);
    const float y = min.y, ix = (max.x - min.x) * 0.3f, iz = (max.z - min.z) * 0.3f;
    const float cx = (min.x + max.x) / 2, cz = (min.z + max.z) / 2;
    return {{cx, y, cz}, {cx - ix, y, cz - iz}, {cx + ix, y, cz + iz}, {cx + ix, y, cz - iz}, {cx - ix, y, cz + iz}};
}

struct Slot {
    int marker = 0;   // the slot marker the probes agree on, 0 none
};

// Probes with the jig's markers shown; the part seats when the first probe
// hits a slot marker and two further ones agree with it.
Slot probe_slot(SimWindowContext& context, RwClump jig, RwClump part, int first, int second, RwCamera camera) {
    const RwClump markers[2] = {RwFindTaggedClump(jig, first), RwFindTaggedClump(jig, second)};
    if (!markers[0] || !markers[1]) return {};
    for (RwClump m : markers) RwSetClumpState(m, rwON);
    // Plates already seated lie over the slots: the probes look past them.
    std::vector<RwClump> seated;
    RwForAllClumpsInHierarchy(
        jig,
        [](RwClump c, void* data) {
            if (RwGetClumpData(c) && IsPartKind(TypeOf(c))) static_cast<std::vector<RwClump>*>(data)->push_back(c);
            return 1;
        },
        &seated);
    for (RwClump c : seated) RwSetHierarchyState(c, rwOFF);
    SetPathMarkersState(context, rwOFF);
    SetArmRenderState(context, nullptr, rwOFF);
    RwSetHierarchyState(part, rwOFF);
    const std::vector<RwV3d> points = probe_points(part);
    Slot slot;
    const int hit = FindJigSlotBelow(context, points[0], camera);
    if (hit == first || hit == second) {
        if (hit == second) RwSetClumpState(markers[0], rwOFF);
        int agree = 0;
        for (std::size_t i = 1; i < points.size() && agree < 2; ++i) {
            if (FindJigSlotBelow(context, points[i], camera) == hit) ++agree;
            if (i == 2 && agree < 2) agree = 0;  // both of a pair must agree, else the other pair decides
        }
        if (agree >= 2) slot.marker = hit;
    }
    RwSetHierarchyState(part, rwON);
    SetArmRenderState(context, nullptr, rwON);
    SetPathMarkersState(context, rwON);
    for (RwClump c : seated) RwSetHierarchyState(c, rwON);
    for (RwClump m : markers) RwSetClumpState(m, rwOFF);
    return slot;
}

RwCamera height_camera() {
    const RwCamera camera = RwCreateCamera(100, 100);
    if (!camera) {
        ShowSimMessage(5, "Can't Create Height Camera");
        return 0;
    }
    RwSetCameraViewwindow(camera, 0.01f, 0.01f);
    return camera;
}

// The seat of a slot: the middle of its marker's top in the world (its
// block's vertices; the first vertex is the part's origin).
RwV3d seat_of(RwClump marker) {
    RwV3d min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
    for (int n = 2; n <= RwGetClumpNumVertices(marker); ++n) {
        RwV3d v;
        if (!WorldVertex(marker, n, v)) continue;
        min = {std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z)};
        max = {std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z)};
    }
    return {(min.x + max.x) / 2, max.y, (min.z + max.z) / 2};
}

// The part turned by the jig's heading, its bottom middle on the seat, then
// turned by the slot's 45 degrees about z, hung on the clamp.
void seat(RwClump jig, RwClump part, RwClump clamp, RwV3d at, float turn) {
    DetachKeepingWorld(part);
    RwV3d min, max;
    ClumpExtent(part, kExtentBox, &min, &max);
    RwV3d origin;
    RwGetClumpOrigin(part, &origin);
    const RwMatrix m = RwScratchMatrix();
    RwRotateMatrix(m, 0, 1, 0, ClumpHeading(jig), rwREPLACE);
    RwRotateMatrix(m, 0, 0, 1, turn, rwPOSTCONCAT);
    RwTranslateMatrix(m, at.x, at.y + (origin.y - min.y), at.z, rwPOSTCONCAT);
    RwTransformClumpJoint(part, m, rwREPLACE);
    AttachKeepingWorld(part, clamp);
}

}  // namespace

int FindJigSlotBelow(SimWindowContext& context, const RwV3d& point, RwCamera camera) {
    if (!camera) return 0;
    RwSetCameraPosition(camera, point.x, point.y + 0.05f, point.z);
    RwPointCamera(camera, point.x, point.y - 1, point.z);
    RwPickRecord hit;
    if (!RwPickScene(context.scene, 50, 50, camera, &hit) || hit.kind == 0) return 0;
    return is_jig(RwGetClumpRoot(hit.clump)) ? RwGetClumpTag(hit.clump) : 0;
}

short PlacePartInWeldJig1(SimWindowContext& context, RwClump jig, RwClump part) {
    const RwCamera camera = height_camera();
    if (!camera) return 0;
    const Slot slot = probe_slot(context, jig, part, 12, 13, camera);
    RwDestroyCamera(camera);
    if (slot.marker == 12) {
        const RwClump clamp = RwFindTaggedClump(jig, 2);
        const int count = clamp ? RwGetClumpNumChildren(clamp) : 3;
        if (count >= 3) return 0;
        RwV3d at = seat_of(RwFindTaggedClump(jig, 12));
        if (count == 2) at = {at.x + 0.0284f, at.y + 0.0284f, at.z};
        seat(jig, part, clamp, at, 45);
        return 1;
    }
    if (slot.marker == 13) {
        const RwClump clamp = RwFindTaggedClump(jig, 3);
        if (!clamp || RwGetClumpNumChildren(clamp) >= 2) return 0;
        seat(jig, part, clamp, seat_of(RwFindTaggedClump(jig, 13)), -45);
        return 1;
    }
    return 0;
}

short PlacePartInWeldJigA(SimWindowContext& context, RwClump jig, RwClump part) {
    const RwCamera camera = height_camera();
    if (!camera) return 0;
    // The clamps would stand over the slots while probing.
    const RwClump clamps[2] = {RwFindTaggedClump(jig, 2), RwFindTaggedClump(jig, 4)};
    for (RwClump c : clamps) RwSetClumpState(c, rwOFF);
    const Slot slot = probe_slot(context, jig, part, 11, 12, camera);
    for (RwClump c : clamps) RwSetClumpState(c, rwON);
    RwDestroyCamera(camera);
    if (slot.marker != 11 && slot.marker != 12) return 0;
    const RwClump slot11 = RwFindTaggedClump(jig, 11), slot12 = RwFindTaggedClump(jig, 12);
    const RwClump target = slot.marker == 11 ? slot11 : slot12;
    if (!target || RwGetClumpNumChildren(target) > 1) return 0;
    if (slot.marker == 11 && slot12 && RwGetClumpNumChildren(slot12) == 1) return 0;
    RwV3d at = seat_of(target);
    if (slot.marker == 12) {
        const float d = slot11 && RwGetClumpNumChildren(slot11) == 1 ? 0.00075f : 0.0015f;
        at = {at.x + d, at.y - d, at.z};
    }
    seat(jig, part, target, at, slot.marker == 11 ? 45.0f : -45.0f);
    return 1;
}

short PlacePartInWeldJig(SimWindowContext& context, RwClump jig, RwClump part) {
    const std::string type = TypeOf(jig);
    if (type == "WELDJIG1") return PlacePartInWeldJig1(context, jig, part);
    if (type == "WELDJIGA") return PlacePartInWeldJigA(context, jig, part);
    return 0;
}

void ClampPartsInWeldJigs(SimWindowContext& context) {
    std::vector<RwClump> jigs;
    RwForAllClumpsInScene(
        context.scene,
        [](RwClump c, void* data) {
            if (TypeOf(c) == "WELDJIG1") static_cast<std::vector<RwClump>*>(data)->push_back(c);
            return 1;
        },
        &jigs);
    for (RwClump jig : jigs) {
        const auto* record = static_cast<const koObjectData*>(RwGetClumpData(jig));
        for (int i = 0; i < 3 && record; ++i) {
            const auto id = static_cast<std::int32_t>(record->scale[i]);
            const RwClump part = id ? FindObjectByIntID(context, id) : 0;
            if (!part || !RwFindTaggedClump(jig, 101 + i)) continue;
            if (i == 0) {
                seat(jig, part, RwFindTaggedClump(jig, 3), seat_of(RwFindTaggedClump(jig, 13)), -45);
                continue;
            }
            RwV3d at = seat_of(RwFindTaggedClump(jig, 12));
            if (i == 2) at = {at.x + 0.0284f, at.y + 0.0284f, at.z};
            seat(jig, part, RwFindTaggedClump(jig, 2), at, 45);
        }
    }
}

}  // namespace ko3d
