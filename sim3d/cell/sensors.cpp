/*
 * Simulates optical sensors by giving each one a tiny camera and picking what lies at the centre
 * of its view. AddSensorCamera stores the camera and the wanted colour and material in the cell
 * state, and SetSensorChannel ties the sensor to an input. UpdateSensors then aims, renders, picks
 * and compares for each connected sensor, and writes the result to its input channel and lamp. The
 * list owns the cameras, so FreeSensorCameras has to run before it is dropped.
 */
#include "sim3d/cell/sensors.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "sim3d/cell/machine_parts.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/machines/cell_state.h"
#include "sim3d/machines/digital_channels.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/objects/object_catalogue.h"

namespace ko3d {
namespace {

constexpr const char* kSourceFile = "sensors.cpp";

bool origin_of(RwClump sensor, int tag, RwV3d& out) {
    const RwClump part = RwFindTaggedClump(sensor, tag);
    return part && RwGetClumpOrigin(part, &out);
}

// The middle of a part's own vertices in the world.
bool centre_of(RwClump sensor, int tag, RwV3d& out) {
    // The box is in the part's own coordinates, so its middle has to go through the part's world
    // matrix.
    const RwClump part = RwFindTaggedClump(sensor, tag);
    RwV3d min, max;
    if (!part || !RwGetClumpBBox(part, &min, &max)) return false;
    const RwV3d middle{(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2};
    const RwMatrix m = RwCreateMatrix();
    RwGetClumpLTM(part, m);
    RwTransformPoint(&middle, m, &out);
    RwDestroyMatrix(m);
    return true;
}

// The camera stands on the origin of part 4 and looks at the origin of part
// 5. Parts modelled around one frame share their origin; their middles then
// give the ray.
bool aim(RwCamera camera, RwClump sensor) {
    RwV3d from, to;
    if (!origin_of(sensor, 4, from) || !origin_of(sensor, 5, to)) return false;
    RwV3d d;
    RwSubtractVector(&to, &from, &d);
    // Origins closer than 1e-6 give no usable direction. If the middles can't be found either, the
    // camera stays as it was.
    if (d.x * d.x + d.y * d.y + d.z * d.z < 1e-12f && !(centre_of(sensor, 4, from) && centre_of(sensor, 5, to)))
        return false;
    // The position comes first, because pointing the camera takes its direction from where it
    // stands.
    RwSetCameraPosition(camera, from.x, from.y, from.z);
    RwPointCamera(camera, to.x, to.y, to.z);
    return true;
}

// Only reports; the caller carries on after a failed step.
void assert_fail(int line) {
    ShowSimMessage(4, "Assert fail at file %s line %d", {kSourceFile, std::to_string(line)});
}

bool is_surface_part(std::string_view type) {
    return type == "PART1_0" || type == "PART2_0" || type == "PART3_0" || type == "PART4_0";
}


// What the sensor's camera sees at its centre pixel: a part's record, or null.
koObjectData* look(SimWindowContext& context, const SensorCamera& node, SensedPart& seen) {
    if (!RwBeginCameraUpdate(node.camera, nullptr)) assert_fail(3089);
    if (!RwRenderScene(context.scene)) assert_fail(3090);
    if (!RwEndCameraUpdate(node.camera)) assert_fail(3091);
    RwPickRecord hit;
    // Pixel 2, 2 is the middle of the 4 by 4 view. A hit kind of 0 means the ray met nothing.
    if (!RwPickScene(context.scene, 2, 2, node.camera, &hit) || hit.kind == 0) return nullptr;
    const RwClump object = ObjectOfClump(hit.clump);
    auto* record = object ? static_cast<koObjectData*>(RwGetClumpData(object)) : nullptr;
    if (!record) return nullptr;
    const std::string_view type(record->type, strnlen(record->type, sizeof record->type));
    // Whatever is nearest decides: a fixture in front of a loose part hides it and the sensor sees
    // nothing.
    if (!IsLoosePartType(type)) return nullptr;
    seen.type = record->type;
    if (is_surface_part(type) && hit.polygon) {
        seen.surfaceKnown = true;
        RwGetPolygonColor(hit.polygon, &seen.r, &seen.g, &seen.b);
        // These parts are told apart by their colour alone.
        record->material = -1;
    }
    // Copied after the reset above, so a colour-only part reports material -1 and can't satisfy a
    // sensor that asks for a material.
    seen.color = record->color;
    seen.material = record->material;
    return record;
}

}  // namespace

// A wanted value of -1 means any, so -1 for both accepts every part. The 0.1 tolerance is per
// channel: a wanted red of 1.0 accepts 0.93 but not 0.85.
bool SensorSees(std::int32_t c, std::int32_t m, const SensedPart& part) {
    bool colourByValue = false;
    if (part.surfaceKnown && c != -1) {
        const Rgb want = ColorRefToRgb(c);
        colourByValue = std::fabs(want.r - part.r) <= 0.1f && std::fabs(want.g - part.g) <= 0.1f &&
                        std::fabs(want.b - part.b) <= 0.1f;
    }
    // When both are wanted the colour must match exactly; the tolerance helps only a sensor that
    // asks for colour alone.
    if (c != -1 && m != -1) return part.color == c && part.material == m;
    if (c != -1) return part.color == c || colourByValue;
    return m == -1 || part.material == m;
}

short AddSensorCamera(SimWindowContext& context, RwClump sensor) {
    const RwCamera camera = RwCreateCamera(4, 4);
    if (!camera) {
        ShowSimMessage(5, "Can't Create Camera");
        return 0;
    }
    RwSetCameraViewport(camera, 0, 0, 4, 4);
    RwSetCameraViewwindow(camera, 0.25f, 0.25f);
    RwSetCameraNearClipping(camera, 0.0251f);
    // The clipping planes set the sensing range: parts nearer than 0.0251 or farther than 0.124
    // are not seen.
    RwSetCameraFarClipping(camera, 0.124f);
    // The result isn't needed, as UpdateSensors aims again before each test.
    aim(camera, sensor);
    SensorCamera node;
    node.sensor = sensor;
    node.camera = camera;
    if (const koObjectData* record = MachineRecord(sensor)) {
        // Taken once, so a later change to the sensor's record doesn't alter what it looks for.
        node.color = record->color;
        node.material = record->material;
    }
    cell_state(context).sensors.push_back(node);
    return 1;
}

void FreeSensorCameras(SimWindowContext& context) {
    auto& sensors = cell_state(context).sensors;
    for (const SensorCamera& node : sensors) {
        if (node.camera) RwDestroyCamera(node.camera);
    }
    // Emptying the list keeps a second call from destroying the same cameras again.
    sensors.clear();
}

void SetSensorChannel(SimWindowContext& context, RwClump sensor, int channel) {
    for (SensorCamera& node : cell_state(context).sensors) {
        if (node.sensor == sensor) node.channel = channel;
    }
}

short UpdateSensors(SimWindowContext& context) {
    short tested = 0;
    // A copy: an input's action may change the scene and its sensors.
    const std::vector<SensorCamera> sensors = cell_state(context).sensors;
    for (const SensorCamera& node : sensors) {
        // A sensor with a negative channel is skipped and its lamp stays as it is.
        if (!node.camera || node.channel < 0) continue;
        // The sensor may have been moved since it was built.
        aim(node.camera, node.sensor);
        SensedPart part;
        const bool seen = look(context, node, part) && SensorSees(node.color, node.material, part);
        // Written on every pass, so the input falls back to 0 once the part has gone.
        SetInputChannel(context, 1, node.channel, seen ? 1 : 0);
        // The lamp is optional, since SetPartShade ignores a missing part.
        SetPartShade(RwFindTaggedClump(node.sensor, 6), seen ? 0.7f : 0.2f);
        tested = 1;
    }
    return tested;
}

}  // namespace ko3d
