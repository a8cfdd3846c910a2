#pragma once
// The list of the changer's stations in "Configure ATC": one item per
// station, as high as the list lets them be while every item keeps at least
// 30 pixels, so a few stations fill the list and many scroll.

#include <QListWidget>

// The item height for a list whose client area is `clientHeight` pixels
// high and shows `stations` items: the client height shared among
// clientHeight / 30 items, but never among more items than there are.
int station_item_height(int clientHeight, int stations);

class CStationListbox : public QListWidget {
public:
    explicit CStationListbox(QWidget* parent = nullptr);
    // The height the items have now (from the client height and count).
    int ItemHeight() const { return itemHeight_; }
    // Sets the item height from the current client height and count.
    void UpdateItemHeight();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int itemHeight_ = 30;
};
