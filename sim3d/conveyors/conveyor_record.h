#pragma once
// A conveyor as hosts describe it: a closed path of straights and quarter
// turns, with control points (stations) in the conveyor's own frame. The
// first 72 bytes follow the scene-object record's layout; the two arrays
// are native pointers (the caller's memory on the way in, the slot's own
// copies once defined).

#include <cstddef>
#include <cstdint>

#include "sim3d/render/rwl.h"

namespace ko3d {

struct ConveyerPartItem {
    std::int32_t kind = 0;  // 0..3 a quarter turn, 4 and 5 a straight, higher ignored
    float length = 0;       // straights, metres
};
static_assert(sizeof(ConveyerPartItem) == 8);

struct ConveyerControlPoint {
    float x = 0, z = 0;           // the conveyor's frame
    std::int32_t station = 0;     // 0: no station
    std::uint8_t lineWords[12] = {};  // the production line's palette state
};
static_assert(sizeof(ConveyerControlPoint) == 24);

struct ConveyerRecord {
    char name[32] = {};
    char type[32] = {};  // "CNV"
    std::int32_t intId = 0;
    std::int32_t extId = 0;
    std::int32_t noLegs = 0;          // 0: straights stand on legs
    std::int32_t startDirection = 0;  // 0..3
    float width = 0;
    float radius = 0;  // of the quarter turns
    std::int32_t numParts = 0;
    std::int32_t numControlPoints = 0;
    ConveyerPartItem* parts = nullptr;
    ConveyerControlPoint* controlPoints = nullptr;
};
static_assert(offsetof(ConveyerRecord, intId) == 64);
static_assert(offsetof(ConveyerRecord, noLegs) == 72);
static_assert(offsetof(ConveyerRecord, numControlPoints) == 92);
static_assert(offsetof(ConveyerRecord, parts) == 96);

// One end of a 2D connection line: an object (for a conveyor, one of its
// stations) and the line's colour; the control fills in the clump.
struct ConnectionItem {
    std::int32_t intId = 0;
    std::int32_t station = 0;  // a conveyor's station tag
    std::int32_t color = 0;    // COLORREF, red in the low byte
    RwClump clump = 0;
};
static_assert(sizeof(ConnectionItem) == 16);

}  // namespace ko3d
