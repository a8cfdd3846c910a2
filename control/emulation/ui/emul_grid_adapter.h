#pragma once
// One of the CRT pane's six grids as the screens draw into it: the
// program's table control with what the emulated screens add to it: a
// selected cell drawn in its own colours (22, 23), merging of equal cells
// (62, per row 122), cell ids (20), cell pictures with their alignment
// (49, 50) and sizes in twips, 15 to a pixel. The
// mouse selects nothing; only the screens move the field cursor.

#include <QStyledItemDelegate>

#include "control/emulation/core/emul_grid.h"
#include "control/panels/grid/vs_flex_grid.h"

namespace emul {

class EmulGridAdapter : public EmulGrid {
public:
    explicit EmulGridAdapter(CVSFlexGrid& grid);
    ~EmulGridAdapter() override;

    int Rows() const override;
    int Cols() const override;
    void SetRows(int rows) override;
    void SetCols(int cols) override;
    std::string Text(int row, int col) const override;
    void SetText(int row, int col, const std::string& text) override;
    Colour CellFore(int row, int col) const override;
    void SetCellFore(int row, int col, Colour colour) override;
    Colour CellBack(int row, int col) const override;
    void SetCellBack(int row, int col, Colour colour) override;
    int CellId(int row, int col) const override;
    void SetCellId(int row, int col, int id) override;
    void SetFont(float points, bool bold) override;
    void SetBackColour(Colour colour) override;
    void SetForeColour(Colour colour) override;
    void SetSelectionColours(Colour back, Colour fore) override;
    void SetMergeCells(bool on) override;
    void SetMergeRow(int row, bool on) override;
    void Select(int row, int col, int row2, int col2) override;
    void GetSelection(int& row, int& col, int& row2, int& col2) const override;
    void SetCellPicture(int row, int col, int picture) override;
    int CellPicture(int row, int col) const override;
    void SetCellPictureAlignment(int row, int col, int alignment) override;
    int CellPictureAlignment(int row, int col) const override;
    void SetColAlignment(int col, int alignment) override;
    void SetColWidth(int col, int width) override;
    void SetRowHeight(int row, int height) override;
    int ClientWidth() const override;
    int ClientHeight() const override;

    CVSFlexGrid& Control() { return grid_; }
    bool IsSelected(int row, int col) const;
    // Where a picture of `size` is drawn in the cell, in viewport pixels.
    QRect PicturePlace(int row, int col, QSize size) const;
    Colour SelectionBack() const { return selBack_; }
    Colour SelectionFore() const { return selFore_; }

private:
    void MergeRow(int row);
    // The cell's item, made when missing; null outside the grid.
    QTableWidgetItem* Cell(int row, int col);

    CVSFlexGrid& grid_;
    Colour selBack_ = 0, selFore_ = 0xFFFFFF;
    bool merge_ = false;
    std::vector<bool> mergeRows_;
    int row1_ = 0, col1_ = 0, row2_ = 0, col2_ = 0;
};

}  // namespace emul
