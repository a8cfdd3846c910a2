#include "sim3d/objects/rwl_scene_picker.h"

#include "sim3d/objects/object_records.h"

namespace ko3d {
namespace {

// The camera that looks up from an object: its picture is 100 x 100 and
// only its centre pixel is picked.
constexpr int kProbeSize = 100;
constexpr float kProbeFrom = 0.749f;  // just below a table top
constexpr float kProbeTowards = 1.8f;

}  // namespace

// The building's band of glass is seen through: a click aims at what stands
// behind it. From a camera outside the building, as the default views of
// the sample scenes are, every ray into the room crosses a pane.
bool RwlScenePicker::pick(SimWindowContext& context, CameraView& view, int x, int y, SceneHit& hit) {
    if (!view.camera) return false;
    const RwClump glass = context.environment.glassClump;
    const int glassState = glass ? RwGetClumpState(glass) : rwOFF;
    if (glass) RwSetClumpState(glass, rwOFF);
    RwPickRecord record;
    const int picked = RwPickScene(context.scene, x, y, view.camera, &record);
    if (glass) RwSetClumpState(glass, glassState);
    if (!picked || record.kind != 1) return false;
    hit.clump = record.clump;
    hit.polygon = record.polygon;
    hit.point = record.point;
    return true;
}

RwClump RwlScenePicker::find_above(SimWindowContext& context, RwClump clump) {
    const RwCamera camera = RwCreateCamera(kProbeSize, kProbeSize);
    if (!camera) return 0;
    RwV3d origin;
    RwGetClumpOrigin(clump, &origin);
    RwSetCameraViewport(camera, 0, 0, kProbeSize, kProbeSize);
    RwSetCameraPosition(camera, origin.x, kProbeFrom, origin.z);
    RwPointCamera(camera, origin.x, kProbeTowards, origin.z);
    RwPickRecord record;
    const int picked = RwPickScene(context.scene, kProbeSize / 2, kProbeSize / 2, camera, &record);
    RwDestroyCamera(camera);
    if (!picked || record.kind != 1) return 0;
    const RwClump root = RwGetClumpRoot(record.clump);
    return ObjectRecord(root) ? root : 0;
}

}  // namespace ko3d
