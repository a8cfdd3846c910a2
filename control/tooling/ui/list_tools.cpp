/*
 * Shows library tools as pictures that share one scale. Each list item keeps only its library
 * slot, and ToolAt fetches the tool from the library again for every paint and every scale pass,
 * so the library handed to FillTools has to stay alive while the list shows it. UpdateScale
 * derives the common scale from the listed tools, the viewport width and the entry height, and the
 * delegate reads it back when it paints. Filling and resizing call UpdateScale; after
 * SetEntryHeight or SetReferenceHeight the caller has to do so for the pictures to follow.
 */
#include "control/tooling/ui/list_tools.h"

#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "control/tooling/tool_library.h"
#include "control/tooling/ui/tool_dialog_texts.h"
#include "control/tooling/ui/tool_outline.h"

namespace {

// Item data holding the library slot. Row and slot differ as soon as a fill mode or filter skips a
// tool.
constexpr int kToolRole = Qt::UserRole;

class ToolEntryDelegate : public QStyledItemDelegate {
public:
    explicit ToolEntryDelegate(CListTools* list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The width follows the list; asking the viewport here would let the
        // scroll bars and the layout chase each other.
        return {1, list_->EntryHeight()};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const bool focused = list_->hasFocus();
        const QPalette& pal = option.palette;
        // The view uses the same painter for the other entries, so the pen set below must not
        // carry over to them.
        p->save();
        p->fillRect(r, selected && focused ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
        const QColor ink = selected && focused ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
        p->setPen(ink);
        DrawOutline(*p, list_->ToolAt(index.row()), CListTools::OutlineRect(r), list_->Scale(),
                    list_->ReferenceHeight());
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. An entry 80 high
        // with top 0 puts its caption on rows 65 to 79.
        const QRect caption(r.left(), r.bottom() + 1 - CListTools::kCaptionHeight, r.width(),
                            CListTools::kCaptionHeight);
        p->drawText(caption, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, list_->Caption(index.row()));
        if (selected && !focused) {
            p->setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
            // A one pixel pen draws the right and bottom edges one pixel outside the rectangle, so
            // it is shrunk to stay inside the entry.
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        p->restore();
    }

private:
    CListTools* list_;
};

}  // namespace

CListTools::CListTools(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new ToolEntryDelegate(this));
    // Lets the view measure one entry for all, which holds because the delegate returns the same
    // height for each index.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CListTools::SetEntryHeight(int height) {
    // The minimum is 15 + 13 = 28, which still leaves the outline rectangle 15 pixels of height.
    entryHeight_ = std::max(kCaptionHeight + kOutlineLift, height);
    doItemsLayout();
}

QRect CListTools::OutlineRect(const QRect& entry) {
    return entry.adjusted(kOutlineMargin, 0, -kOutlineMargin, -kOutlineLift);
}

int CListTools::FillTools(const CToolLibrary* library, int mode, const Filter& filter) {
    // Emptied even for a null library, so no row is left that refers to the previous one.
    clear();
    library_ = library;
    if (!library) return 0;
    const int count = library->ToolCount();
    for (int i = 0; i < count; ++i) {
        if (i == 0 && (mode & kNoReference)) continue;
        const CTool tool = library->GetTool(i);
        if ((mode & kDefinedOnly) && !tool.IsDefined()) continue;
        if (filter && !filter(tool, i)) continue;
        auto* item = new QListWidgetItem(QString::number(i));
        item->setData(kToolRole, i);
        // The list takes ownership of the item.
        addItem(item);
    }
    UpdateScale();
    return 1;
}

int CListTools::ToolIndex(int row) const {
    const QListWidgetItem* entry = item(row);
    // item() returns null for a row out of range, which becomes -1 here and an empty CTool in
    // ToolAt.
    return entry ? entry->data(kToolRole).toInt() : -1;
}

int CListTools::RowOfTool(int index) const {
    for (int row = 0; row < count(); ++row)
        if (ToolIndex(row) == index) return row;
    return -1;
}

CTool CListTools::ToolAt(int row) const {
    const int index = ToolIndex(row);
    return library_ && index >= 0 ? library_->GetTool(index) : CTool();
}

QString CListTools::Caption(int row) const {
    // The string table's own format (never a translation): it reads one number.
    static const std::string format = tool_dialog_text_raw(IDS_TOOL_CAPTION);
    return QString::asprintf(format.c_str(), ToolIndex(row));
}

void CListTools::UpdateScale() {
    double hMax = -1e99, wMax = -1e99;
    for (int row = 0; row < count(); ++row) {
        const CTool tool = ToolAt(row);
        hMax = std::max(hMax, tool.Height);
        wMax = std::max(wMax, tool.Diam);
        // This type has a second dimension that can exceed Diam, so the larger of the two counts
        // as its width.
        if (tool.Type == TOOL_TAPERED_END_MILL) wMax = std::max(wMax, tool.Extra2);
    }
    const QRect area = OutlineRect(QRect(0, 0, viewport()->width(), entryHeight_));
    // A maximum that is not positive sets no limit, expressed as 1e99. With a 104 pixel viewport
    // and 80 pixel entries the area is 100 x 67; a widest tool of 0.5 allows 200, a tallest of 2
    // without reference height allows 33.5, and the smaller value wins.
    const double byWidth = wMax > 0 ? area.width() / wMax : 1e99;
    const double tall = hMax + referenceHeight_;
    const double byHeight = tall > 0 ? area.height() / tall : 1e99;
    const double scale = std::min(byWidth, byHeight);
    // An empty list, or nothing with a size, keeps the scale it had.
    if (scale >= 1e99 || std::fabs(scale - scale_) <= 1e-6) return;
    scale_ = scale;
    viewport()->update();
}

void CListTools::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    UpdateScale();
}
