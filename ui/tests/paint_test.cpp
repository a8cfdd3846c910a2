/*
 * Tests the keyed copy by drawing small single-colour pictures onto a grey one and reading pixels
 * back, and the bitmap registry by the sizes of the pictures it returns.
 */
#include <QPainter>
#include <gtest/gtest.h>

#include "ui/paint/transparent_blit.h"
#include "ui/resources/bitmap_registry.h"

namespace {

const QColor kKey(0, 0, 255);

// The pictures are opaque RGB32, so what shows through after a blit comes from the key colour and
// not from alpha in the source.
QImage filled(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Draws `source` onto a grey 8 x 8 picture with the key set as the
// painter's background, as the knobs and buttons do.
QImage blit(const QImage& source, int x, int y) {
    QImage destination = filled(8, 8, Qt::gray);
    QPainter painter(&destination);
    painter.setBackground(kKey);
    ui::draw_transparent_bitmap(painter, x, y, source.width(), source.height(), source, 0, 0);
    painter.end();
    return destination;
}

TEST(TransparentBitmap, KeyColourLeavesTheDestinationAlone) {
    const QImage result = blit(filled(8, 8, kKey), 0, 0);
    // Both sides are brought to one format, so the comparison is about pixels.
    EXPECT_EQ(result, filled(8, 8, Qt::gray).convertToFormat(result.format()));
}

TEST(TransparentBitmap, OtherColoursReplaceTheRectangle) {
    QImage source = filled(4, 4, Qt::red);
    source.setPixelColor(1, 1, kKey);
    // The 4 x 4 source lands on x 2 to 5 and y 3 to 6. Its key pixel (1, 1) therefore falls on (3,
    // 4), which must stay grey.
    const QImage result = blit(source, 2, 3);
    EXPECT_EQ(result.pixelColor(2, 3), QColor(Qt::red));
    EXPECT_EQ(result.pixelColor(5, 6), QColor(Qt::red));
    EXPECT_EQ(result.pixelColor(3, 4), QColor(Qt::gray));  // the key pixel
    EXPECT_EQ(result.pixelColor(1, 3), QColor(Qt::gray));  // outside the rectangle
}

TEST(TransparentBitmap, NothingToCopyReportsZero) {
    QImage destination = filled(4, 4, Qt::gray);
    QPainter painter(&destination);
    // First a null image, then a rectangle of zero width; the key is passed in, so the painter's
    // background plays no part.
    EXPECT_EQ(ui::draw_transparent_bitmap(painter, 0, 0, 4, 4, QImage(), 0, 0, kKey), 0);
    EXPECT_EQ(ui::draw_transparent_bitmap(painter, 0, 0, 0, 4, filled(4, 4, Qt::red), 0, 0, kKey), 0);
}

TEST(BitmapRegistry, RegisteredPicturesWinOverTheLoader) {
    ui::set_bitmap_loader([](int id) { return id == 5 ? filled(2, 2, Qt::green) : QImage(); });
    ui::register_bitmap(7, filled(3, 3, Qt::red));
    EXPECT_EQ(ui::load_bitmap(7).size(), QSize(3, 3));
    EXPECT_EQ(ui::load_bitmap(5).size(), QSize(2, 2));
    EXPECT_TRUE(ui::load_bitmap(9).isNull());
    // The registry outlives the test, so both the pictures and the loader are removed; after that
    // 7 has no source left.
    ui::unregister_bitmaps();
    ui::set_bitmap_loader({});
    EXPECT_TRUE(ui::load_bitmap(7).isNull());
}

}  // namespace
