#pragma once
// The cell's sensors: each SENSOR gets a tiny camera looking along its ray
// (from its part 4 to its part 5); after every robot move and timeline step
// each sensor bound to an input of controller 1 looks, reports whether it
// sees a part of its colour and material, and lights its lamp (part 6).

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

short AddSensorCamera(SimWindowContext& context, RwClump sensor);
void FreeSensorCameras(SimWindowContext& context);
void SetSensorChannel(SimWindowContext& context, RwClump sensor, int channel);
// 1 when any sensor was tested.
short UpdateSensors(SimWindowContext& context);

// Whether a sensor of colour c and material m (-1: any) sees a part.
struct SensedPart {
    const char* type = "";
    std::int32_t color = 0;
    std::int32_t material = 0;
    bool surfaceKnown = false;  // PART1_0..PART4_0: their surface colour is compared too
    float r = 0, g = 0, b = 0;
};
bool SensorSees(std::int32_t color, std::int32_t material, const SensedPart& part);

}  // namespace ko3d
