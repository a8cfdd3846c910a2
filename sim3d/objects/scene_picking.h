#pragma once
// What the scene objects need of the views: picking at a mouse position,
// looking straight up from an object, and arming a creation click. The
// scene library's picking stands in until the window layer installs its
// own, which also arms clicks; tests install theirs.

#include <cstdint>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

struct SceneHit {
    RwClump clump = 0;      // the clump hit (a part of an object's tree)
    RwPolygon polygon = 0;  // the polygon hit
    RwV3d point;            // the hit in world coordinates
};

class ScenePicker {
public:
    virtual ~ScenePicker() = default;
    // Picks through the view's camera at client point (x, y); false on nothing.
    virtual bool pick(SimWindowContext& context, CameraView& view, int x, int y, SceneHit& hit) = 0;
    // The root clump of the first object with a record straight above the
    // clump's origin (a 100 x 100 camera at 0.749 looking up towards 1.8), 0
    // when none.
    virtual RwClump find_above(SimWindowContext& context, RwClump clump) = 0;
    // Readies the render window for a creation click: the cursor "CreateObj"
    // at the window centre, and mouse input of the next 200 ms dropped; must
    // return at once (the user-interface thread does not wait).
    virtual void arm_creation_click(SimWindowContext& context) = 0;
};

ScenePicker& scene_picker();

// How long mouse input is dropped after a creation click is armed.
inline constexpr std::uint64_t kArmedClickQuietMs = 200;
// Arms the render window for a creation click: its mouse input of the next
// 200 ms is dropped (without waiting for them) and the picker readies the
// cursor. The cursor "CreateObj" is data/sim3d/CreateObj.xpm, hot spot in
// its centre.
void ArmCreationClick(SimWindowContext& context);
// Whether the window's mouse input is dropped now.
bool MouseInputDropped(const SimWindowContext& context);
// Installs the window layer's picker (null: the scene library's).
void SetScenePicker(ScenePicker* picker);

}  // namespace ko3d
