// Scenes in a render window through the control: the sample cell opened by
// Open3D, a camera drag and Esc through the window's own events, the pitch
// scroll bar, camera records and scripts through the dispatch table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/profile/profile.h"
#include "sim3d/control/render_views.h"
#include "sim3d/control/render_window.h"
#include "sim3d/control/tests/control_fixture.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/objects/scene_picking.h"
#include "sim3d/scene/camera_navigation.h"

namespace ko3d::test {
namespace {

// Gives each test a folder of its own with a copy of the sample cell, so the sample itself is
// never opened or changed. The process id in the folder name keeps test programs that run side by
// side apart.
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
        // The base fixture is taken down first, so the folder is removed only after its cleanup.
        ControlFixture::TearDown();
        std::filesystem::remove_all(folder);
    }
    // Sends the event straight to the window and returns once it is handled, so the checks can
    // follow at once. The argument button is the one that changed, and held is the state after the
    // event: a move has no changed button, a release of the last one leaves none held.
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
    // The start angle comes from the scene file; the drag below is measured against it.
    EXPECT_FLOAT_EQ(context.mainView.CameraYAngle, 35);
    EXPECT_TRUE(box_texts().empty()) << box_texts().front();

    mouse(window, QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
    mouse(window, QEvent::MouseMove, {120, 100}, Qt::NoButton, Qt::RightButton);
    // The drag of 20 pixels to the right takes 10 degrees off the angle, from 35 to 25, which is
    // half a degree for each pixel.
    EXPECT_FLOAT_EQ(context.mainView.CameraYAngle, 25);
    EXPECT_EQ(window->cursor().shape(), Qt::BitmapCursor);  // "MoveCamera"
    mouse(window, QEvent::MouseButtonRelease, {120, 100}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);

    // A click mode is left pending here so that Esc has something to cancel.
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
    // A scroll through the table must move both the bar and the camera: position 100 stands for a
    // pitch of 0.9 degrees.
    ASSERT_EQ(call_short(*control, "On3DVScroll", {std::int32_t(0), std::int16_t(5), std::int16_t(100)}), 1);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_NEAR(context.mainView.CameraAngle, 0.9f, 1e-5);

    CameraPosData data;
    data.CameraAngle = 45;
    data.FixedDistance = 3;
    data.Target[1] = 0.8f;
    ASSERT_EQ(call_short(*control, "SetCameraPos", {Variant::pointer(&data)}), 1);
    // The answer goes into a fresh record, so the values compared below must come from the control
    // and not from the record that was sent.
    CameraPosData back;
    ASSERT_EQ(call_short(*control, "GetCameraPos", {Variant::pointer(&back)}), 1);
    EXPECT_FLOAT_EQ(back.CameraAngle, 45);
    EXPECT_FLOAT_EQ(back.Target[1], 0.8f);
    // The link works the other way round too: a new camera record moves the bar to the place that
    // belongs to its angle.
    EXPECT_EQ(bar->value(), scroll_of_camera_angle(45));

    const std::string script = (folder / "show.DMO").string();
    // The unnamed stream closes at the end of this statement, so the whole script is on disk
    // before Load3DFile reads it.
    std::ofstream(script) << "MESSAGE HELLO\nRESET\n";
    ASSERT_EQ(call_short(*control, "Load3DFile", {script}), 1);
    EXPECT_EQ(call_short(*control, "IsDemoRun"), 1);
    // Six ticks are more than the two script lines need. The reply to MESSAGE must be the last
    // one, so RESET adds none.
    for (int i = 0; i < 6; ++i) timers.tick(clock);
    ASSERT_FALSE(host->replies.empty());
    EXPECT_EQ(host->replies.back(), "LINEMSG MESSAGE HELLO");
    // The name need not be that of the running script; the script stops all the same.
    EXPECT_EQ(call_short(*control, "StopDemoFile", {std::string("any")}), 1);
    EXPECT_EQ(call_short(*control, "IsDemoRun"), 0);
}

// The lowest and the highest world height of an object with all its parts.
struct Heights {
    // The bounds start inverted, so the first vertex sets both. An object without vertices keeps
    // low above high.
    float low = 1e9f, high = -1e9f;
};

// Walks the object and its parts and turns each vertex into world space before comparing, since
// the vertices are held in their clump's own space. The result reaches the callback through the
// data pointer, because a lambda passed as a plain function cannot capture.
Heights heights_of(RwClump object) {
    Heights h;
    RwForAllClumpsInHierarchy(
        object,
        [](RwClump clump, void* data) {
            auto& out = *static_cast<Heights*>(data);
            const RwMatrix ltm = RwScratchMatrix();
            // A clump without a matrix is passed over with the same return value as a measured
            // one, so the walk goes on.
            if (!RwGetClumpLTM(clump, ltm)) return 1;
            // Vertices are numbered from 1, so the count itself is a valid index.
            for (int n = 1; n <= RwGetClumpNumVertices(clump); ++n) {
                RwV3d local, world;
                if (!RwGetClumpVertex(clump, n, &local) || !RwTransformPoint(&local, ltm, &world)) continue;
                out.low = std::min(out.low, world.y);
                out.high = std::max(out.high, world.y);
            }
            return 1;
        },
        &h);
    return h;
}

// A sample machine stands on its bench "TABLE1" (the table Setup Cell shows
// and hides), and the bench on the floor; the preview scene's machine stands
// on the floor itself. A machine left at its level's height hangs in the air.
TEST_F(SceneViews, EverySampleMachineStandsOnItsBenchOrOnTheFloor) {
    struct Case {
        const char* scene;
        const char* machine;
        bool bench;
    };
    // The two SETUP scenes are the ones without a bench; there the machine is measured against the
    // floor at height 0.
    const Case cases[] = {{"/+SimMill3/SimMill3.3DC", "PELLION1", true},
                          {"/+KitMill3/KitMill3.3DC", "PELLION1", true},
                          {"/+SimLathe2/SimLathe2.3DC", "VDK1", true},
                          {"/+SimMill3/SETUP.3DC", "PELLION1", false},
                          {"/+KitMill3/SETUP.3DC", "PELLION1", false}};
    const std::string data = KO3D_SAMPLE_DIR "/..";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const auto control = make_control();
        // Each round overwrites the same file, so the scene is copied before the control opens it.
        const std::string file = (folder / "Machine.3DC").string();
        std::filesystem::copy_file(data + c.scene, file, std::filesystem::copy_options::overwrite_existing);
        RenderWindow* window = RenderWindow::of(static_cast<WindowId>(open3d(*control, 4, file)));
        ASSERT_TRUE(window);
        SimWindowContext& context = *window->context();
        const RwClump machine = FindObjectByName(context, c.machine);
        ASSERT_NE(machine, 0u);
        const RwClump bench = FindObjectByName(context, "TABLE1");
        // This also fails when a preview scene has a bench, not only when a workshop scene lacks
        // one.
        ASSERT_EQ(bench != 0, c.bench);
        // With a bench whose top is at 0.8, for example, the machine's lowest point must lie
        // between 0.79 and 0.81.
        const float ground = c.bench ? heights_of(bench).high : 0.0f;
        EXPECT_NEAR(heights_of(machine).low, ground, 0.01f);
        if (bench) {
            EXPECT_NEAR(heights_of(bench).low, 0.0f, 0.01f);
        }
    }
}

