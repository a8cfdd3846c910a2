// Pictures by number: loading with their colour tables, drawing one to one
// or stretched, the frame background's place, and the small utilities.

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "control/panels/frame/dib_resource.h"
#include "control/panels/frame/frame_art.h"
#include "control/panels/frame/frame_client.h"
#include "control/panels/frame/frame_ids.h"
#include "control/panels/frame/frame_utils.h"
#include "ui/resources/bitmap_registry.h"

namespace {

// Numbers well away from those of the frame's own pictures, which end at 856, so the test pictures
// cannot replace one of them.
constexpr int kIndexed = 9001;
constexpr int kIndexedFewColours = 9002;
constexpr int kTrueColour = 9003;

// A 4 x 2 picture: left half red, right half blue.
QImage two_colour_image(QImage::Format format) {
    // Painted in a 32-bit format first and converted afterwards, because setPixel on an indexed
    // image expects an index into the colour table, not a colour.
    QImage image(4, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) image.setPixel(x, y, x < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image.convertToFormat(format);
}

class BitmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        QImage indexed(8, 8, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i) table.push_back(qRgb(i, i, i));
        indexed.setColorTable(table);
        // On an indexed image the number is a table index, so every pixel refers to entry 3.
        indexed.fill(3);
        ui::register_bitmap(kIndexed, indexed);
        ui::register_bitmap(kIndexedFewColours, two_colour_image(QImage::Format_Indexed8));
        ui::register_bitmap(kTrueColour, two_colour_image(QImage::Format_RGB888));
    }
    // The registry outlives a single test, so pictures left in it would be found by the next one.
    void TearDown() override { ui::unregister_bitmaps(); }
};

TEST_F(BitmapTest, IndexedPicturesKeepTheirColourTableTrueColourOnesHaveNone) {
    DibResource indexed;
    ASSERT_EQ(indexed.Load(kIndexed), 1);
    // An assertion that stops the test, since the next line follows the pointer.
    ASSERT_NE(indexed.GetPalette(), nullptr);
    EXPECT_EQ(indexed.GetPalette()->size(), 256);
    EXPECT_EQ(indexed.BitCount(), 8);
    EXPECT_EQ(indexed.ColourCount(), 256);

    DibResource few;
    ASSERT_EQ(few.Load(kIndexedFewColours), 1);
    EXPECT_EQ(few.ColourCount(), 2);  // the colours the picture uses

    DibResource trueColour;
    ASSERT_EQ(trueColour.Load(kTrueColour), 1);
    EXPECT_EQ(trueColour.GetPalette(), nullptr);
    EXPECT_EQ(trueColour.BitCount(), 24);
}

TEST_F(BitmapTest, LoadingTwiceOrAMissingPictureFailsAndFreeingEmptiesIt) {
    DibResource image;
    // A number nobody registered: the load reports 0 and the object stays empty, with 0 as its
    // width and -1 for the bit and colour counts.
    EXPECT_EQ(image.Load(12345), 0);
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.BitCount(), -1);
    EXPECT_EQ(image.ColourCount(), -1);
    EXPECT_EQ(image.Free(), 0);

    ASSERT_EQ(image.Load(kTrueColour), 1);
    // The object still holds a picture, so the load is refused. The width of 4 on the next line
    // shows that the first picture stayed, as the other is 8 wide.
    EXPECT_EQ(image.Load(kIndexed), 0);
    EXPECT_EQ(image.Width(), 4);
    EXPECT_EQ(image.Free(), 1);
    EXPECT_FALSE(image.IsLoaded());
    EXPECT_EQ(image.Load(kIndexed), 1);
}

TEST_F(BitmapTest, DrawsOneToOneIntoItsOwnSizeAndStretchesIntoALargerRectangle) {
    DibResource image;
    ASSERT_EQ(image.Load(kTrueColour), 1);
    QImage canvas(16, 4, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the canvas before the
        // pixels are read.
        QPainter painter(&canvas);
        image.Draw(painter, QRect(0, 0, 4, 2), QRect(0, 0, 4, 2));  // one to one
        image.Draw(painter, QRect(8, 0, 8, 4), QRect(0, 0, 4, 2));  // twice the size
    }
    EXPECT_EQ(canvas.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(2, 1), qRgb(0, 0, 255));
    EXPECT_EQ(canvas.pixel(4, 0), qRgb(255, 255, 255));  // nothing beyond the picture
    // The target starts at x = 8 and doubles the width, so the two red columns cover 8 to 11 and
    // the blue ones 12 to 15. Testing 11 and 12 checks the border itself, and y = 3 is the last
    // stretched row.
    EXPECT_EQ(canvas.pixel(11, 3), qRgb(255, 0, 0));     // the red half is four wide now
    EXPECT_EQ(canvas.pixel(12, 3), qRgb(0, 0, 255));
}

