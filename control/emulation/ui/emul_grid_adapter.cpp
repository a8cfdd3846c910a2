/*
 * Lets the emulated screens draw into a table control through the EmulGrid interface. Texts,
 * colours and sizes go to the control, while cell ids and pictures are stored as extra data on the
 * table items. The selection and its colours are kept here, and a delegate reads them back at
 * paint time, so changing them needs a viewport repaint. Row merging is worked out again from the
 * texts whenever a text or a merge switch changes.
 */
#include "control/emulation/ui/emul_grid_adapter.h"

#include <QHeaderView>
#include <QPainter>
#include <algorithm>

#include "control/emulation/core/emul_frame_layout.h"
#include "control/emulation/ui/emul_picture.h"

namespace emul {
namespace {

// Item data roles of this adapter; they lie above Qt::UserRole so that they cannot collide with
// the roles Qt itself uses.
constexpr int kCellIdRole = Qt::UserRole + 20;
constexpr int kPictureRole = Qt::UserRole + 49;
constexpr int kPictureAlignRole = Qt::UserRole + 50;

// Where a picture of `size` sits in a cell for the grid's alignment codes.
QRect picture_place(const QRect& cell, QSize size, int alignment) {
    const int midY = cell.top() + (cell.height() - size.height()) / 2;
    switch (alignment) {
    case PICTURE_LEFT: return QRect(QPoint(cell.left(), midY), size);
    // QRect::right() is left + width - 1, hence the + 1. In a cell with left 10 and width 40,
    // right() is 49, so a picture 16 wide starts at 34 and ends on pixel 49.
    case PICTURE_RIGHT: return QRect(QPoint(cell.right() + 1 - size.width(), midY), size);
    case PICTURE_CENTRE_BOTTOM:
        return QRect(QPoint(cell.left() + (cell.width() - size.width()) / 2, cell.bottom() + 1 - size.height()), size);
    default: return QRect(QPoint(cell.left() + (cell.width() - size.width()) / 2, midY), size);
    }
}

// Paints the selected cells in the grid's selection colours and the
// cells' pictures over their texts.
class SelectionDelegate : public QStyledItemDelegate {
public:
    SelectionDelegate(EmulGridAdapter& grid, QObject* parent) : QStyledItemDelegate(parent), grid_(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        PaintCell(painter, option, index);
        // A cell that never got a picture has no data for this role, which reads as 0 and ends the
        // painting here.
        const int picture = index.data(kPictureRole).toInt();
        if (picture == 0) return;
        const QVariant align = index.data(kPictureAlignRole);
        // Pictures keep the cell's height and at most twice that in width.
        const int h = std::max(1, option.rect.height() - 2);
        // A cell of 60 by 20 gives h = 18 and a picture of 36 by 18; a cell only 20 wide limits it
        // to 18 by 18.
        const QSize size(std::min(option.rect.width() - 2, 2 * h), h);
        const QVariant fore = index.data(Qt::ForegroundRole);
        // The picture takes the cell's own text colour, or the palette's when the cell has none.
        const QColor ink = fore.isValid() ? fore.value<QBrush>().color() : option.palette.color(QPalette::Text);
        const QPixmap pixmap = emul_picture(picture, size, ink);
        if (!pixmap.isNull())
            painter->drawPixmap(picture_place(option.rect.adjusted(1, 1, -1, -1), size,
                                              align.isValid() ? align.toInt() : PICTURE_CENTRE),
                                pixmap);
    }

private:
    void PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
        // Cells outside the selection get the standard painting. Selected ones are drawn entirely
        // here, so their own colours do not show through.
        if (!grid_.IsSelected(index.row(), index.column())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->fillRect(option.rect, color_from_ref(grid_.SelectionBack()));
        painter->setPen(color_from_ref(grid_.SelectionFore()));
        const QVariant alignment = index.data(Qt::TextAlignmentRole);
        const int flags = alignment.isValid() ? alignment.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), flags, index.data(Qt::DisplayRole).toString());
    }

    EmulGridAdapter& grid_;
};

// Integer division drops the remainder: at 15 twips to a pixel, 100 twips become 6 pixels.
int pixels(int twips) { return twips / kTwipsPerPixel; }

}  // namespace

EmulGridAdapter::EmulGridAdapter(CVSFlexGrid& grid) : grid_(grid) {
    // The grid owns the delegate as its child, but the delegate refers to this adapter, so the
    // adapter must exist for as long as the grid paints.
    grid_.setItemDelegate(new SelectionDelegate(*this, &grid_));
    grid_.setSelectionMode(QAbstractItemView::NoSelection);
    grid_.setShowGrid(false);
    grid_.horizontalHeader()->setStretchLastSection(false);
}