// Every view a sample scene names looks at its target from where the building's
// wall does not stand in the way: a camera outside the wall and below its top
// shows the user nothing but bricks.
TEST_F(SceneViews, EverySampleSceneCameraSeesPastTheWalls) {
    const std::string data = KO3D_SAMPLE_DIR "/..";
    const char* const scenes[] = {"/+SimMill3/SimMill3.3DC", "/+SimMill3/SETUP.3DC", "/+SimLathe2/SimLathe2.3DC",
                                  "/sim3d/SampleCell.3DC"};
    for (const char* scene : scenes) {
        const auto control = make_control();
        const std::string file = (folder / std::filesystem::path(scene).filename()).string();
        std::filesystem::copy_file(data + scene, file, std::filesystem::copy_options::overwrite_existing);
        RenderWindow* window = RenderWindow::of(static_cast<WindowId>(open3d(*control, 4, file)));
        ASSERT_TRUE(window) << scene;
        SimWindowContext& context = *window->context();
        // Without walls no pick could ever hit them and the checks below would pass without
        // testing anything.
        ASSERT_NE(context.environment.wallsClump, 0u) << scene << " shows its building";
        for (const std::string section : {"Camera", "Camera1", "Camera2"}) {
            // A section without a FixedDistance entry counts as absent from this scene and is
            // skipped.
            if (platform::get_private_profile_string(section, "FixedDistance", "", file, 64).empty()) continue;
            CameraView& view = context.mainView;
            ReadCameraSection(view, file, section);
            // The pick works from the view's camera, so the values just read have to be applied to
            // it first.
            UpdateViewCamera(context, view);
            // A wall hit between the camera and its target hides the target;
            // one beyond it is the room's far side, seen past an empty middle.
            SceneHit hit;
            // The ray goes through the middle of the window, where the target is. If it hits
            // nothing, nothing hides the target.
            if (!scene_picker().pick(context, view, window->width() / 2, window->height() / 2, hit)) continue;
            // The hit may be on a part of the building, so its root is compared and not the clump
            // itself.
            if (RwGetClumpRoot(hit.clump) != context.environment.wallsClump) continue;
            RwV3d at{};
            ASSERT_TRUE(RwGetCameraPosition(view.camera, &at));
            // The distance from camera to wall must exceed that from camera to target. With a
            // FixedDistance of 3, a wall offset by (2, 0, 1) is about 2.24 away and fails, while
            // one at (2, 0, 3) is about 3.61 away and passes.
            const float dx = hit.point.x - at.x, dy = hit.point.y - at.y, dz = hit.point.z - at.z;
            EXPECT_GT(std::sqrt(dx * dx + dy * dy + dz * dz), view.FixedDistance)
                << scene << " [" << section << "] looks at the wall";
        }
    }
}

}  // namespace
}  // namespace ko3d::test
