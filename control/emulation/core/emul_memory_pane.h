/*
 * Stores what the screens draw through the EmulGrid and EmulScreenPane interfaces and gives it
 * back for inspection. Methods outside those interfaces, such as Writes, Placed and Merged, show
 * the outcome of a drawing. Clock, time text, size and colour scheme stay fixed until a setter
 * changes them, so a drawing does not depend on the system. Calling ResetWrites before a redraw
 * and Writes after it gives the cost of that redraw alone.
 */
#pragma once
// A screen pane without windows: grids held in memory that count their
// writes. The headless runner, the tests and the benchmark draw the screens
// into it; the cell writes it counts are what a window would repaint.

#include <array>
#include <map>
#include <string>
#include <utility>

#include "control/emulation/core/emul_frame_layout.h"
#include "control/emulation/core/emul_memory_editor.h"
#include "control/emulation/core/emul_screen_pane.h"

namespace emul {

// A new grid has no rows or columns, so SetRows and SetCols must come before the first cell write,
// or that write is lost.
class MemoryGrid : public EmulGrid {
public:
    int Rows() const override { return rows_; }
    int Cols() const override { return cols_; }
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
    void SetBackColour(Colour colour) override { back_ = colour; }
    void SetForeColour(Colour colour) override { fore_ = colour; }
    void SetSelectionColours(Colour back, Colour fore) override;
    void SetMergeCells(bool on) override { merge_ = on; }
    // Accepted and dropped: only the grid-wide merge switch is kept.
    void SetMergeRow(int /*row*/, bool /*on*/) override {}
    void Select(int row, int col, int row2, int col2) override;
    void GetSelection(int& row, int& col, int& row2, int& col2) const override;
    void SetCellPicture(int row, int col, int picture) override;
    int CellPicture(int row, int col) const override;
    void SetCellPictureAlignment(int row, int col, int alignment) override;
    int CellPictureAlignment(int row, int col) const override;
    void SetColAlignment(int /*col*/, int /*alignment*/) override {}
    // Kept apart from the cells: the column is not checked against Cols(), and the width survives
    // a smaller SetCols. ColWidth gives 0 for a column never set.
    void SetColWidth(int col, int width) override { widths_[col] = width; }
    void SetRowHeight(int row, int height) override { heights_[row] = height; }
    int ClientWidth() const override { return clientWidth_; }
    int ClientHeight() const override { return clientHeight_; }

    // Takes twips as they are; the pane's Place does the conversion from pixels.
    void SetClientSize(int width, int height) {
        clientWidth_ = width;
        clientHeight_ = height;
    }
    int ColWidth(int col) const;
    // The height last set for the row; -1 when none was.
    int RowHeight(int row) const;
    bool Merged() const { return merge_; }
    Colour Fore() const { return fore_; }
    std::pair<Colour, Colour> SelectionColours() const { return {selBack_, selFore_}; }
    float FontSize() const { return fontSize_; }
    bool FontBold() const { return fontBold_; }
    // Cell texts and colours written (changes of the cells' look).
    int Writes() const { return writes_; }
    void ResetWrites() { writes_ = 0; }

private:
    // The defaults are what At creates on the first write, and they match what the getters return
    // for a cell that does not exist.
    struct Cell {
        std::string text;
        Colour fore = 0, back = 0;
        bool hasFore = false, hasBack = false;
        int id = 0;
        int picture = 0, pictureAlign = PICTURE_CENTRE;
    };
    const Cell* Find(int row, int col) const;
    Cell* At(int row, int col);

    int rows_ = 0, cols_ = 0;
    // Keyed by row, then column, and holding only cells that were written: three texts in a grid
    // of 100 rows make three entries.
    std::map<std::pair<int, int>, Cell> cells_;
    std::map<int, int> widths_;
    std::map<int, int> heights_;
    Colour back_ = 0, fore_ = 0, selBack_ = 0, selFore_ = 0;
    bool merge_ = false;
    float fontSize_ = 0;
    bool fontBold_ = false;
    int selRow_ = 0, selCol_ = 0, selRow2_ = 0, selCol2_ = 0;
    int clientWidth_ = 0, clientHeight_ = 0;
    int writes_ = 0;
};

class MemoryScreenPane : public EmulScreenPane {
public:
    MemoryScreenPane();

    // The grids live in a fixed array, so the reference holds as long as the pane does. A control
    // outside the array throws.
    EmulGrid& Grid(PaneControl control) override { return grids_.at(control); }
    MemoryGrid& Memory(PaneControl control) { return grids_.at(control); }
    // Looked up at each call, so SetScheme affects the next query; colours already written to
    // cells stay until the screen draws them again.
    Colour ScreenColour(int number) const override { return colour_scheme(scheme_).screen.at(number); }
    // Unaffected by Place, so a screen can always work from the original layout; Placed gives the
    // current one.
    PaneRect InitialRect(PaneControl control) const override { return initial_.at(control); }
    // A placed grid's client area is its place, as a window's would be.
    void Place(PaneControl control, const PaneRect& rect) override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int InitialHeight() const override { return initialHeight_; }
    std::string LocalTimeText() const override { return time_; }
    // Moves only through SetNowMs, which lets a caller step through timed behaviour without
    // waiting.
    uint64_t NowMs() const override { return nowMs_; }
    void SetNowMs(uint64_t ms) { nowMs_ = ms; }
    // Only counts the requests, as there are no bars to hide.
    void HideMainBars() override { ++barsHidden_; }
    EmulWordEditor* ProgramEditor() override { return &editor_; }
    MemoryWordEditor& Editor() { return editor_; }

    void SetScheme(int scheme) { scheme_ = scheme; }
    // Leaves InitialHeight and the grids' client areas alone; those areas change only when the
    // grids are placed again.
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    void SetTime(const std::string& text) { time_ = text; }
    const PaneRect& Placed(PaneControl control) const { return placed_.at(control); }
    int BarsHidden() const { return barsHidden_; }
    int Writes() const;
    void ResetWrites();

private:
    std::array<MemoryGrid, CTRL_COUNT> grids_;
    std::array<PaneRect, CTRL_COUNT> initial_{};
    // Starts equal to initial_, so Placed is meaningful before the first Place.
    std::array<PaneRect, CTRL_COUNT> placed_{};
    int scheme_ = 0;
    int width_ = 0, height_ = 0, initialHeight_ = 0;
    std::string time_ = "12: 00: 00";
    int barsHidden_ = 0;
    MemoryWordEditor editor_;
    uint64_t nowMs_ = 0;
};

}  // namespace emul