EmulGridAdapter::~EmulGridAdapter() = default;

int EmulGridAdapter::Rows() const { return static_cast<int>(grid_.GetRows()); }
int EmulGridAdapter::Cols() const { return static_cast<int>(grid_.GetCols()); }

void EmulGridAdapter::SetRows(int rows) {
    // Spans belong to the table rather than to its cells, so emptying the grid drops them;
    // otherwise they could reappear on rows added later.
    if (rows == 0) grid_.clearSpans();
    grid_.SetRows(rows);
    // Remaining rows keep their merge flag and new rows start unmerged. A negative count is taken
    // as 0 for the flags.
    mergeRows_.resize(std::max(0, rows), false);
}

void EmulGridAdapter::SetCols(int cols) {
    if (cols == 0) grid_.clearSpans();
    grid_.SetCols(cols);
}

std::string EmulGridAdapter::Text(int row, int col) const { return grid_.GetTextMatrix(row, col); }

void EmulGridAdapter::SetText(int row, int col, const std::string& text) {
    grid_.SetTextMatrix(row, col, text);
    // A new text can break a run of equal cells or lengthen one, so the spans of a merging row are
    // rebuilt at once.
    if (merge_ && row < static_cast<int>(mergeRows_.size()) && mergeRows_[row]) MergeRow(row);
}

Colour EmulGridAdapter::CellFore(int row, int col) const {
    const QTableWidgetItem* cell = grid_.item(row, col);
    // A cell without an item or without a brush of its own shows the palette's text colour, so
    // that is what is reported.
    if (!cell || cell->foreground().style() == Qt::NoBrush)
        return ref_from_color(grid_.palette().color(QPalette::Text));
    return ref_from_color(cell->foreground().color());
}

void EmulGridAdapter::SetCellFore(int row, int col, Colour colour) {
    long r1, c1, r2, c2;
    // The control colours its selected cell, so its selection is moved to the target and then put
    // back. The adapter's own selection is untouched and the drawn field cursor does not move.
    grid_.GetSelection(r1, c1, r2, c2);
    grid_.Select(row, col);
    grid_.SetCellForeColor(colour);
    grid_.Select(r1, c1, r2, c2);
}

Colour EmulGridAdapter::CellBack(int row, int col) const {
    const QTableWidgetItem* cell = grid_.item(row, col);
    if (!cell || cell->background().style() == Qt::NoBrush) return grid_.GetBackColor();
    return ref_from_color(cell->background().color());
}

void EmulGridAdapter::SetCellBack(int row, int col, Colour colour) {
    long r1, c1, r2, c2;
    // Borrows and restores the control's selection in the same way as SetCellFore().
    grid_.GetSelection(r1, c1, r2, c2);
    grid_.Select(row, col);
    grid_.SetCellBackColor(colour);
    grid_.Select(r1, c1, r2, c2);
}

int EmulGridAdapter::CellId(int row, int col) const {
    const QTableWidgetItem* cell = grid_.item(row, col);
    return cell ? cell->data(kCellIdRole).toInt() : 0;
}

QTableWidgetItem* EmulGridAdapter::Cell(int row, int col) {
    if (row < 0 || col < 0 || row >= Rows() || col >= Cols()) return nullptr;
    QTableWidgetItem* cell = grid_.item(row, col);
    if (!cell) {
        cell = new QTableWidgetItem;
        // The table takes ownership of the new item.
        grid_.setItem(row, col, cell);
    }
    return cell;
}

void EmulGridAdapter::SetCellId(int row, int col, int id) {
    if (QTableWidgetItem* cell = Cell(row, col)) cell->setData(kCellIdRole, id);
}

void EmulGridAdapter::SetCellPicture(int row, int col, int picture) {
    // Picture 0 clears the entry, and CellPicture() then reads 0 again.
    if (QTableWidgetItem* cell = Cell(row, col)) cell->setData(kPictureRole, picture == 0 ? QVariant() : picture);
}

int EmulGridAdapter::CellPicture(int row, int col) const {
    const QTableWidgetItem* cell = grid_.item(row, col);
    return cell ? cell->data(kPictureRole).toInt() : 0;
}

void EmulGridAdapter::SetCellPictureAlignment(int row, int col, int alignment) {
    if (QTableWidgetItem* cell = Cell(row, col)) cell->setData(kPictureAlignRole, alignment);
}

int EmulGridAdapter::CellPictureAlignment(int row, int col) const {
    const QTableWidgetItem* cell = grid_.item(row, col);
    const QVariant align = cell ? cell->data(kPictureAlignRole) : QVariant();
    return align.isValid() ? align.toInt() : PICTURE_CENTRE;
}

