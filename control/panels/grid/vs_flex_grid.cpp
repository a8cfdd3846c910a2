/*
 * Implements the table on QTableWidget, whose cells have no item until something is stored in
 * them. Select only records two corners; the cell setters then walk that range through ForSelected
 * and Cell, which creates missing items. The getters read the first corner through CellOrNull,
 * which creates nothing, and fall back to the grid's colours. Rows and columns must therefore be
 * set before the cells are filled or formatted, and Select must come before each change of range.
 */
#include "control/panels/grid/vs_flex_grid.h"

#include <QHeaderView>
#include <algorithm>

// Red sits in the lowest byte: 0x00E9F3F7 gives red 247, green 243 and blue 233.
QColor color_from_ref(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
ColorRef ref_from_color(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

// A number that is not in GridAlignment, such as 0, aligns left like GRID_ALIGN_LEFT.
Qt::Alignment qt_alignment(long alignment) {
    switch (alignment) {
    case GRID_ALIGN_LEFT: return Qt::AlignLeft | Qt::AlignVCenter;
    case GRID_ALIGN_CENTER: return Qt::AlignCenter;
    case GRID_ALIGN_RIGHT:
    case GRID_ALIGN_RIGHT_CENTER: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

CVSFlexGrid::CVSFlexGrid(QWidget* parent) : QTableWidget(parent) {
    // One header row of titles inside the grid and no row headers.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Row heights and column widths are the callers' to set, whatever the font.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    // The last column fills whatever width the other columns leave.
    horizontalHeader()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own selection stays off; the range given to Select is kept apart from it in the selRow
    // and selCol members and is not drawn.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The return value is always true. setParent hides a widget, so show() has to come after it.
bool CVSFlexGrid::Create(const std::string& name, const QRect& rect, QWidget* parent, int id) {
    setParent(parent);
    setObjectName(QString::fromStdString(name));
    setProperty("controlId", id);
    setGeometry(rect);
    show();
    return true;
}

// Sizes of zero or less leave the font as it is, because QFont accepts only positive point sizes.
void CVSFlexGrid::SetFontSize(float points) {
    if (points <= 0) return;
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
}

void CVSFlexGrid::SetFontBold(bool bold) {
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

// Negative counts are taken as 0, which empties the grid.
void CVSFlexGrid::SetRows(long rows) { setRowCount(static_cast<int>(std::max(0L, rows))); }
void CVSFlexGrid::SetCols(long cols) { setColumnCount(static_cast<int>(std::max(0L, cols))); }

// The colour is kept in back_ as well as in the palette, because GetCellBackColor returns it for
// cells without a background of their own.
void CVSFlexGrid::SetBackColor(ColorRef c) {
    back_ = c;
    QPalette p = palette();
    p.setColor(QPalette::Base, color_from_ref(c));
    setPalette(p);
}

void CVSFlexGrid::SetForeColor(ColorRef c) {
    fore_ = c;
    QPalette p = palette();
    p.setColor(QPalette::Text, color_from_ref(c));
    setPalette(p);
}

// Gives the item for writing and creates it on first use; setItem passes its ownership to the
// table. Outside the grid the result is null, which callers must check.
QTableWidgetItem* CVSFlexGrid::Cell(long row, long col) {
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) return nullptr;
    QTableWidgetItem* cell = item(static_cast<int>(row), static_cast<int>(col));
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(static_cast<int>(row), static_cast<int>(col), cell);
    }
    return cell;
}

// For reading: null both for a cell that has no item yet and for a position outside the grid.
const QTableWidgetItem* CVSFlexGrid::CellOrNull(long row, long col) const {
    return item(static_cast<int>(row), static_cast<int>(col));
}

template <typename F>
void CVSFlexGrid::ForSelected(F&& apply) {
    // The corners may come in either order, and both ends are included: Select(1, 0, 2, 1) visits
    // (1,0), (1,1), (2,0) and (2,1). Positions outside the grid are skipped, since Cell gives null
    // there.
    for (long r = std::min(selRow1_, selRow2_); r <= std::max(selRow1_, selRow2_); ++r)
        for (long c = std::min(selCol1_, selCol2_); c <= std::max(selCol1_, selCol2_); ++c)
            if (QTableWidgetItem* cell = Cell(r, c)) apply(*cell);
}

ColorRef CVSFlexGrid::GetCellBackColor() const {
    const QTableWidgetItem* cell = CellOrNull(selRow1_, selCol1_);
    // NoBrush means that the cell was given no background, so the grid's colour applies.
    if (!cell || cell->background().style() == Qt::NoBrush) return back_;
    return ref_from_color(cell->background().color());
}

void CVSFlexGrid::SetCellBackColor(ColorRef c) {
    ForSelected([&](QTableWidgetItem& cell) { cell.setBackground(color_from_ref(c)); });
}

ColorRef CVSFlexGrid::GetCellForeColor() const {
    const QTableWidgetItem* cell = CellOrNull(selRow1_, selCol1_);
    if (!cell || cell->foreground().style() == Qt::NoBrush) return fore_;
    return ref_from_color(cell->foreground().color());
}

void CVSFlexGrid::SetCellForeColor(ColorRef c) {
    ForSelected([&](QTableWidgetItem& cell) { cell.setForeground(color_from_ref(c)); });
}

void CVSFlexGrid::SetCellAlignment(long alignment) {
    ForSelected([&](QTableWidgetItem& cell) { cell.setTextAlignment(qt_alignment(alignment)); });
}

void CVSFlexGrid::SetCellFontSize(float points) {
    ForSelected([&](QTableWidgetItem& cell) {
        // Starting from the cell's present font keeps its other properties, such as a bold set
        // earlier.
        QFont f = cell.font();
        f.setPointSizeF(points);
        cell.setFont(f);
    });
}

void CVSFlexGrid::SetCellFontBold(bool bold) {
    ForSelected([&](QTableWidgetItem& cell) {
        QFont f = cell.font();
        f.setBold(bold);
        cell.setFont(f);
    });
}

void CVSFlexGrid::MergeSelection() {
    const int r = static_cast<int>(std::min(selRow1_, selRow2_));
    const int c = static_cast<int>(std::min(selCol1_, selCol2_));
    // Both corners belong to the range, hence the 1 added: columns 0 to 2 give a span of 3.
    const int rows = static_cast<int>(std::abs(selRow2_ - selRow1_)) + 1;
    const int cols = static_cast<int>(std::abs(selCol2_ - selCol1_)) + 1;
    // A single cell needs no span, and Qt warns when asked for one of 1 by 1.
    if (rows > 1 || cols > 1) setSpan(r, c, rows, cols);
}

// From the widget's own size: the viewport follows a new size only at the
// next layout pass, too late for a caller sharing out the space right away.
long CVSFlexGrid::GetClientWidth() const { return width() - 2 * frameWidth(); }
// The frame is taken off twice, for the top and bottom edges: a height of 100 with a frame of 1
// leaves 98.
long CVSFlexGrid::GetClientHeight() const { return height() - 2 * frameWidth(); }

// Reaches only the rows that exist now, creating their items, so rows added later do not get this
// alignment. Call it after SetRows.
void CVSFlexGrid::SetColAlignment(long col, long alignment) {
    for (long r = 0; r < rowCount(); ++r)
        if (QTableWidgetItem* cell = Cell(r, col)) cell->setTextAlignment(qt_alignment(alignment));
}

void CVSFlexGrid::SetColWidth(long col, long width) { setColumnWidth(static_cast<int>(col), static_cast<int>(width)); }
void CVSFlexGrid::SetRowHeight(long row, long height) { setRowHeight(static_cast<int>(row), static_cast<int>(height)); }

std::string CVSFlexGrid::GetTextMatrix(long row, long col) const {
    const QTableWidgetItem* cell = CellOrNull(row, col);
    return cell ? cell->text().toStdString() : std::string();
}

void CVSFlexGrid::SetTextMatrix(long row, long col, const std::string& text) {
    if (QTableWidgetItem* cell = Cell(row, col)) {
        const QString value = QString::fromStdString(text);
        // Writing only a changed text lets callers refresh the same cells repeatedly without
        // raising itemChanged.
        if (cell->text() != value) cell->setText(value);
    }
}

// Stores the corners as given, neither sorted nor limited to the grid; that happens when the range
// is used. Each missing second coordinate repeats the first, so Select(2, 1) is the single cell
// (2,1).
void CVSFlexGrid::Select(long row, long col, long row2, long col2) {
    selRow1_ = row;
    selCol1_ = col;
    selRow2_ = row2 < 0 ? row : row2;
    selCol2_ = col2 < 0 ? col : col2;
}

void CVSFlexGrid::GetSelection(long& row1, long& col1, long& row2, long& col2) const {
    row1 = selRow1_;
    col1 = selCol1_;
    row2 = selRow2_;
    col2 = selCol2_;
}

void CVSFlexGrid::AutoSizeColumns(long firstCol) {
    for (long c = firstCol; c < columnCount(); ++c) resizeColumnToContents(static_cast<int>(c));
}
