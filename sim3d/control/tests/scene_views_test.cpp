// Scenes in a render window through the control: the sample cell opened by
// Open3D, a camera drag and Esc through the window's own events, the pitch
// scroll bar, camera records and scripts through the dispatch table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <filesystem>
#include <fstream>

#include "sim3d/control/render_window.h"
#include "sim3d/control/tests/control_fixture.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/scene/camera_navigation.h"

namespace ko3d::test {
namespace {

class SceneViews : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        folder = std::filesystem::temp_directory_path() / ("ko3d_scene_views_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        cell = (folder / "SampleCell.3DC").string();
        std::filesystem::copy_file(KO3D_SAMPLE_DIR "/SampleCell.3DC", cell,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override {
        ControlFixture::TearDown();
        std::filesystem::remove_all(folder);
    }
    static void mouse(QWidget* window, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, window->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
    }
    std::filesystem::path folder;
    std::string cell;
};

TEST_F(SceneViews, SampleCellOpensAndTheMouseTurnsItsCamera) {
    const auto control = make_control();
    RenderWindow* window = RenderWindow::of(static_cast<WindowId>(open3d(*control, 4, cell)));
    ASSERT_TRUE(window);
    SimWindowContext& context = *window->context();
    EXPECT_NE(FindObjectByIntID(context, 1), 0u);  // the robot
    EXPECT_NE(FindObjectByIntID(context, 9), 0u);
    EXPECT_FLOAT_EQ(context.mainView.CameraYAngle, 35);
    EXPECT_TRUE(box_texts().empty()) << box_texts().front();

    mouse(window, QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
    mouse(window, QEvent::MouseMove, {120, 100}, Qt::NoButton, Qt::RightButton);
    EXPECT_FLOAT_EQ(context.mainView.CameraYAngle, 25);
    EXPECT_EQ(window->cursor().shape(), Qt::BitmapCursor);  // "MoveCamera"
    mouse(window, QEvent::MouseButtonRelease, {120, 100}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);

    ASSERT_EQ(call_short(*control, "SetNextClickAll", {std::int16_t(4)}), 1);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window, &escape);
    EXPECT_EQ(context.mainView.nextClickMode, 0);
}

TEST_F(SceneViews, ScrollBarCameraRecordsAndScriptsThroughTheTable) {
    const auto control = make_control();
    RenderWindow* window = RenderWindow::of(static_cast<WindowId>(open3d(*control, 4, cell)));
    ASSERT_TRUE(window);
    SimWindowContext& context = *window->context();
    auto* bar = window->findChild<QScrollBar*>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->value(), context.mainView.scrollPosition);
    ASSERT_EQ(call_short(*control, "On3DVScroll", {std::int32_t(0), std::int16_t(5), std::int16_t(100)}), 1);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_NEAR(context.mainView.CameraAngle, 0.9f, 1e-5);

    CameraPosData data;
    data.CameraAngle = 45;
    data.FixedDistance = 3;
    data.Target[1] = 0.8f;
    ASSERT_EQ(call_short(*control, "SetCameraPos", {Variant::pointer(&data)}), 1);
    CameraPosData back;
    ASSERT_EQ(call_short(*control, "GetCameraPos", {Variant::pointer(&back)}), 1);
    EXPECT_FLOAT_EQ(back.CameraAngle, 45);
    EXPECT_FLOAT_EQ(back.Target[1], 0.8f);
    EXPECT_EQ(bar->value(), scroll_of_camera_angle(45));

    const std::string script = (folder / "show.DMO").string();
    std::ofstream(script) << "MESSAGE HELLO\nRESET\n";
    ASSERT_EQ(call_short(*control, "Load3DFile", {script}), 1);
    EXPECT_EQ(call_short(*control, "IsDemoRun"), 1);
    for (int i = 0; i < 6; ++i) timers.tick(clock);
    ASSERT_FALSE(host->replies.empty());
    EXPECT_EQ(host->replies.back(), "LINEMSG MESSAGE HELLO");
    EXPECT_EQ(call_short(*control, "StopDemoFile", {std::string("any")}), 1);
    EXPECT_EQ(call_short(*control, "IsDemoRun"), 0);
}

}  // namespace
}  // namespace ko3d::test
