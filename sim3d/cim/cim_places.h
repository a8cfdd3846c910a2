#pragma once
// The numbered places of a production line's devices: where on a storage,
// station, jig, machine, table or part an object put on place i sits, by
// the device's type.

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

struct DevicePlace {
    RwClump hang = 0;       // the clump the object hangs on
    float position[3] = {};  // in that clump's frame, metres, y up
    float heading = 0;       // degrees about y
};

// 0 after the refusal's message on the host's message line.
RwClump GetDevicePlace(SimWindowContext& context, int device, int place, DevicePlace& out);

}  // namespace ko3d
