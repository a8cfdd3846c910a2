#pragma once
// The kinematics rows of the robots, stations, slides and machine models the
// 3D control moves: part tags of the links, joint axes, link lengths and the
// working envelope. One table for the process; the builders change fields of
// it at run time (model variants, slide tags), tests reset it.

#include <array>
#include <cstdint>
#include <string_view>

namespace ko3d {

struct KinematicsEntry {
    char Name[32];
    std::int32_t Kind;
    std::int32_t PartTag[9];   // 1 base, 2..6 joints 1..5, 7 last link, 8 and 9 fingers; 0 none
    std::int32_t AxisCode[6];  // 1 X, 2 Y, 3 Z, 0 none
    float reserved[2];
    float ToolHeightOffset;  // metres
    float BaseHeightOffset;  // metres
    float UpperArm;          // micrometres (KOXY, KO_X, GENTRY: as stored)
    float ForeArm;
    float ToolLength;
    float ShoulderOffset;
    float LateralOffset;
    float ShoulderHeight;
    float ElbowLimit;  // radians
    float EnvelopeOuter;
    float EnvelopeInner;
    float BaseMin;  // degrees
    float BaseMax;
};

inline constexpr int kKinematicsRowCount = 38;
using KinematicsRows = std::array<KinematicsEntry, kKinematicsRowCount>;

KinematicsRows& KinematicsTable();
void ResetKinematicsTable();

// The row whose Name equals name exactly; every name starting with "LSB" is
// the LSB row. -1 when none.
int FindKinematicsIndex(std::string_view name);
// The row of a name, or null.
KinematicsEntry* FindKinematicsRow(std::string_view name);
// PartTag entry n (1..6) of the name's row; -1 for an unknown name or n.
int GetKinematicsTag(std::string_view name, int n);
// The kind of the name's row, 0 for a name without one.
int KinematicsKindOf(std::string_view name);

}  // namespace ko3d
