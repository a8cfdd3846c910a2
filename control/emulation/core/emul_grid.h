#pragma once
// What the emulated screens need of a grid control: cell texts, per-cell
// colours and ids, one selected range with its own colours, merging of
// equal cells, fonts and sizes. The screen pane gives its six grids through
// this, so the screens draw without knowing the window toolkit; tests give
// an in-memory grid that counts its writes. Colours are 0x00BBGGRR words.

#include <cstdint>
#include <string>

namespace emul {

using Colour = std::uint32_t;

constexpr Colour make_colour(int r, int g, int b) {
    return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// Column alignment codes of the grid control (vertically centred).
enum GridAlign { ALIGN_LEFT = 1, ALIGN_CENTRE = 4, ALIGN_RIGHT = 7 };
// Where a cell's picture sits: the alignment codes plus centre-bottom.
enum PictureAlign { PICTURE_LEFT = 1, PICTURE_CENTRE = 4, PICTURE_CENTRE_BOTTOM = 5, PICTURE_RIGHT = 7 };

class EmulGrid {
public:
    virtual ~EmulGrid() = default;

    virtual int Rows() const = 0;
    virtual int Cols() const = 0;
    virtual void SetRows(int rows) = 0;
    virtual void SetCols(int cols) = 0;

    virtual std::string Text(int row, int col) const = 0;
    virtual void SetText(int row, int col, const std::string& text) = 0;
    virtual Colour CellFore(int row, int col) const = 0;
    virtual void SetCellFore(int row, int col, Colour colour) = 0;
    virtual Colour CellBack(int row, int col) const = 0;
    virtual void SetCellBack(int row, int col, Colour colour) = 0;
    // The cell's id (user data); 0 for a cell that is no field.
    virtual int CellId(int row, int col) const = 0;
    virtual void SetCellId(int row, int col, int id) = 0;

    virtual void SetFont(float points, bool bold) = 0;
    virtual void SetBackColour(Colour colour) = 0;
    virtual void SetForeColour(Colour colour) = 0;
    // The selected cells' background and text (properties 22 and 23).
    virtual void SetSelectionColours(Colour back, Colour fore) = 0;
    // Cells of equal text joined (property 62) and per row (122).
    virtual void SetMergeCells(bool on) = 0;
    virtual void SetMergeRow(int row, bool on) = 0;

    virtual void Select(int row, int col, int row2, int col2) = 0;
    virtual void GetSelection(int& row, int& col, int& row2, int& col2) const = 0;

    // A cell's picture by resource id (0 removes it) and where it sits
    // (PictureAlign, centre by default). A grid that shows no pictures
    // keeps none.
    virtual void SetCellPicture(int /*row*/, int /*col*/, int /*picture*/) {}
    virtual int CellPicture(int /*row*/, int /*col*/) const { return 0; }
    virtual void SetCellPictureAlignment(int /*row*/, int /*col*/, int /*alignment*/) {}
    virtual int CellPictureAlignment(int /*row*/, int /*col*/) const { return PICTURE_CENTRE; }

    virtual void SetColAlignment(int col, int alignment) = 0;
    // Sizes in the grid's own units (twips for the emulation's grids).
    virtual void SetColWidth(int col, int width) = 0;
    virtual void SetRowHeight(int row, int height) = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
};

}  // namespace emul
