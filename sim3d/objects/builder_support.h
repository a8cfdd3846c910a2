#pragma once
// What the builders share: the pending record and its catalogue row, the
// work matrix, the standard placement, reading a model with its message,
// wrapping a model in a clump of its own, and the record's appearance.

#include <string>
#include <string_view>

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/objects/object_catalogue.h"

namespace ko3d {

koObjectData& PendingRecord(SimWindowContext& context);
// A record's name and type as text (at most 32 bytes, NUL or not).
std::string RecordName(const koObjectData& record);
std::string RecordType(const koObjectData& record);
// Modes 1 and 3, and 2 and 4.
bool IsProductionLineMode(int mode);
bool IsCellMode(int mode);
// Ends the clump being built; a failure shows the level-3 end message.
RwClump EndClumpReported();
// The catalogue row of the pending record's typeIndex, or null.
ObjectTypeEntry* PendingRow(SimWindowContext& context);
// The process-wide current render-window mode.
int CurrentSimMode();

// The context's work matrix, created on first use.
RwMatrix WorkMatrix(SimWindowContext& context);
// Translate the work matrix to (x, h, z) replacing it, turn it about y and
// set the clump's joint from it.
void PlaceClump(SimWindowContext& context, RwClump clump, float x, float h, float z, float rotation);
// Sets the clump's joint to a translation, optionally followed by a rotation
// about an axis (degrees) and a scaling, all in the part's own frame.
void SetJointTranslation(RwClump clump, float x, float y, float z);

// A name that came from a record or a host turned into a file name: a path
// separator or ".." would reach outside the resource folder.
bool IsPlainFileName(std::string_view fileName);

// Reads a model through the search path; on failure shows "Cannot read
// script %s" (level 5) naming it and returns 0. A name that is not a plain
// file name fails the same way.
RwClump ReadModelReported(std::string_view fileName);
// Reads a model without a message (0 when missing or not a plain name).
RwClump ReadModelQuiet(std::string_view fileName);
// A new clump: a vertex at its origin, then the model included. 0 when ending
// it fails, after endMessage (level 3) when one is given.
RwClump WrapModel(RwClump model, const char* endMessage);
inline constexpr const char* kClumpEndMessage = "CREATOBJ Error: RwClumpEnd is NULL !";

// Reads a texture; an unreadable one shows "Cannot read bitmap %s" (5).
RwTexture ReadBitmapReported(std::string_view fileName);

// A COLORREF as red, green, blue in 0..1.
struct Rgb {
    float r = 0, g = 0, b = 0;
};
Rgb ColorRefToRgb(std::int32_t colorRef);
// Surface and opacity of procedural parts by the record's material, then its
// colour, into the modelling state.
void ApplyRecordAppearance(const koObjectData& record);
// Colours every polygon of the clump (its own polygons only).
void SetClumpColor(RwClump clump, float r, float g, float b);

}  // namespace ko3d
