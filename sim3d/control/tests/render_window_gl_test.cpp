// The render window drawing through OpenGL on a (virtual) screen: an empty
// cell is the camera's grey, a block under the main camera shows in the
// middle, and a label is painted over it. Run under xvfb-run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstring>

#include "platform/com/class_registry.h"
#include "platform/profile/text_convert.h"
#include "sim3d/control/ko3dsim_interfaces.h"
#include "sim3d/control/render_views.h"
#include "sim3d/control/render_window.h"
#include "sim3d/control/window_context.h"
#include "sim3d/control/window_host_sink.h"
#include "sim3d/engine/engine_state.h"

namespace ko3d {
namespace {

// 0.6 of full scale is 153 of 255 in each channel, so with the tolerance of near() readings from
// 145 to 161 pass as the empty cell.
const QColor kCellGrey = QColor::fromRgbF(0.6f, 0.6f, 0.6f);

// Each channel may be off by up to 8 of 255, which leaves room for rounding on the way through
// OpenGL; one channel beyond that is enough to tell two colours apart.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

TEST(RenderWindowGl, DrawsTheSceneThroughTheMainCamera) {
    std::vector<std::string> boxes;
    set_sim_box_sink([&](const SimMessageBox& box) {
        boxes.push_back(box.text);
        return 1;
    });
    // Just one device is offered, so a failure to open it cannot be hidden by a fallback device
    // that draws nothing.
    set_sim_devices({"MSWindows"});
    QWidget host;
    // At this size the middle of the window is (160, 120), the pixel probed below.
    host.resize(320, 240);
    host.show();
    std::shared_ptr<IDispatch> control;
    ASSERT_EQ(platform::com::create_instance(std::string(kClsidKo3DSimCtrl), &control), platform::com::S_OK);
    platform::com::query<IKo3DSimEmbedding>(control)->InPlaceActivate(&host);
    Variant id;
    ASSERT_EQ(platform::com::call(*control, "Open3D", {std::int16_t(4), std::string(), std::int16_t(0)}, &id),
              platform::com::S_OK);
    std::int32_t window = 0;
    ASSERT_EQ(id.to(window), platform::com::S_OK);
    RenderWindow* render = RenderWindow::of(static_cast<WindowId>(window));
    // If no window came up, the first box text caught by the sink is printed as the reason.
    ASSERT_TRUE(render) << (boxes.empty() ? "" : boxes.front());
    SimWindowContext& context = *render->context();

    UpdateViewCamera(context, context.mainView);
    QImage empty = render->grab().toImage();
    EXPECT_TRUE(near(empty.pixelColor(160, 120), kCellGrey)) << empty.pixelColor(160, 120).name().toStdString();

    RwClumpBegin();
    RwSetColor(1, 0, 0);
    RwSetSurface(0.5f, 0.5f, 0);
    RwBlock(1.0f, 0.2f, 1.0f);
    const RwClump block = RwClumpEnd();
    ASSERT_NE(block, 0u);
    ASSERT_EQ(RwAddClumpToScene(context.scene, block), 1);
    // The camera is updated after every change of the scene and before the grab, so the picture
    // shows the new state.
    UpdateViewCamera(context, context.mainView);
    const QImage drawn = render->grab().toImage();
    const QColor middle = drawn.pixelColor(160, 120);
    EXPECT_FALSE(near(middle, kCellGrey)) << middle.name().toStdString();
    EXPECT_GT(middle.red(), middle.green());
    // The corner must stay grey: the block covers the middle only and does not tint the whole
    // picture.
    EXPECT_TRUE(near(drawn.pixelColor(5, 5), kCellGrey));

    // A label over the block: blue text on white, above the object's point.
    koObjectData label;
    std::strcpy(label.name, "Crate");
    std::strcpy(label.type, "TABLE");
    label.intId = 5;
    label.showText = 1;
    // This clump has one vertex and no polygon, so it has no faces to draw and the blue and white
    // counted below come from its label.
    RwClumpBegin();
    RwVertex(0, 0.1f, 0);
    const RwClump marked = RwClumpEnd();
    RwSetClumpData(marked, &label);
    ASSERT_EQ(RwAddClumpToScene(context.scene, marked), 1);
    Variant answer;
    ASSERT_EQ(platform::com::call(*control, "SetLabelAll", {std::int16_t(3)}, &answer), platform::com::S_OK);
    UpdateViewCamera(context, context.mainView);
    const QImage labelled = render->grab().toImage();
    int blue = 0, white = 0;
    // The area is 81 by 28 pixels, 2268 in all. Counting colours there, not probing one pixel,
    // keeps the test independent of the exact glyph shapes.
    for (int y = 95; y <= 122; ++y) {
        for (int x = 120; x <= 200; ++x) {
            const QColor c = labelled.pixelColor(x, y);
            blue += c.blue() > 150 && c.red() < 100 && c.green() < 100 ? 1 : 0;
            white += near(c, Qt::white) ? 1 : 0;
        }
    }
    EXPECT_GT(blue, 10);
    EXPECT_GT(white, 50);
    // The clump was given the address of a local variable, so the link is cut before the clump is
    // destroyed.
    RwSetClumpData(marked, nullptr);
    RwDestroyClump(marked);
    EXPECT_TRUE(boxes.empty());
    // The control goes first, while the sink is still in place, so a box raised during its
    // shutdown does not reach the screen.
    control.reset();
    set_sim_box_sink(nullptr);
}

}  // namespace
}  // namespace ko3d

int main(int argc, char** argv) {
    // Qt needs the application object before the first widget, hence a main of its own here; it
    // outlives all the tests.
    QApplication app(argc, argv);
    platform::keep_c_text_rules();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
