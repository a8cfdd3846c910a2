#pragma once
// The program's table control: cell texts, colours, fonts and alignment,
// set through the calls the operator windows use. The cell properties act
// on the range last given to Select, as the program's tables expect.
// Colours are 0x00BBGGRR words; rows and columns count from 0.

#include <QTableWidget>
#include <cstdint>
#include <string>

using ColorRef = std::uint32_t;

constexpr ColorRef rgb(int r, int g, int b) {
    return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
QColor color_from_ref(ColorRef c);
ColorRef ref_from_color(const QColor& c);

// Alignment numbers of the callers.
enum GridAlignment : long {
    GRID_ALIGN_LEFT = 1,
    GRID_ALIGN_RIGHT_CENTER = 3,
    GRID_ALIGN_CENTER = 4,
    GRID_ALIGN_RIGHT = 7
};

class CVSFlexGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit CVSFlexGrid(QWidget* parent = nullptr);

    // Creates the table as a child of `parent` with the given id and place.
    bool Create(const std::string& name, const QRect& rect, QWidget* parent, int id);

    void SetFontSize(float points);
    void SetFontBold(bool bold);
    long GetRows() const { return rowCount(); }
    void SetRows(long rows);
    long GetCols() const { return columnCount(); }
    void SetCols(long cols);
    void SetLong12(long value) { long12_ = value; }
    void SetBackColor(ColorRef c);
    void SetForeColor(ColorRef c);
    ColorRef GetBackColor() const { return back_; }

    ColorRef GetCellBackColor() const;
    void SetCellBackColor(ColorRef c);
    ColorRef GetCellForeColor() const;
    void SetCellForeColor(ColorRef c);
    void SetCellAlignment(long alignment);
    void SetCellFontSize(float points);
    void SetCellFontBold(bool bold);
    // Joins the selected range into one cell showing the first cell's text.
    void MergeSelection();
    void SetBool88(bool value) { bool88_ = value; }

    long GetClientWidth() const;
    long GetClientHeight() const;
    void SetColAlignment(long col, long alignment);
    void SetColWidth(long col, long width);
    void SetRowHeight(long row, long height);

    std::string GetTextMatrix(long row, long col) const;
    void SetTextMatrix(long row, long col, const std::string& text);

    // The range the cell properties act on; the second corner defaults to the first.
    void Select(long row, long col, long row2 = -1, long col2 = -1);
    void GetSelection(long& row1, long& col1, long& row2, long& col2) const;
    void AutoSizeColumns(long firstCol = 0);

private:
    QTableWidgetItem* Cell(long row, long col);
    const QTableWidgetItem* CellOrNull(long row, long col) const;
    template <typename F>
    void ForSelected(F&& apply);

    long selRow1_ = 0, selCol1_ = 0, selRow2_ = 0, selCol2_ = 0;
    ColorRef back_ = rgb(255, 255, 255);
    ColorRef fore_ = rgb(0, 0, 0);
    long long12_ = 0;
    bool bool88_ = false;
};

Qt::Alignment qt_alignment(long alignment);
