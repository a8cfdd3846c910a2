#pragma once
// The catalogue builders of a robot cell's devices: the welding station,
// machine, gun and jigs, glue unit, vision camera, code reader, calibration
// plate, measuring devices, engraver and the BXF machines take their model
// with a few adjustments; the CNC stock cube and the POSTER table are built.
// Builders record the vertices and parts robots use in the pending record.

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// Puts the builders into the catalogue's rows.
void InstallDeviceBuilders();

RwClump BuildWeldStation(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildWeldingMachine(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildWeldGun(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildCncCube(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildPoster(SimWindowContext& context, float x, float y, float z, float rotation);

// Where the POSTER's lower rails run for a width and a depth: z of the front
// and the back rail.
struct PosterRails {
    float frontZ = 0, backZ = 0;
};
PosterRails PosterLowerRails(float width, float depth);

}  // namespace ko3d
