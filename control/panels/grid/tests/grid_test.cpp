/*
 * Exercises the table control's cell calls on grids that are never shown. Each test sizes a grid
 * first, since cells outside its rows and columns are ignored, then selects a range, changes it
 * and reads it back. Results are read through the grid's own getters and, for alignment, spans and
 * fonts, through the underlying QTableWidget.
 */
#include <gtest/gtest.h>

#include "control/panels/grid/vs_flex_grid.h"

namespace {

TEST(FlexGrid, CellPropertiesActOnTheSelectedRange) {
    CVSFlexGrid grid;
    grid.SetRows(3);
    grid.SetCols(4);
    EXPECT_EQ(grid.GetRows(), 3);
    grid.SetTextMatrix(1, 2, "X 1.0000 in");
    EXPECT_EQ(grid.GetTextMatrix(1, 2), "X 1.0000 in");
    EXPECT_EQ(grid.GetTextMatrix(5, 5), "");
    grid.Select(1, 0, 2, 1);
    grid.SetCellBackColor(rgb(247, 243, 233));
    grid.SetCellForeColor(rgb(128, 0, 0));
    // Row 2, column 1 is the far corner of the coloured range, so finding the colours there shows
    // that more than the first cell was changed.
    grid.Select(2, 1);
    EXPECT_EQ(grid.GetCellBackColor(), rgb(247, 243, 233));
    EXPECT_EQ(grid.GetCellForeColor(), rgb(128, 0, 0));
    grid.Select(0, 3);
    EXPECT_EQ(grid.GetCellForeColor(), rgb(0, 0, 0)) << "outside the range: the grid's colour";
    long r1, c1, r2, c2;
    grid.GetSelection(r1, c1, r2, c2);
    EXPECT_EQ(r1, 0);
    EXPECT_EQ(c2, 3);
}

TEST(FlexGrid, AlignmentMergingAndFonts) {
    CVSFlexGrid grid;
    grid.SetRows(2);
    grid.SetCols(3);
    grid.SetColAlignment(1, GRID_ALIGN_RIGHT);
    grid.SetTextMatrix(0, 1, "t");
    EXPECT_EQ(grid.item(0, 1)->textAlignment(), static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));
    grid.Select(0, 0, 0, 2);
    grid.SetCellFontBold(true);
    grid.MergeSelection();
    EXPECT_EQ(grid.columnSpan(0, 0), 3);
    EXPECT_TRUE(grid.item(0, 2)->font().bold());
}

}  // namespace
