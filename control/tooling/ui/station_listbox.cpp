#include "control/tooling/ui/station_listbox.h"

#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

constexpr int kMinItemHeight = 30;

// Gives every item the list's current item height.
class StationItemDelegate : public QStyledItemDelegate {
public:
    explicit StationItemDelegate(CStationListbox* list) : QStyledItemDelegate(list), list_(list) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(list_->ItemHeight());
        return size;
    }

private:
    const CStationListbox* list_;
};

}  // namespace

int station_item_height(int clientHeight, int stations) {
    // A list lower than one item, or without stations, still shares its
    // height among at least one item rather than dividing by zero.
    const int shown = std::max(1, std::min(clientHeight / kMinItemHeight, stations));
    return clientHeight / shown;
}

CStationListbox::CStationListbox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new StationItemDelegate(this));
}

void CStationListbox::UpdateItemHeight() {
    const int height = station_item_height(viewport()->height(), count());
    if (height == itemHeight_) return;
    itemHeight_ = height;
    doItemsLayout();
}

void CStationListbox::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    UpdateItemHeight();
}
