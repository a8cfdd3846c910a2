// World-to-device views: fitting, the two-pixel margin, aspect, rounding,
// and curves drawn as batches of device points.

#include "Turnkit/curves/view.h"

#include <vector>

#include "Turnkit/tests/tolerance_fixture.h"

namespace turnkit {
namespace {

using Views = testing::ServerTolerance;

// Goes through both mappings, world to fraction and fraction to pixel, so an error in either shows
// up in the pixel.
DevicePoint device_of(const View* view, Vec2 world) { return view_to_device(view, view_to_fraction(view, world)); }

void expect_device(const View* view, Vec2 world, int x, int y) {
    const DevicePoint p = device_of(view, world);
    EXPECT_EQ(p.x, x) << world.x << "," << world.y;
    EXPECT_EQ(p.y, y) << world.x << "," << world.y;
}

TEST_F(Views, UnitSquareOnFourHundredPixelsKeepsTwoPixelsFree) {
    View* view = view_create(1.5, 1.0, 3.0, 2.0, 400, 400);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view_fit_to_box(view, {0, 0, 1, 1}));
    // With two pixels free on each side, 396 of the 400 remain for the unit square, so 0 maps to 2
    // and 1 to 398. Device y grows downwards, which flips world y.
    expect_device(view, {0.5, 0.5}, 200, 200);
    expect_device(view, {0, 0}, 2, 398);
    expect_device(view, {1, 1}, 398, 2);
    EXPECT_LT(device_of(view, {0.5, 0.6}).y, 200);  // above the centre is higher up
    // One pixel covers 1/396 of a world unit; the measure is a quarter of that, 1/1584.
    EXPECT_NEAR(view->pixel_measure, 1.0 / (2 * 0.99 * 800), 1e-12);
    const Vec2 back = view_fraction_to_world(view, view_to_fraction(view, {0.25, 0.75}));
    EXPECT_NEAR(back.x, 0.25, 1e-12);
    EXPECT_NEAR(back.y, 0.75, 1e-12);
    view_free(view);
}

TEST_F(Views, WideBoxShowsItsWholeWidthAndMoreHeight) {
    View* view = view_create(0, 0, 1, 1, 400, 400);
    ASSERT_TRUE(view_fit_to_box(view, {0, 0, 2, 1}));
    // The width of 2 sets the scale at 198 pixels a unit. The same scale in y shows -0.5 to 1.5,
    // so 0.5 stays in the middle at 200.
    expect_device(view, {0, 0.5}, 2, 200);
    expect_device(view, {2, 0.5}, 398, 200);
    EXPECT_NEAR(view->u[0], 1.0, 1e-12);
    EXPECT_NEAR(view->v[1], 1.0, 1e-12);  // half height widened from 0.5 to the width's
    view_free(view);
}

TEST_F(Views, DeviceSizeAndRounding) {
    View* view = view_create(0, 0, 1, 1, 0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->width, 1);
    EXPECT_EQ(view->height, 1);
    // The fraction is measured from the centre: on a one-pixel device -1.2 plus 0.5 is -0.7.
    // Rounding down would give -1 here and -2 in the next check.
    EXPECT_EQ(view_to_device(view, {-1.2, 0}).x, 0);   // -0.7 rounds towards zero
    EXPECT_EQ(view_to_device(view, {-2.2, 0}).x, -1);  // -1.7 likewise
    // A device too small for the margin keeps the mapping it had.
    ASSERT_TRUE(view_set_device_size(view, 100, 100));
    const double measure = view->pixel_measure;
    // Two margins of two pixels use up all four, so nothing is left to map to and the call must
    // fail without touching pixel_measure.
    EXPECT_FALSE(view_set_device_size(view, 4, 4));
    EXPECT_EQ(view->pixel_measure, measure);
    view_free(view);
}

// Keeps the batches handed to polyline and ignores single strokes, so a curve drawn with move_to
// and line_to would leave lines empty. The points are copied, which lets a test read them after
// the drawing call.
class Recorder : public DeviceContext {
public:
    void move_to(DevicePoint) override {}
    void line_to(DevicePoint) override {}
    void polyline(const DevicePoint* points, int count) override { lines.emplace_back(points, points + count); }
    std::vector<std::vector<DevicePoint>> lines;
};

TEST_F(Views, CurvesAreDrawnAsPolylines) {
    View* view = view_create(0.5, 0.5, 1, 1, 400, 400);
    Curve* square =
        curve_close(curve_line_to(curve_line_to(curve_line_to(curve_start({0, 0}), {1, 0}), {1, 1}), {0, 1}));
    view_draw_curve(square, nullptr, nullptr, view);  // no context: nothing, and no harm
    Recorder recorder;
    // Later draw calls go through this pointer, so the recorder has to outlive them.
    view_set_context(view, &recorder);
    view_draw_curve(square, nullptr, nullptr, view);
    ASSERT_EQ(recorder.lines.size(), 1u);
    // Four corners and the start again, which closing the curve adds. Points 0 and 2 are opposite
    // corners.
    ASSERT_EQ(recorder.lines[0].size(), 5u);
    EXPECT_EQ(recorder.lines[0][0].x, 2);
    EXPECT_EQ(recorder.lines[0][0].y, 398);
    EXPECT_EQ(recorder.lines[0][2].x, 398);
    EXPECT_EQ(recorder.lines[0][2].y, 2);
    curve_free(square);
    view_free(view);
}

}  // namespace
}  // namespace turnkit
