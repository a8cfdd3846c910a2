// Tool pictures drawn into registered images and painters.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

#include "Turnkit/tests/server_fixture.h"
#include "Turnkit/tools/tool_record.h"
#include "Turnkit/turnkit_api.h"

namespace turnkit {
namespace {

using namespace platform::com;
using testing::create;

// Each test draws into its own gray image of 120 by 100 pixels, registered under `id`. Gray marks
// pixels no picture has touched, as pictures fill their rectangle with white.
class Drawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt allows one application object per process, so an existing one is kept.
        if (QCoreApplication::instance()) return;
        // A platform chosen from outside wins; otherwise the tests run without a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because the application keeps referring to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "turnkit_server_tests";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);  // lives for the whole test program
    }

    Drawing() : image(120, 100, QImage::Format_RGB32) {
        image.fill(Qt::gray);
        id = TurnkitRegisterImage(&image);
    }
    // The body runs before the members are destroyed, so the id is gone while the image still
    // exists.
    ~Drawing() override { TurnkitReleaseTarget(id); }

    // DefineTool comes first because it resets the record. The angles matter only for a triangle,
    // and other types get no shape call.
    std::shared_ptr<IDispatch> tool(std::int16_t type, double radius, double a1, double a2) {
        auto t = create("Turnkit.Turnkit");
        call(*t, "DefineTool", {type, "HSS", "T", std::int16_t(1), std::int16_t(1), std::int16_t(0), std::int32_t(1)});
        if (type == kTriangle) call(*t, "DefineTriangle", {radius, a1, a2});
        if (type == kButton) call(*t, "DefineButton", {radius});
        return t;
    }

    // QRect's right() and bottom() are the last pixels inside, while DrawTool wants the edges just
    // outside: QRect(0, 0, 100, 100) has right() = 99 and is passed as 100.
    HRESULT draw(IDispatch& t, QRect r, double scale) {
        return call(t, "DrawTool",
                    {id, std::int16_t(r.left()), std::int16_t(r.top()), std::int16_t(r.right() + 1),
                     std::int16_t(r.bottom() + 1), scale});
    }

    int count(QRect area, QColor colour) const {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) n += image.pixelColor(x, y) == colour;
        return n;
    }

    QImage image;
    std::int32_t id = 0;
};

const QColor kArrow(128, 0, 0);

TEST_F(Drawing, OutlineAndCutArrowInTheRectangle) {
    auto t = tool(kTriangle, 0.03, 30, 30);
    ASSERT_EQ(draw(*t, QRect(0, 0, 100, 100), 1.0), S_OK);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_GT(count(QRect(0, 0, 100, 100), Qt::black), 50);
    EXPECT_GT(count(QRect(0, 0, 100, 100), kArrow), 10);
    // The strip from x = 100 to 119 must keep all of its 2000 gray pixels.
    EXPECT_EQ(count(QRect(100, 0, 20, 100), Qt::gray), 20 * 100);  // nothing outside the rectangle
}

TEST_F(Drawing, ScaleBelowTwoIsAFractionOfTheWidth) {
    auto button = tool(kButton, 0.5, 0, 0);  // one inch across
    ASSERT_EQ(draw(*button, QRect(0, 0, 100, 100), 1.0), S_OK);
    // Row 50 passes through the middle of the button, so its outermost black pixels show the
    // width. The start values are out of range on purpose: with no black pixel found, both checks
    // fail.
    int left = 100, right = -1;
    for (int x = 0; x < 100; ++x)
        if (image.pixelColor(x, 50) == Qt::black) left = std::min(left, x), right = std::max(right, x);
    EXPECT_LE(left, 4);
    EXPECT_GE(right, 95);
    // 200 pixels per inch: the inch is wider than the rectangle, the edges are cut off.
    ASSERT_EQ(draw(*button, QRect(0, 0, 100, 100), 200.0), S_OK);
    // Now the button is 200 pixels wide in a rectangle of 100, so near the middle rows its edge
    // lies about 50 pixels outside on either side.
    EXPECT_EQ(count(QRect(0, 45, 100, 10), Qt::black), 0);
}

