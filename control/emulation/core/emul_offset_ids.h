#pragma once
// The cell ids of the OFFSET screen's value cells, and where they live: a
// tool offset cell's id is its register number (1..32, eight a page); a work
// coordinate cell's id is k x n + a + 1 for coordinate k (0 the common shift
// "(EXT)", 1..6 G54..G59) and axis a of n axes, four coordinates a page.

namespace emul {

inline constexpr int kToolOffsetRegisters = 32;
inline constexpr int kToolOffsetsPerPage = 8;
inline constexpr int kWorkCoordinates = 7;  // 00 (EXT), 01 .. 06 (G54 .. G59)
inline constexpr int kCoordinatesPerPage = 4;

constexpr int tool_offset_page(int reg) { return (reg - 1) / kToolOffsetsPerPage; }

constexpr int work_offset_id(int coord, int axis, int axes) { return coord * axes + axis + 1; }
constexpr int work_offset_coord(int id, int axes) { return (id - 1) / axes; }
constexpr int work_offset_axis(int id, int axes) { return (id - 1) % axes; }
constexpr int work_coord_page(int coord) { return coord > 3 ? 1 : 0; }

}  // namespace emul
