#pragma once
// The stock as a height field: a grid of square cells over the stock box,
// each holding the top of the material left in it. A tool swept along a
// straight segment lowers every cell its cutting surface passes over; the
// work is proportional to the cells under the swept area.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "control/verify/engine/tool_profile.h"

namespace preview {

struct Point3 {
    double x = 0, y = 0, z = 0;
};

// One straight move of a tool, kept whole so that it can wait in a queue
// and be cut later, band of rows by band of rows.
struct ToolMove {
    Point3 from, to;  // tips
    ToolProfile tool;
    uint32_t colour = 0;  // of the cells it cuts
};

class HeightField {
public:
    static constexpr uint32_t kStockColour = 0xB4B4BE;

    // Covers the box from `corner` (X, Y minimum, Z bottom) with `size`;
    // the cell is `cell` unless that would need more than `maxCells`, then
    // it grows until the grid fits.
    void Reset(const Point3& corner, const Point3& size, double cell, std::size_t maxCells);

    // Lowers the material under the tool moving from `from` to `to`
    // (tips); cut cells take `colour`.
    void Cut(const Point3& from, const Point3& to, const ToolProfile& tool, uint32_t colour);
    void Cut(const ToolMove& move);
    // A rectangle of cells: rows and columns from the first to before the
    // end.
    struct Tile {
        int rowBegin, rowEnd, columnBegin, columnEnd;
    };
    // The same, on the cells of `tile` only: no other cell is read or
    // written, so disjoint tiles may be cut on several threads at once.
    // Changed rows are not marked.
    void CutTile(const ToolMove& move, const Tile& tile);
    // The same for a move whose Reach is known.
    void CutTile(const ToolMove& move, const Tile& reach, const Tile& tile);
    // The cells the move can cut; false when it cuts nothing (above the
    // stock's top, or beside the stock).
    bool Reach(const ToolMove& move, Tile& reach) const;

    // Rows that may have changed since the last TakeChangedRows (all of
    // them after Reset): false when none did.
    void MarkChangedRows(int first, int last);
    bool TakeChangedRows(int& first, int& count);

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    double Cell() const { return cell_; }
    const Point3& Corner() const { return corner_; }
    double Top() const { return top_; }
    double Bottom() const { return corner_.z; }
    // Top of the material in cell (i, j); i along X.
    float HeightAt(int i, int j) const { return heights_[Index(i, j)]; }
    const std::vector<float>& Heights() const { return heights_; }
    const std::vector<uint32_t>& Colours() const { return colours_; }

private:
    std::size_t Index(int i, int j) const { return static_cast<std::size_t>(j) * columns_ + i; }
    int RowOf(double y) const;
    int ColumnOf(double x) const;

    Point3 corner_;
    double top_ = 0;
    double cell_ = 1;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<float> heights_;
    std::vector<uint32_t> colours_;
    int changedFirst_ = 0;
    int changedLast_ = -1;
};

}  // namespace preview
