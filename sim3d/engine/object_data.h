#pragma once
// The record of one scene object: the root clump's user data, written to
// scene files and handed across the automation interface with exactly this
// layout, so its field order and widths are fixed (144 bytes, little-endian).

#include <cstddef>
#include <cstdint>

#include "sim3d/render/rwl.h"

namespace ko3d {

struct koObjectData {
    char name[32] = {};      // one word, at most 31 characters, unique in the scene
    char type[32] = {};      // catalogue type name
    std::int32_t intId = 0;  // non-zero and unique; the host names objects by it
    std::int32_t extId = 0;  // 0 when none
    float scale[3] = {};
    std::int32_t placement = 0;
    float slideLength = 0;
    std::int32_t capacity = 0;
    std::int32_t digitalInput = 0;
    std::int32_t approachVertex = 0;
    std::int32_t showText = 0;
    std::int32_t envelopeShown = 0;
    std::int32_t typeIndex = 0;
    std::int32_t material = 0;
    RwClump linkedClump = 0;              // a 32-bit handle, so the record keeps its size on 64 bits
    std::int32_t productionLine[3] = {};  // the production line's own words; never stored or copied out
    RwClump clump = 0;                    // only in the copy handed to a host: the object's root clump
    std::int32_t color = 0;  // COLORREF of procedural parts (red in the low byte); a weld plate's palette code
};

static_assert(sizeof(koObjectData) == 144, "scene files and the automation interface carry 144 bytes");
static_assert(offsetof(koObjectData, intId) == 64);
static_assert(offsetof(koObjectData, scale) == 72);
static_assert(offsetof(koObjectData, placement) == 84);
static_assert(offsetof(koObjectData, typeIndex) == 112);
static_assert(offsetof(koObjectData, linkedClump) == 120);
static_assert(offsetof(koObjectData, productionLine) == 124);
static_assert(offsetof(koObjectData, clump) == 136);
static_assert(offsetof(koObjectData, color) == 140);

}  // namespace ko3d
