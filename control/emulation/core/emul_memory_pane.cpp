/*
 * Keeps each grid as a sparse map of cells and gives the pane one grid per control. Cell reads go
 * through Find, which does not create a cell, so each getter supplies a default. Cell writes go
 * through At, which rejects positions outside the grid and creates the cell on first use. Changes
 * to a cell's text, colours or picture raise the grid's counter, which the pane sums.
 */
#include "control/emulation/core/emul_memory_pane.h"

#include <algorithm>

namespace emul {

void MemoryGrid::SetRows(int rows) {
    rows_ = std::max(0, rows);
    // Find does not check the bounds, so cells cut off here must go; otherwise their old text
    // could still be read, and would return when the grid grows again.
    std::erase_if(cells_, [&](const auto& cell) { return cell.first.first >= rows_; });
}

void MemoryGrid::SetCols(int cols) {
    cols_ = std::max(0, cols);
    std::erase_if(cells_, [&](const auto& cell) { return cell.first.second >= cols_; });
}

const MemoryGrid::Cell* MemoryGrid::Find(int row, int col) const {
    const auto it = cells_.find({row, col});
    return it == cells_.end() ? nullptr : &it->second;
}

MemoryGrid::Cell* MemoryGrid::At(int row, int col) {
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_) return nullptr;
    // Inserts a default cell when there is none. The pointer stays good while other cells are
    // added, since map nodes do not move.
    return &cells_[{row, col}];
}

std::string MemoryGrid::Text(int row, int col) const {
    const Cell* cell = Find(row, col);
    return cell ? cell->text : std::string();
}

void MemoryGrid::SetText(int row, int col, const std::string& text) {
    if (Cell* cell = At(row, col)) {
        cell->text = text;
        // Counts writes, not differences: setting the same text twice counts two. A write outside
        // the grid counts nothing.
        ++writes_;
    }
}

Colour MemoryGrid::CellFore(int row, int col) const {
    const Cell* cell = Find(row, col);
    // The flag is needed because 0 is itself a colour. Cells without their own colour follow later
    // changes of the grid's colour.
    return cell && cell->hasFore ? cell->fore : fore_;
}

void MemoryGrid::SetCellFore(int row, int col, Colour colour) {
    if (Cell* cell = At(row, col)) {
        cell->fore = colour;
        cell->hasFore = true;
        ++writes_;
    }
}

Colour MemoryGrid::CellBack(int row, int col) const {
    const Cell* cell = Find(row, col);
    return cell && cell->hasBack ? cell->back : back_;
}

void MemoryGrid::SetCellBack(int row, int col, Colour colour) {
    if (Cell* cell = At(row, col)) {
        cell->back = colour;
        cell->hasBack = true;
        ++writes_;
    }
}

int MemoryGrid::CellId(int row, int col) const {
    const Cell* cell = Find(row, col);
    return cell ? cell->id : 0;
}

void MemoryGrid::SetCellId(int row, int col, int id) {
    // Not counted, as the id does not alter the cell's look.
    if (Cell* cell = At(row, col)) cell->id = id;
}

void MemoryGrid::SetCellPicture(int row, int col, int picture) {
    if (Cell* cell = At(row, col)) {
        cell->picture = picture;
        ++writes_;
    }
}

int MemoryGrid::CellPicture(int row, int col) const {
    const Cell* cell = Find(row, col);
    return cell ? cell->picture : 0;
}

void MemoryGrid::SetCellPictureAlignment(int row, int col, int alignment) {
    if (Cell* cell = At(row, col)) cell->pictureAlign = alignment;
}

int MemoryGrid::CellPictureAlignment(int row, int col) const {
    const Cell* cell = Find(row, col);
    return cell ? cell->pictureAlign : PICTURE_CENTRE;
}

void MemoryGrid::SetFont(float points, bool bold) {
    fontSize_ = points;
    fontBold_ = bold;
}

void MemoryGrid::SetSelectionColours(Colour back, Colour fore) {
    selBack_ = back;
    selFore_ = fore;
}

// Stored as given, neither ordered nor limited to the grid.
void MemoryGrid::Select(int row, int col, int row2, int col2) {
    selRow_ = row;
    selCol_ = col;
    selRow2_ = row2;
    selCol2_ = col2;
}

void MemoryGrid::GetSelection(int& row, int& col, int& row2, int& col2) const {
    row = selRow_;
    col = selCol_;
    row2 = selRow2_;
    col2 = selCol2_;
}

int MemoryGrid::ColWidth(int col) const {
    const auto it = widths_.find(col);
    return it == widths_.end() ? 0 : it->second;
}

int MemoryGrid::RowHeight(int row) const {
    const auto it = heights_.find(row);
    return it == heights_.end() ? -1 : it->second;
}

void MemoryScreenPane::Place(PaneControl control, const PaneRect& rect) {
    placed_.at(control) = rect;
    // The rectangle is in pixels, while the grid reports its client area in twips.
    grids_.at(control).SetClientSize(rect.width * kTwipsPerPixel, rect.height * kTwipsPerPixel);
}

MemoryScreenPane::MemoryScreenPane() : initial_(screen_dialog_rects()), placed_(screen_dialog_rects()) {
    width_ = kScreenPaneWidth;
    height_ = initialHeight_ = kScreenPaneHeight;
    // The one-row lines as the pane formats them at its first update.
    const std::array<std::pair<PaneControl, int>, 3> lines{{{CTRL_TITLE, 3}, {CTRL_STATUS, 6}, {CTRL_SOFTKEYS, 7}}};
    for (auto [control, cols] : lines) {
        grids_[control].SetRows(1);
        grids_[control].SetCols(cols);
    }
    // Until Place is called each grid reports the full pane width and 24 pixels of height,
    // whatever its initial rectangle.
    for (MemoryGrid& grid : grids_) grid.SetClientSize(width_ * kTwipsPerPixel, 24 * kTwipsPerPixel);
    // Has to follow the sizing above, since a write to a grid without rows is dropped. It counts,
    // so a new pane starts with one write.
    grids_[CTRL_STATUS].SetText(0, 4, "ALM");
}

int MemoryScreenPane::Writes() const {
    int writes = 0;
    for (const MemoryGrid& grid : grids_) writes += grid.Writes();
    return writes;
}

void MemoryScreenPane::ResetWrites() {
    for (MemoryGrid& grid : grids_) grid.ResetWrites();
}

}  // namespace emul
