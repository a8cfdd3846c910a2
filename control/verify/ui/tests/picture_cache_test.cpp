#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "control/verify/centerline_player.h"
#include "control/verify/ui/picture_cache.h"
#include "control/verify/ui/picture_render.h"

namespace {

using namespace verify;

constexpr int kWidth = 320, kHeight = 240;

// A player on a window of the view's size, and the view's kept picture.
class PictureCacheTest : public ::testing::Test {
protected:
    PictureCacheTest() : window(kWidth, kHeight) {
        VerifySettings settings;
        settings.viewOrigin = {kWidth / 2.0, kHeight / 2.0, 1};
        settings.viewScale = 40;
        player.CopySetup(settings);
        player.Open(&window);
    }
    // Zigzag moves, a rapid every tenth, starting at `from`.
    void Moves(int count, int from = 0) {
        for (int i = from; i < from + count; ++i) {
            const double p[3] = {(i % 2) * 3.0, (i % 97) * 0.02, -0.01 * (i % 5)};
            if (i % 10 == 0)
                player.Rapid(p, 7);
            else
                player.Feed(p, 7);
        }
    }
    // What the view shows after as many paints as the picture needs.
    QImage Painted() {
        for (int paints = 0; paints < 10000 && cache.Update(player, QSize(kWidth, kHeight)); ++paints) {}
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        QPainter p(&image);
        cache.Paint(p, QPoint(0, 0));
        return image;
    }
    QImage Whole() {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        paint_picture(player, image);
        return image;
    }

    ImageWindow window;
    CCenterLinePlayer player;
    PictureCache cache;
};

// The kept picture grows by the lines added since the last paint and shows
// what drawing every line again would show: after more moves, after the
// player opened again on a shorter picture (nothing of the old one stays),
// and for a picture too big to draw in one paint.
TEST_F(PictureCacheTest, ThePictureKeptBetweenPaintsIsThePictureDrawnWhole) {
    Moves(50);
    EXPECT_EQ(Painted(), Whole());
    Moves(70, 50);
    EXPECT_EQ(Painted(), Whole());
    EXPECT_EQ(cache.DrawnLines(), player.LineCount());

    player.Open(&window);
    Moves(5);
    EXPECT_EQ(Painted(), Whole());
    EXPECT_EQ(cache.DrawnLines(), player.LineCount());

    Moves(60000, 5);
    EXPECT_EQ(Painted(), Whole());
    EXPECT_EQ(cache.DrawnLines(), player.LineCount());
}

// Colours changed without a new picture: the lines already drawn take them.
TEST_F(PictureCacheTest, OtherColoursDrawThePictureAgain) {
    Moves(40);
    Painted();
    VerifySetupCLine colours;
    colours.linearColor = 0x0000FF;
    colours.bkColor = 0xFFFFFF;
    player.SetCLineSetup(colours);
    EXPECT_EQ(Painted(), Whole());
}

}  // namespace
