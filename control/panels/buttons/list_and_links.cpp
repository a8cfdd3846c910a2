/*
 * Provides a list that paints its own cells, a clickable link label and a tool tip button. The
 * list hands all cell drawing to a delegate, which asks the list for its selected row instead of
 * using the focus-dependent state Qt passes in. The link keeps its target and colour, and only a
 * successful Open turns it to the visited colour.
 */
#include "control/panels/buttons/list_and_links.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/links/outside_link.h"

namespace {

// Paints each cell itself so that the selection never fades.
class SelectionDelegate : public QStyledItemDelegate {
public:
    // The list is also the delegate's parent, so it deletes the delegate and the stored pointer
    // stays valid for the delegate's life.
    explicit SelectionDelegate(CMyListControl* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = index.row() == list_->GetSelectedItem();
        const QPalette& palette = list_->palette();
        const QColor back = selected ? QColor(0, 0, 128) : palette.color(QPalette::Base);
        const QColor fore = selected ? QColor(Qt::white) : palette.color(QPalette::Text);
        // The same painter goes on to other cells, so the font and pen set here must be undone.
        painter->save();
        painter->fillRect(option.rect, back);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            QFont font = option.font;
            // Set both ways, so the other columns are plain even when the list's font is bold.
            font.setBold(index.column() == 0);
            painter->setFont(font);
            painter->setPen(fore);
            // Cells follow the horizontal alignment of their column's header; a header without one
            // gives left.
            const auto headerAlign = list_->headerItem()->textAlignment(index.column());
            const Qt::Alignment horizontal = Qt::Alignment(headerAlign) & Qt::AlignHorizontal_Mask;
            painter->drawText(
                option.rect.adjusted(2, 0, -2, 0),
                static_cast<int>((horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine),
                text);
        }
        painter->restore();
    }

private:
    CMyListControl* list_;
};

}  // namespace

CMyListControl::CMyListControl(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new SelectionDelegate(this));
}

bool CMyListControl::SelectItem(int index) {
    QTreeWidgetItem* row = topLevelItem(index);
    // Qt returns null for a negative index or one past the last row.
    if (row == nullptr) return false;
    // The current item is where the keyboard acts; the selected flag is what GetSelectedItem looks
    // for.
    setCurrentItem(row);
    row->setSelected(true);
    return true;
}

// Scans top-level rows from the top. The delegate calls this for every cell it paints, so the cost
// grows with the length of the list.
int CMyListControl::GetSelectedItem() const {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->isSelected()) return i;
    }
    return -1;
}

const QColor CStaticLink::kUnvisited(0, 0, 255);
const QColor CStaticLink::kVisited(128, 0, 128);

// Only the look is set up here. The label's text is not derived from the link, so the caller sets
// it.
CStaticLink::CStaticLink(const QString& link, QWidget* parent) : QLabel(parent), link_(link) {
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    ApplyColour();
}

bool CStaticLink::Open() {
    // The text is stored as the link on first use, so changing the label's text afterwards no
    // longer changes the target.
    if (link_.isEmpty()) link_ = text();
    // A failure leaves the colour alone, so a link that was opened before stays purple.
    if (link_.isEmpty() || !ui::open_outside_link(QUrl(link_))) {
        QApplication::beep();
        return false;
    }
    colour_ = kVisited;
    ApplyColour();
    return true;
}

void CStaticLink::mousePressEvent(QMouseEvent* event) {
    // The link opens on the press itself, without waiting for the release.
    if (event->button() == Qt::LeftButton) Open();
}

void CStaticLink::ApplyColour() {
    QPalette shown = palette();
    // WindowText is the palette role a label draws its text with; changing a copy of the palette
    // keeps the other colours.
    shown.setColor(QPalette::WindowText, colour_);
    setPalette(shown);
    update();
}

CToolTipButton::CToolTipButton(const QString& text, QWidget* parent) : QToolButton(parent) { SetToolTipText(text); }

void CToolTipButton::SetToolTipText(const QString& text) { setToolTip(text); }

void CToolTipButton::SetState(bool pushed) { setDown(pushed); }
