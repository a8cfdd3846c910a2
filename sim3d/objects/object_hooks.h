#pragma once
// Where the cell simulation joins the builders: sensors register their
// cameras and panel lamps their channels (digital input/output), and a
// welding station links its hoses and cables (object transforms). Each hook
// is empty until the subsystem that owns it installs it.

#include <functional>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

struct ObjectHooks {
    // A sensor built in the cell simulation.
    std::function<void(SimWindowContext&, RwClump sensor)> addSensorCamera;
    // A lamp of the digital panel becomes the indicator of channel `channel`
    // (0..15) of controller `controller`, inputs or outputs, its state 0.
    std::function<void(SimWindowContext&, int controller, bool output, int channel, RwClump lamp)> bindPanelLamp;
    // A welding station just added to the scene.
    std::function<void(SimWindowContext&, RwClump station)> linkWeldStation;
    // An object whose type another part owns (a conveyor with its slot and
    // stations) is destroyed by that part: true when it was.
    std::function<bool(RwClump object)> destroyOwnObject;
    // An object's external id changed: a part that keeps its own copy of the
    // object's record (a conveyor in its slot, which the line and the scene
    // file read) takes the new id too.
    std::function<void(SimWindowContext&, RwClump object, int extId)> externalIdChanged;
};

ObjectHooks& object_hooks();

// The red cable from the welding machine's connector to the gun stand's,
// added to the scene; 0 when it cannot be built.
RwClump BuildWeldCable(SimWindowContext& context);

}  // namespace ko3d
