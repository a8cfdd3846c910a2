/*
 * Cuts a bitmap strip into button pictures of equal width and fills the picture lists of a bar
 * with them. Each list is handed over as soon as it is cut, so when a later bitmap fails the
 * earlier lists are already on the bar.
 */
#include "control/panels/toolbars/toolbar_images.h"

#include <QBitmap>

#include "control/panels/toolbars/tool_bar_ex.h"
#include "ui/resources/bitmap_registry.h"

std::vector<QPixmap> cut_toolbar_images(const QImage& bitmap, int buttonWidth) {
    std::vector<QPixmap> images;
    if (bitmap.isNull() || buttonWidth <= 0) return images;
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB32);
    // The first pixel of the bottom-up bitmap: its bottom-left corner.
    const QRgb key = rgb.pixel(0, rgb.height() - 1);
    QImage keyed = rgb.convertToFormat(QImage::Format_ARGB32);
    // A match is set to 0, alpha included, which makes it fully transparent; the mask leaves alpha
    // out of the comparison.
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
    }
    // Whole buttons only: a strip 100 wide with buttons of 16 gives 6 pictures and drops the last
    // 4 columns.
    const int count = keyed.width() / buttonWidth;
    for (int i = 0; i < count; ++i)
        images.push_back(QPixmap::fromImage(keyed.copy(i * buttonWidth, 0, buttonWidth, keyed.height())));
    return images;
}

int set_toolbar_image_lists(CToolBarEx* bar, int buttonWidth, int normalId, int hotId, int disabledId) {
    if (!bar) return 0;
    const struct {
        int id;
        CToolBarEx::ImageList list;
    } lists[] = {{normalId, CToolBarEx::kNormal}, {hotId, CToolBarEx::kHot}, {disabledId, CToolBarEx::kDisabled}};
    for (const auto& l : lists) {
        // Id 0 skips the hot and disabled lists, but the normal list is always attempted.
        if (l.id == 0 && l.list != CToolBarEx::kNormal) continue;
        std::vector<QPixmap> images = cut_toolbar_images(ui::load_bitmap(l.id), buttonWidth);
        if (images.empty()) return 0;
        bar->SetImageList(l.list, std::move(images));
    }
    return 1;
}