TEST_F(BitmapTest, TheFrameBackgroundSitsLeftOfAndAboveTheCentre) {
    // Must come before the client is made, because its constructor loads the picture. Only the
    // size counts here, so the pixels are left unset.
    ui::register_bitmap(panels::IDB_BACKGROUND_BASE, QImage(100, 60, QImage::Format_RGB32));
    CFrameClient client(0);
    ASSERT_TRUE(client.Background().IsLoaded());
    // With these sizes the corner is at (450 - 140, 270 - 40) = (310, 230).
    EXPECT_EQ(client.BackgroundOrigin(QSize(1000, 600)), QPoint((1000 - 100) / 2 - 140, (600 - 60) / 2 - 40));
}

TEST(FramePictures, EveryPictureTheFrameNamesIsThereWithItsSize) {
    // Starts from an empty registry, so that the pictures checked are the ones drawn here and not
    // leftovers.
    ui::unregister_bitmaps();
    panels::register_frame_bitmaps();
    // The numbers are written out instead of taken from the enum, so a changed value in the enum
    // makes the test fail.
    for (int id : {128, 161, 249, 303, 304, 800, 801, 802, 856}) EXPECT_FALSE(ui::load_bitmap(id).isNull()) << id;
    // Both start-up pictures are 600 x 460 with 24 bits per pixel.
    for (int id : {800, 801}) {
        EXPECT_EQ(ui::load_bitmap(id).size(), QSize(600, 460));
        EXPECT_EQ(ui::load_bitmap(id).depth(), 24);
    }
    // 33 images of 24 pixels make a strip 792 wide.
    EXPECT_EQ(ui::load_bitmap(802).width(), panels::kStandardToolbarImages * panels::kStandardToolbarImageSize);
    // Pictures that are there already are kept.
    QImage own(5, 5, QImage::Format_RGB32);
    // Registering a number again replaces its picture; the 5 x 5 image then has to survive another
    // round of register_frame_bitmaps.
    ui::register_bitmap(303, own);
    panels::register_frame_bitmaps();
    EXPECT_EQ(ui::load_bitmap(303).size(), QSize(5, 5));
    ui::unregister_bitmaps();
}

// The lathe edition's icon, backgrounds and start-up pictures show a lathe:
// the same sizes as the mill's, another picture.
TEST(FramePictures, TheLatheEditionsMachinePicturesAreItsOwn) {
    for (int id : {128, 303, 304, 800, 801}) {
        ui::unregister_bitmaps();
        panels::register_frame_bitmaps();
        const QImage mill = ui::load_bitmap(id);
        // Without clearing in between, the second registration would find the mill's pictures and
        // keep them, and both images would be the same.
        ui::unregister_bitmaps();
        panels::register_frame_bitmaps(panels::MachinePicture::lathe);
        const QImage lathe = ui::load_bitmap(id);
        EXPECT_EQ(lathe.size(), mill.size()) << id;
        // QImage compares the pixels, so this fails if the machine is not passed through to one of
        // the drawing functions.
        EXPECT_NE(lathe, mill) << id << " shows the mill";
    }
    // The toolbars are the same in both editions.
    EXPECT_EQ(ui::load_bitmap(802), panels::draw_standard_toolbar_strip());
    ui::unregister_bitmaps();
}

TEST(FrameUtilities, IntegerPower) {
    // The cases cover a negative exponent, an odd power of a negative base, a fraction, and
    // exponent 0 with a base of 0 as well as another one.
    struct Case {
        double x;
        int n;
        double expected;
    } cases[] = {{2, 10, 1024}, {2, -3, 0.125}, {0, 0, 1}, {-3, 3, -27}, {1.5, 2, 2.25}, {10, 0, 1}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(integer_power(c.x, c.n), c.expected) << c.x << "^" << c.n;
    EXPECT_TRUE(std::isinf(integer_power(0, -1)));
}

TEST(FrameUtilities, VersionTextListsItsNumbersWithPoints) {
    EXPECT_EQ(format_version_numbers("5, 0, 0, 1"), "5.0.0.1");
    EXPECT_EQ(format_version_numbers("5.0.0.1"), "5.0.0.1");
    // The leading zero of "07" goes, while the zero that ends "10" belongs to the number and
    // stays.
    EXPECT_EQ(format_version_numbers("07.10"), "7.10");
    EXPECT_EQ(format_version_numbers(""), "");
}

TEST(FrameUtilities, EditionAndSimWindowQueries) {
    // Any value other than 0 is stored as 1, so callers can compare the flag with 1.
    set_motion_edition(7);
    EXPECT_EQ(is_motion_edition(), 1);
    set_motion_edition(0);
    EXPECT_EQ(is_motion_edition(), 0);
    // Holds only while no query is installed, and the query is shared by the whole program: a test
    // that installs one has to remove it again.
    EXPECT_EQ(is_sim_window_open(), 0);
    set_sim_window_query([] { return true; });
    EXPECT_EQ(is_sim_window_open(), 1);
    // An empty function removes the query, which brings back the answer 0 and leaves nothing
    // behind for other tests.
    set_sim_window_query({});
    EXPECT_EQ(is_sim_window_open(), 0);
}

}  // namespace