QRect EmulGridAdapter::PicturePlace(int row, int col, QSize size) const {
    const QRect cell = grid_.visualRect(grid_.model()->index(row, col));
    // The cell is inset by one pixel on each side, as in the delegate's paint(), so the result
    // matches what is drawn for the same size.
    return picture_place(cell.adjusted(1, 1, -1, -1), size, CellPictureAlignment(row, col));
}

void EmulGridAdapter::SetFont(float points, bool bold) {
    grid_.SetFontSize(points);
    grid_.SetFontBold(bold);
}

void EmulGridAdapter::SetBackColour(Colour colour) {
    grid_.SetBackColor(colour);
    QPalette p = grid_.palette();
    p.setColor(QPalette::Window, color_from_ref(colour));
    grid_.setPalette(p);
    grid_.viewport()->setAutoFillBackground(true);
}

void EmulGridAdapter::SetForeColour(Colour colour) { grid_.SetForeColor(colour); }

void EmulGridAdapter::SetSelectionColours(Colour back, Colour fore) {
    selBack_ = back;
    selFore_ = fore;
    grid_.viewport()->update();
}

void EmulGridAdapter::SetMergeCells(bool on) {
    if (merge_ == on) return;
    merge_ = on;
    // MergeRow() looks at merge_ itself, so this loop both builds the spans when merging goes on
    // and removes them when it goes off.
    for (int row = 0; row < Rows(); ++row)
        if (row < static_cast<int>(mergeRows_.size()) && mergeRows_[row]) MergeRow(row);
}

void EmulGridAdapter::SetMergeRow(int row, bool on) {
    if (row < 0) return;
    if (row >= static_cast<int>(mergeRows_.size())) mergeRows_.resize(row + 1, false);
    // The flag is kept even while merging is off for the grid; it takes effect once
    // SetMergeCells(true) is called.
    mergeRows_[row] = on;
    MergeRow(row);
}

// Runs of equal, non-empty texts become one cell while merging is on.
void EmulGridAdapter::MergeRow(int row) {
    // Old spans are undone first so that the runs are found afresh. The texts A, A, empty, empty,
    // B give one span over columns 0 and 1; the empty cells stay separate, and so does B.
    const int cols = Cols();
    for (int col = 0; col < cols; ++col)
        if (grid_.columnSpan(row, col) > 1) grid_.setSpan(row, col, 1, 1);
    if (!merge_) return;
    for (int col = 0; col < cols;) {
        const std::string text = Text(row, col);
        int end = col + 1;
        while (!text.empty() && end < cols && Text(row, end) == text) ++end;
        if (end - col > 1) grid_.setSpan(row, col, 1, end - col);
        // The next run starts after the last cell of this one, so spans never overlap.
        col = end;
    }
}

void EmulGridAdapter::Select(int row, int col, int row2, int col2) {
    // The corners are stored as given, in any order, for GetSelection() and for the delegate. The
    // control is told too, but the highlight comes from these fields, hence the repaint.
    row1_ = row;
    col1_ = col;
    row2_ = row2;
    col2_ = col2;
    grid_.Select(row, col, row2, col2);
    grid_.viewport()->update();
}

void EmulGridAdapter::GetSelection(int& row, int& col, int& row2, int& col2) const {
    row = row1_;
    col = col1_;
    row2 = row2_;
    col2 = col2_;
}

bool EmulGridAdapter::IsSelected(int row, int col) const {
    // The smaller and larger of each pair bound the area, so Select(3, 4, 1, 2) covers rows 1 to 3
    // and columns 2 to 4, corners included.
    return row >= std::min(row1_, row2_) && row <= std::max(row1_, row2_) && col >= std::min(col1_, col2_) &&
           col <= std::max(col1_, col2_);
}

void EmulGridAdapter::SetColAlignment(int col, int alignment) { grid_.SetColAlignment(col, alignment); }
void EmulGridAdapter::SetColWidth(int col, int width) { grid_.SetColWidth(col, pixels(width)); }
void EmulGridAdapter::SetRowHeight(int row, int height) { grid_.SetRowHeight(row, pixels(height)); }
// Reported in twips, like the widths and heights passed in: 300 pixels become 4500.
int EmulGridAdapter::ClientWidth() const { return static_cast<int>(grid_.GetClientWidth()) * kTwipsPerPixel; }
int EmulGridAdapter::ClientHeight() const { return static_cast<int>(grid_.GetClientHeight()) * kTwipsPerPixel; }

}  // namespace emul
