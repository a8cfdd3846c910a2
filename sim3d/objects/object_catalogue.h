#pragma once
// The catalogue of object types: which model file or builder makes an
// object, where it stands, how far a robot of the type reaches, how many
// parts it holds and where robots serve it. One table for the process; the
// builders rewrite rows of it at run time (model variants, connect points).

#include <array>
#include <cstdint>
#include <string_view>

#include "sim3d/render/rwl.h"

namespace ko3d {

struct SimWindowContext;

// Makes the model of a new object from the context's pending record at a
// position (metres, y up) turned by a rotation about y (degrees); returns the
// root clump, or 0 on failure. The caller attaches the record and adds the
// clump to the scene.
using ObjectBuilder = RwClump (*)(SimWindowContext& context, float x, float y, float z, float rotation);

struct ObjectTypeEntry {
    char typeName[32];
    char modelFile[512];  // a single blank or empty when built procedurally
    char bitmap1[512];
    char bitmap2[512];
    std::int32_t level;              // index into kHeightTable
    std::int32_t alwaysConnectable;  // read as a 16-bit value
    float reach;                     // above 0.01: a robot-like device
    ObjectBuilder builder;           // null: the type cannot be instantiated
    std::int32_t capacity;
    float connectPoint[3];
};

inline constexpr int kObjectTypeCount = 158;
using ObjectTypeRows = std::array<ObjectTypeEntry, kObjectTypeCount>;

// Heights of the levels and placements, metres.
inline constexpr float kHeightTable[4] = {0.0f, 0.8f, 1.2f, 1.5f};
// The height of a level or placement; one outside 0..3 counts as 0, so a bad
// record never reads past the table.
float HeightOfLevel(int level);

ObjectTypeRows& ObjectTypeTable();
// Back to the rows the process started with (tests, a fresh engine).
void ResetObjectTypeTable();

// The row of a type name, byte-wise and case-sensitive; -1 when none.
int FindObjectType(std::string_view typeName);
// The row, or null for an index outside the table.
ObjectTypeEntry* ObjectTypeRow(int index);

// PART, CYLINDER, HCYLINDER, BOX, TEMPLATE, PART1_0..PART4_0, BALL,
// DEMO_PART, WELDBOX, WPLATE1 and every CIMPART* and USER* type: may be
// dropped onto any object and stands at the picked height.
bool IsLoosePartType(std::string_view typeName);

}  // namespace ko3d
