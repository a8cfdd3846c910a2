/*
 * Keeps the tools of the list and paints their pictures. The entries vector and the widget's rows
 * are filled and cleared together, so a row number indexes both, and the item delegate hands each
 * row back to the list for painting. ComputeScale measures the tools' outlines and stores one
 * scale, which painting passes to the server with each tool. Resizing runs it but adding a tool
 * does not, so whoever fills the list has to call it afterwards.
 */
#include "Turnkit/ui/list_tools.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "Turnkit/curves/curve.h"
#include "Turnkit/ui/server_exports.h"

namespace turnkit_ui {

namespace {

constexpr int kCaptionHeight = 15;
constexpr int kPictureBottom = 13;  // cut from an entry's bottom for the picture
constexpr int kMargin = 2;

// A failed call counts as undefined, so such a tool is neither measured nor drawn.
bool tool_defined(turnkit::ITTool& tool) {
    std::int32_t valid = 0;
    return tool.get_Valid(&valid) == platform::com::S_OK && valid != 0;
}

// A 60 pixel entry leaves 60 - 2 - 15 = 43 pixels of picture height. The 13 + 2 taken off at the
// bottom equal the caption's 15, so the two do not overlap.
QRect picture_rect(const QRect& entry) { return entry.adjusted(kMargin, kMargin, -kMargin, -kPictureBottom - kMargin); }

class ToolEntryDelegate : public QStyledItemDelegate {
public:
    explicit ToolEntryDelegate(CListTools* list) : QStyledItemDelegate(list), list_(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // PaintEntry changes the pen and, for a focused selection, the composition mode; without
        // the restore these would carry over to the next row.
        painter->save();
        list_->PaintEntry(*painter, index.row(), option.rect, option.state & QStyle::State_Selected,
                          option.state & QStyle::State_HasFocus);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), CListTools::kItemHeight};
    }

private:
    CListTools* list_;
};

}  // namespace

void draw_server_tool(QPainter& painter, turnkit::ITTool& tool, const QRect& rect, double scale) {
    const std::int32_t context = register_painter(&painter);
    if (context == 0) return;
    // QRect::right() and bottom() are the last pixel inside, hence the + 1 for an exclusive edge:
    // left 2 and width 96 give right() 97 and pass 98.
    tool.DrawToolDC(context, static_cast<std::int16_t>(rect.left()), static_cast<std::int16_t>(rect.top()),
                    static_cast<std::int16_t>(rect.right() + 1), static_cast<std::int16_t>(rect.bottom() + 1), scale);
    release_target(context);
}

CListTools::CListTools(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new ToolEntryDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void CListTools::Clear() {
    clear();
    entries_.clear();
}

void CListTools::AddTool(int number, std::shared_ptr<turnkit::ITTool> tool) {
    entries_.push_back({number, std::move(tool)});
    // Constructing the item with the list as parent appends it. The entry is stored first, so a
    // row never exists without one; Clear removes them in the reverse order.
    auto* item = new QListWidgetItem(QString::asprintf("%02d", number), this);
    item->setSizeHint({0, kItemHeight});
}

int CListTools::NumberAt(int index) const { return index >= 0 && index < EntryCount() ? entries_[index].number : 0; }

std::shared_ptr<turnkit::ITTool> CListTools::ToolAt(int index) const {
    return index >= 0 && index < EntryCount() ? entries_[index].tool : nullptr;
}

int CListTools::IndexOfNumber(int number) const {
    for (int i = 0; i < EntryCount(); ++i)
        if (entries_[i].number == number) return i;
    return -1;
}

void CListTools::ComputeScale() {
    // If no outline is measured these stay negative, and the check below keeps the previous scale.
    double widest = -1e99, tallest = -1e99;
    for (const Entry& entry : entries_) {
        if (!entry.tool || !tool_defined(*entry.tool)) continue;
        std::int32_t id = 0;
        if (entry.tool->CreateToolPolyline(0, &id) != platform::com::S_OK || id == 0) continue;
        if (const turnkit::Curve* outline = curve_of(id)) {
            widest = std::max(widest, turnkit::box_width(outline->box));
            tallest = std::max(tallest, turnkit::box_height(outline->box));
        }
        // The outline belongs to the server and is read only before this call.
        entry.tool->FreeToolPolyline(id);
    }
    if (widest <= 0 || tallest <= 0) return;  // nothing defined to fit
    const QRect top = picture_rect(QRect(0, 0, viewport()->width(), kItemHeight));
    // The tighter direction decides: a viewport 100 wide leaves 96 by 43 pixels, so outlines up to
    // 1.5 wide and 1 tall give min(64, 43) = 43.
    const double scale = std::min(top.width() / widest, top.height() / tallest);
    if (std::fabs(scale - scale_) <= server_tolerance()) return;
    scale_ = scale;
    viewport()->update();
}

void CListTools::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    ComputeScale();
}

QString CListTools::Caption(int number) {
    // The foreign tool shows its number without the sign, marked with a star.
    return number < 0 ? "*" + QString::asprintf("Tool %02d", -number) : QString::asprintf("Tool %02d", number);
}

void CListTools::PaintEntry(QPainter& painter, int index, const QRect& rect, bool selected, bool focused) const {
    if (index < 0 || index >= EntryCount()) return;
    painter.fillRect(rect, palette().color(QPalette::Base));
    const Entry& entry = entries_[index];
    if (entry.tool && tool_defined(*entry.tool)) draw_server_tool(painter, *entry.tool, picture_rect(rect), scale_);
    painter.setPen(palette().color(QPalette::Text));
    const QRect caption(rect.left(), rect.bottom() + 1 - kCaptionHeight, rect.width(), kCaptionHeight);
    painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, Caption(entry.number));
    if (!selected) return;
    if (focused) {
        // XOR with white inverts the entry, picture and caption included, so this has to come
        // after they are drawn.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(rect, Qt::white);
    } else {
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        // A one pixel pen draws the right and bottom edges just outside the rectangle, so it is
        // shrunk by one to stay within the entry.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

}  // namespace turnkit_ui
