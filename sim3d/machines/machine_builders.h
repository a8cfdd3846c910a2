#pragma once
// Catalogue builders of the CNC machine models: the generic model put into
// its starting state for the robot-driven or the stand-alone configuration.

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

RwClump BuildPellion(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildQxt(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump Build3000Vdk(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildQxm(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildTarkRouter(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump Build1000Vdr(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildSvdr(SimWindowContext& context, float x, float y, float z, float rotation);
// The machines of the other firm: one configuration.
RwClump BuildPcMill(SimWindowContext& context, float x, float y, float z, float rotation);
RwClump BuildPcTurn(SimWindowContext& context, float x, float y, float z, float rotation);

// Puts the builders into the catalogue's rows.
void InstallMachineBuilders();

}  // namespace ko3d
