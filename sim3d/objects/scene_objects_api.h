#pragma once
// Scene objects of the catalogue's types: staged, created at a click or a
// location, deleted at a click, renamed, numbered and coloured. The Sim*
// functions work on the current render-window context and return 0 without
// one.

#include <cstdint>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

int SimCreateOnNextClick(const koObjectData& record);
int SimCreateAtLocation(const koObjectData& record, float x, float y, float z, int render);
// mouse: client x in the low, y in the high 16 bits.
int CreateSceneObject(SimWindowContext& context, CameraView& view, std::uint32_t mouse, bool atClick, float x, float y,
                      float z, int render);
int DeleteObjectOnClick(SimWindowContext& context, CameraView& view, std::uint32_t mouse);

int SimSetObjectName(int intId, const char* newName);
int SimSetExternalID(int intId, int extId);
// Replaces base (room for 32 bytes) by the first free name base1, base2, ...
int SimGetNewName(char* base);
int SimSetObjectColor(int intId, std::int32_t colorRef);
int SimSetPartColor(int extId, std::int32_t colorRef);

// The weld marker palette: red, green, blue for a plate's colour code.
void WeldMarkerColor(int code, float rgb[3]);

}  // namespace ko3d
