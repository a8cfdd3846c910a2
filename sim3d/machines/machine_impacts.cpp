/*
 * Builds and sends the collision replies, casts the downward probe ray, and recolours stock faces
 * after a cut. A probe runs from ProbeDown, which aims the window's one probe camera and picks at
 * its centre, to ToolHitCounts, which decides by part tag whether the hit matters. Camera and
 * matrix live in the window context, so each probe places the camera afresh. Face marking is
 * separate: MarkCutPolygon gathers a normal and centre, CutPolygonLook chooses a look from them,
 * and ApplyCutLook paints it.
 */
#include "sim3d/machines/machine_impacts.h"

#include <cstdio>
#include <string>
#include <vector>

#include "sim3d/engine/host_replies.h"

namespace ko3d {
namespace {

const char* impact_word(int type) {
    switch (type) {
    case kImpactSetJoint: return "IMPACTSETJOINT";
    case kImpactThird: return "IMPACT3";
    default: return "IMPACT";
    }
}

// The probe camera starts kProbeBackOff behind its point: its near clip (set
// with the window) then begins just past the point.
constexpr float kProbeNearClip = 0.051f;

}  // namespace

RwCamera ProbeCamera(SimWindowContext& context) {
    // A failed creation leaves the field null, so the next call tries again; callers must check
    // the result.
    if (!context.probeCamera) {
        context.probeCamera = RwCreateCamera(100, 100);
        if (context.probeCamera) {
            RwSetCameraViewwindow(context.probeCamera, 0.01f, 0.01f);
            RwSetCameraNearClipping(context.probeCamera, kProbeNearClip);
        }
    }
    return context.probeCamera;
}

namespace {

RwMatrix probe_matrix(SimWindowContext& context) {
    if (!context.probeMatrix) context.probeMatrix = RwCreateMatrix();
    return context.probeMatrix;
}

}  // namespace

std::string ImpactReplyText(SimWindowContext& context, int slot, int type) {
    std::string text = impact_word(type);
    text += " " + std::to_string(slot);
    // A slot outside 0..kControllerSlots - 1 would index past the store, so its reply carries
    // zeros after the slot number.
    const bool known = slot >= 0 && slot < kControllerSlots;
    for (int i = 0; i < kJointStoreSize; ++i) {
        const std::int32_t v =
            known ? cell_state(context).jointStore[static_cast<std::size_t>(slot)][static_cast<std::size_t>(i)] : 0;
        text += " " + std::to_string(v);
    }
    return text;
}

int SendImpact(SimWindowContext& context, int slot, int type) {
    if (context.initState != kInitSendAll || type == kImpactNone)
        return context.initState == kInitSendJointsOnly ? 0 : 1;
    SendToHost(&context, ImpactReplyText(context, slot, type));
    return 1;
}

ProbeHit ProbeDown(SimWindowContext& context, const RwV3d& point, float limitHeight) {
    ProbeHit result;
    const RwCamera camera = ProbeCamera(context);
    const RwMatrix m = probe_matrix(context);
    if (!camera || !m) return result;
    RwTranslateMatrix(m, point.x, point.y, point.z, rwREPLACE);
    // Preconcatenated, the turn applies before the translation: the camera tilts in place instead
    // of swinging about the world's x axis.
    RwRotateMatrix(m, 1, 0, 0, 90, rwPRECONCAT);
    RwTransformCamera(camera, m, rwREPLACE);
    RwVCMoveCamera(camera, 0, 0, -kProbeBackOff);
    // The ray ends at the limit height, whatever clip the last test left.
    const float depth = point.y - limitHeight;
    if (depth <= 0) return result;
    // The clip is measured from the raised camera, so a depth of 0.2 needs 0.25.
    RwSetCameraFarClipping(camera, kProbeBackOff + depth);
    RwPickRecord hit;
    // Pixel 50, 50 is the middle of the 100 x 100 view, where the picking ray runs along the
    // camera's axis.
    if (!RwPickScene(context.scene, 50, 50, camera, &hit) || hit.kind == 0) return result;
    if (hit.point.y <= limitHeight) return result;
    return {true, hit.point.y, RwGetClumpTag(hit.clump)};
}

short ToolHitCounts(const ProbeHit& hit, bool countStock, std::int32_t* stockTouched) {
    if (!hit.hit) return 0;
    if (hit.tag >= 301 && hit.tag <= 304) return 0;
    if (hit.tag == 400 || hit.tag == 401) {
        // Set even when the stock does not count, and never cleared here, so callers start it at
        // 0.
        if (stockTouched) *stockTouched = 1;
        return countStock ? 1 : 0;
    }
    return 1;
}

short ImpactTestAlongTool(SimWindowContext& context, const RwV3d& toolPoint, const float limits[3], bool countStock,
                          std::int32_t* stockTouched) {
    return ToolHitCounts(ProbeDown(context, toolPoint, limits[1]), countStock, stockTouched);
}

CutLook CutPolygonLook(const RwV3d& n, const RwV3d& c, float heightLimit) {
    // A level normal along x or z belongs to an upright, axis-aligned face, which keeps its look;
    // a level diagonal one such as (0.7, 0, 0.7) can still become a side.
    if (n.y == 0 && (n.x == 0 || n.z == 0)) return CutLook::unchanged;
    if (c.y >= heightLimit) return CutLook::unchanged;
    // For a unit normal, 0.95 means within about 18 degrees of straight up; a face tilted further
    // is a side.
    if (n.y < 0.95f) return CutLook::side;
    return c.y < 0.0011f ? CutLook::floor : CutLook::bottom;
}

void ApplyCutLook(RwPolygon polygon, CutLook look) {
    switch (look) {
    case CutLook::unchanged: return;
    case CutLook::side: RwSetPolygonColor(polygon, 0.6f, 0, 0); return;
    case CutLook::floor: RwSetPolygonOpacity(polygon, 0); return;
    case CutLook::bottom: RwSetPolygonColor(polygon, 0.6f, 0.1f, 0.1f); return;
    }
}

void MarkCutPolygon(RwPolygon polygon, float heightLimit) {
    RwV3d normal;
    if (!RwGetPolygonNormal(polygon, &normal)) return;
    const RwClump clump = RwGetPolygonClump(polygon);
    const int count = RwGetPolygonNumVertices(polygon);
    // Guards the division by count below.
    if (count <= 0) return;
    std::vector<int> numbers(static_cast<std::size_t>(count));
    RwGetPolygonVertices(polygon, numbers.data(), count);
    RwV3d centre;
    for (int number : numbers) {
        RwV3d v;
        RwGetClumpVertex(clump, number, &v);
        centre = {centre.x + v.x / static_cast<float>(count), centre.y + v.y / static_cast<float>(count),
                  centre.z + v.z / static_cast<float>(count)};
    }
    ApplyCutLook(polygon, CutPolygonLook(normal, centre, heightLimit));
}

}  // namespace ko3d
