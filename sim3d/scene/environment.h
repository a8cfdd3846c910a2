#pragma once
// The environment every scene stands in: the floor, the building around it
// (low wall, glass band, upper wall), the land under everything, the origin
// marker and the cameras' backdrop, modelled from the context's settings.

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// Throws the environment clumps away and models them again: 1, or 0 when
// the origin marker cannot be made. A floor side of 0 builds nothing.
int BuildEnvironment(SimWindowContext& context);
// Takes the backdrop off every view's camera and puts the one the settings
// name back (a picture, the backdrop colour, or plain grey when hidden).
void RebuildBackdrop(SimWindowContext& context);
// Destroys the environment clumps and the backdrop image.
void FreeEnvironment(SimWindowContext& context);

// Automation SetObjectTecxture: another texture on the "Floor", "Wall" or
// "Land" clump or the "Backdrop" of the current window (1), or 0 with a
// message when the file is not in the resource folder's Textures/<item>.
int SimSetObjectTecxture(const char* item, const char* file);
int SimGetFloorSize(float* x, float* z);

// A Windows colour value (red in the low byte) as three floats 0..1.
void ColorOfColorRef(std::int32_t colorRef, float rgb[3]);

}  // namespace ko3d