TEST_F(Drawing, UndefinedToolIsOnlyFilledAndNoOutlineSaysError) {
    auto undefined = create("Turnkit.Turnkit");
    ASSERT_EQ(draw(*undefined, QRect(10, 10, 50, 50), 1.0), S_OK);
    EXPECT_EQ(count(QRect(10, 10, 50, 50), Qt::white), 50 * 50);
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::gray));
    // A first angle of 90 degrees leaves no outline: the curve id is 0, yet drawing succeeds and
    // puts a text in place of the tool.
    auto impossible = tool(kTriangle, 0.03, 90, 30);
    Variant curve;
    ASSERT_EQ(call(*impossible, "CreateToolPolyline", {std::int16_t(0)}, &curve), S_OK);
    EXPECT_EQ(curve, Variant(std::int32_t(0)));
    ASSERT_EQ(draw(*impossible, QRect(0, 0, 120, 100), 1.0), S_OK);
    EXPECT_GT(count(QRect(0, 0, 120, 100), Qt::white), 0);
    EXPECT_LT(count(QRect(0, 0, 120, 100), Qt::white), 120 * 100);  // the text
    EXPECT_EQ(count(QRect(0, 0, 120, 100), kArrow), 0);
}

TEST_F(Drawing, DeviceContextIsAnActivePainter) {
    auto t = tool(kTriangle, 0.03, 30, 30);
    QPainter painter(&image);
    const std::int32_t dc = TurnkitRegisterPainter(&painter);
    ASSERT_NE(dc, 0);
    ASSERT_EQ(
        call(*t, "DrawToolDC", {dc, std::int16_t(60), std::int16_t(50), std::int16_t(120), std::int16_t(100), 1.0}),
        S_OK);
    EXPECT_EQ(call(*t, "DrawToolDC", {id, std::int16_t(0), std::int16_t(0), std::int16_t(9), std::int16_t(9), 1.0}),
              E_INVALIDARG);  // an image is a window, not a context
    // Painting is ended before the pixels are read, so that the image holds the finished picture.
    painter.end();
    // The rectangle starts at x = 60, so the 60 columns to its left stay gray.
    EXPECT_EQ(count(QRect(0, 0, 60, 100), Qt::gray), 60 * 100);
    EXPECT_GT(count(QRect(60, 50, 60, 50), Qt::black), 10);
    // Releasing needs only the id, even though the painter has ended; afterwards the same id is
    // refused.
    EXPECT_TRUE(TurnkitReleaseTarget(dc));
    EXPECT_EQ(call(*t, "DrawToolDC", {dc, std::int16_t(0), std::int16_t(0), std::int16_t(9), std::int16_t(9), 1.0}),
              E_INVALIDARG);
}

// A tool's points follow the view its last picture left: a picture that
// cannot be painted must leave the view as it was.
TEST_F(Drawing, AnImageThatTakesNoPainterIsRefusedAndLeavesThePointsAlone) {
    auto t = tool(kButton, 0.125, 0, 0);
    const auto points = [&t] {
        Variant list, count;
        EXPECT_EQ(call(*t, "CreateToolPoints", {Variant::ref(list), Variant::ref(count)}), S_OK);
        std::int32_t listed = 0;
        const double* xy = TurnkitPoints(*list.as<std::int32_t>(), &listed);
        // Two doubles per point. The values are copied because the list is freed right after.
        std::vector<double> copy(xy, xy + 2 * listed);
        call(*t, "FreeToolPoints", {list});
        return copy;
    };
    ASSERT_EQ(draw(*t, QRect(0, 0, 120, 100), 1.0), S_OK);
    const std::vector<double> before = points();

    // QPainter cannot paint on an image in this indexed format, though registering it still gives
    // an id.
    QImage indexed(120, 100, QImage::Format_Indexed8);
    const std::int32_t refused = TurnkitRegisterImage(&indexed);
    // Size and scale differ from the first picture, so a view changed by the refused call would
    // show up as different points.
    EXPECT_EQ(
        call(*t, "DrawTool", {refused, std::int16_t(0), std::int16_t(0), std::int16_t(12), std::int16_t(10), 40.0}),
        E_INVALIDARG);
    TurnkitReleaseTarget(refused);
    EXPECT_EQ(points(), before);

    ASSERT_EQ(draw(*t, QRect(0, 0, 12, 10), 40.0), S_OK);
    EXPECT_NE(points(), before);  // the same picture painted does move them
}

}  // namespace
}  // namespace turnkit
