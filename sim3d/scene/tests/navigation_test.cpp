// Cameras and the mouse: the scroll bar's pitch, camera and light drags,
// panning, the left hand, next-click releases, double clicks, Escape, top
// views, extra views and the camera commands.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "sim3d/engine/command_words.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/scene/camera_navigation.h"
#include "sim3d/scene/environment.h"
#include "sim3d/scene/mouse_navigation.h"
#include "sim3d/scene/scene_commands.h"
#include "sim3d/scene/tests/scene_fixture.h"

namespace ko3d::test {
namespace {

class NavigationTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        views.create_view_camera(context.mainView);
        context.mainView.window = kRenderWindow;
        context.environment.floorIsPicture = context.environment.landIsPicture = 0;
    }
    void TearDown() override {
        // The hooks are shared by all tests of the program. They are emptied here so that
        // functions put in by one test are not called in the next.
        scene_hooks() = {};
        FreeEnvironment(context);
        views.release_view(context.mainView);
        SceneFixture::TearDown();
    }
    CameraView& view() { return context.mainView; }
    void mouse(unsigned message, int x, int y, unsigned flags = 0) {
        On3DMouseMessage(context, view(), message, flags, x, y);
    }
    // A marker clump of its own standing at a world point.
    static RwClump marker(std::int32_t tag, RwV3d at) {
        // One vertex and no polygon is enough, since only the tag and the origin of the clump
        // matter to the code that reads it.
        RwClumpBegin();
        RwVertex(0, 0, 0);
        const RwClump clump = RwClumpEnd();
        RwSetClumpTag(clump, tag);
        const RwMatrix m = RwScratchMatrix();
        RwTranslateMatrix(m, at.x, at.y, at.z, rwREPLACE);
        // The joint is replaced and not added to, so the clump's origin is exactly the point asked
        // for.
        RwTransformClumpJoint(clump, m, rwREPLACE);
        return clump;
    }
    std::vector<std::string> line_messages() const {
        std::vector<std::string> lines;
        for (const std::string& r : objectsHost.replies) {
            // Finding the word at position 0 means that the reply starts with it. "LINEMSG " has 8
            // characters, so the rest is the message alone.
            if (r.rfind("LINEMSG ", 0) == 0) lines.push_back(r.substr(8));
        }
        return lines;
    }
};

// One scroll message: the position before it, its code and thumb position, then the return value
// and the position expected after it.
struct ScrollCase {
    int start, code, position;
    int result;
    int expected;
};

TEST_F(NavigationTest, ScrollCodesMoveThePitchWithinItsRange) {
    // Steps past an end stop there: a page down from 98 gives 100 and a thumb at 140 gives 100.
    // The position counts only for the thumb code. Codes 4 and 8 return 0 and leave the view as it
    // was.
    const ScrollCase cases[] = {
        {50, kThumbTrack, 0, 1, 0},
        {50, kThumbTrack, 100, 1, 100},
        {98, kPageDown, 0, 1, 100},
        {3, kPageUp, 0, 1, 0},
        {0, kLineUp, 0, 1, 0},
        {10, kLineDown, 0, 1, 11},
        {40, kThumbTrack, 140, 1, 100},
        {40, 4, 0, 0, 40},
        {40, 8, 0, 0, 40},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " code " + std::to_string(c.code));
        view().scrollPosition = c.start;
        // Position and angle are set as a matching pair. For codes that change nothing, the angle
        // check below would fail if the angle were left over from the previous case.
        view().CameraAngle = camera_angle_of_scroll(c.start);
        EXPECT_EQ(On3DVScroll(context, view(), c.code, c.position), c.result);
        EXPECT_EQ(view().scrollPosition, c.expected);
        // The angle falls as the position rises: 89.9 at 0, 89.9 - 0.89 * 40 = 54.3 at 40, and 0.9
        // at 100. The pitch so stays off both straight down and dead level.
        EXPECT_NEAR(view().CameraAngle, 89.9f - 0.89f * static_cast<float>(c.expected), 1e-4);
    }
    view().scrollPosition = 0;
    On3DVScroll(context, view(), kThumbTrack, 0);
    EXPECT_FLOAT_EQ(view().CameraAngle, 89.9f);
    On3DVScroll(context, view(), kThumbTrack, 100);
    EXPECT_NEAR(view().CameraAngle, 0.9f, 1e-5);
    EXPECT_EQ(views.scrollPositions.back(), 100);
}

TEST_F(NavigationTest, RightDragTurnsAndZoomsAndNeverGoesBehindTheTarget) {
    view().CameraYAngle = 0;
    view().FixedDistance = 4;
    mouse(kRightButtonDown, 100, 100);
    EXPECT_EQ(views.cursors.back(), "MoveCamera");
    EXPECT_EQ(views.captures, 1);
    mouse(kMouseMove, 120, 100);
    // 20 pixels to the right turn the camera by -10, half a degree for each pixel with the sign
    // turned round.
    EXPECT_FLOAT_EQ(view().CameraYAngle, -10);
    mouse(kMouseMove, 120, 150);
    // 50 pixels down add 0.5 to the distance, 0.01 for each pixel. Each move counts from the one
    // before it, not from the button press.
    EXPECT_FLOAT_EQ(view().FixedDistance, 4.5f);
    mouse(kMouseMove, 120, -400);  // 5.5 closer than the distance allows
    // 550 pixels up would make the distance 4.5 - 5.5 = -1, on the far side of the target. It is
    // held at 0.01 instead.
    EXPECT_FLOAT_EQ(view().FixedDistance, 0.01f);
    mouse(kRightButtonUp, 120, -400);
    EXPECT_EQ(views.captures, 0);
    EXPECT_EQ(views.cursors.back(), "");
    EXPECT_EQ(view().dragKind, 0);
    // Moves without a drag leave the camera alone.
    mouse(kMouseMove, 300, 300);
    EXPECT_FLOAT_EQ(view().CameraYAngle, -10);
}

TEST_F(NavigationTest, RedrawDelayUpdatesTheCameraOnEveryNthMove) {
    // A delay of n lets one move in n through to the camera: with 2, the six moves below give 3
    // updates.
    context.redrawDelay = 2;  // SetRedrawDelay 1
    mouse(kRightButtonDown, 0, 0);
    const int before = views.cameraUpdates;
    for (int x = 1; x <= 6; ++x) mouse(kMouseMove, x, 0);
    EXPECT_EQ(views.cameraUpdates - before, 3);
    mouse(kRightButtonUp, 6, 0);
}

TEST_F(NavigationTest, ControlDragTurnsTheLightAndShiftDragDoesNothing) {
    context.light = RwCreateLight(1, 0, -1, 0, 1);
    mouse(kRightButtonDown, 0, 0, kKeyControl);
    mouse(kMouseMove, 30, 0, kKeyControl);
    EXPECT_EQ(views.cursors.back(), "MoveLight");
    // With Control held, the same drag goes to the light, so the camera's own angle must stay at
    // 0.
    EXPECT_FLOAT_EQ(view().CameraYAngle, 0);
    mouse(kRightButtonUp, 30, 0);
    mouse(kRightButtonDown, 0, 0, kKeyShift);
    mouse(kMouseMove, 30, 30, kKeyShift);
    EXPECT_FLOAT_EQ(view().CameraYAngle, 0);
    EXPECT_FLOAT_EQ(view().FixedDistance, 8);
    // The light was made by this test, so it is destroyed here, and the handle is cleared so that
    // nothing later uses a dead light.
    RwDestroyLight(context.light);
    context.light = 0;
}

TEST_F(NavigationTest, PanningDownStopsAtTheLowestHeightButStillMovesSideways) {
    view().CameraAngle = 0.9f;  // nearly level, so up is nearly vertical
    view().FixedDistance = 6;
    view().Target[1] = 0.12f;
    // The six numbers are pitch, turn, distance and the three target coordinates. The camera is
    // then placed by hand at a height of 0.2, close enough to the floor for the drag to reach the
    // limit.
    SetViewCamera(context, view(), std::array<float, 6>{0.9f, 0, 6, 0, 0.12f, 0}.data());
    RwSetCameraPosition(view().camera, 0, 0.2f, 6);
    RwPointCamera(view().camera, 0, 0.12f, 0);
    view().nextClickMode = 10;
    view().follow = 1;
    mouse(kLeftButtonDown, 100, 100);
    // Taking hold of the view by hand ends following, or the followed object would pull the camera
    // back.
    EXPECT_EQ(view().follow, 0);
    EXPECT_EQ(views.cursors.back(), "RHandClose");
    RwV3d before;
    RwGetCameraPosition(view().camera, &before);
    mouse(kMouseMove, 40, 40);  // dragged up: the camera would go down by 0.6
    RwV3d after;
    RwGetCameraPosition(view().camera, &after);
    // 60 pixels at 0.01 each would take the height from 0.2 to -0.4, so the vertical part is
    // dropped. The sideways part of the same move still has to act, which the next check shows.
    EXPECT_NEAR(after.y, before.y, 1e-4);
    EXPECT_GT(std::fabs(after.x - before.x), 0.5f);
    mouse(kLeftButtonUp, 40, 40);
    EXPECT_EQ(views.cursors.back(), "RHandOpen");
    // Panning is a mode and not a single click: releasing the button opens the hand but leaves the
    // mode on for the next drag.
    EXPECT_EQ(view().nextClickMode, 10);
}

TEST_F(NavigationTest, DoubleClicksReportPathMarkersAndToggleWeldTableTops) {
    // Tag 1005 is reported as object 5, so the tag is 1000 plus the number. The place is converted
    // as well: x 0.1 becomes X 100, z -0.2 becomes Y 200 with its sign turned, and the height of
    // 1.0 becomes Z -200.
    const RwClump path = marker(1005, {0.1f, 1.0f, -0.2f});
    picker.hit.clump = path;
    mouse(kLeftDoubleClick, 10, 10);
    EXPECT_EQ(line_messages(),
              std::vector<std::string>{"The path object #5 X = 100.000000 Y = 200.000000 Z = -200.000000"});
    RwDestroyClump(path);

    const RwClump table = create(record("WTABLE", 4));
    ASSERT_NE(table, 0u);
    const RwClump top = RwFindTaggedClump(table, 10);
    ASSERT_NE(top, 0u);
    picker.hit.clump = table;
    // The starting state is read and not assumed, so the two double clicks are checked as a toggle
    // there and back.
    const int shown = RwGetClumpState(top);
    mouse(kLeftDoubleClick, 10, 10);
    EXPECT_EQ(RwGetClumpState(top), shown == rwON ? rwOFF : rwON);
    mouse(kLeftDoubleClick, 10, 10);
    EXPECT_EQ(RwGetClumpState(top), shown);
    ASSERT_FALSE(objectsHost.notices.empty());
    // Besides toggling the top, a double click on an object tells the host, with the object's
    // internal id.
    EXPECT_EQ(objectsHost.notices.back().message, WM_SIM_OBJECT_CLICKED);
    EXPECT_EQ(objectsHost.notices.back().id, 4);
}

TEST_F(NavigationTest, LeftHandDragsObjectsButCellRobotsStay) {
    const RwClump box = create(record("BOX", 2));
    picker.hit.clump = box;
    view().nextClickMode = 9;
    view().FixedDistance = 6.8f;  // 0.01 per pixel
    mouse(kLeftButtonDown, 100, 100);
    EXPECT_EQ(view().graspedClump, box);
    // Creating and grasping may have sent notices of their own. They are cleared so that the
    // single notice counted below belongs to the move.
    objectsHost.notices.clear();
    mouse(kMouseMove, 110, 100);
    RwV3d at;
    RwGetClumpOrigin(box, &at);
    // 10 pixels at 0.01 each move the box by 0.1 in x. The mouse did not move vertically, so z
    // stays at 0.
    EXPECT_NEAR(at.x, 0.1f, 1e-4);
    EXPECT_NEAR(at.z, 0, 1e-4);
    ASSERT_EQ(objectsHost.notices.size(), 1u);
    EXPECT_EQ(objectsHost.notices[0].message, WM_SIM_OBJECT_GRASPED);
    EXPECT_EQ(objectsHost.notices[0].id, 2);
    mouse(kLeftButtonUp, 110, 100);
    EXPECT_EQ(view().graspedClump, 0u);
    EXPECT_EQ(views.cursors.back(), "LHandOpen");

    context.creationMode = kModeCellSimulation;
    const RwClump robot = create(record("KO9", 3), 1, 0, 1);
    ASSERT_NE(robot, 0u);
    picker.hit.clump = robot;
    // The view is still in the left-hand mode from the first half, so what keeps the robot in
    // place is its being a robot in a cell simulation and not a missing mode.
    mouse(kLeftButtonDown, 0, 0);
    mouse(kMouseMove, 50, 50);
    RwGetClumpOrigin(robot, &at);
    EXPECT_NEAR(at.x, 1, 1e-4);
}

TEST_F(NavigationTest, RedirectMovesTheTargetAndStaysArmed) {
    context.floorSize[0] = 10;
    context.floorSize[1] = 4;
    BuildEnvironment(context);
    view().nextClickMode = 4;
    picker.hit.clump = context.floorClump;
    // The hit lies at the floor's own height of -0.005, but the target is put at 0.1 above the
    // ground; x is taken over as it is.
    picker.hit.point = {1.5f, -0.005f, 2};
    mouse(kLeftButtonDown, 5, 5);
    mouse(kLeftButtonUp, 5, 5);
    EXPECT_FLOAT_EQ(view().Target[0], 1.5f);
    EXPECT_FLOAT_EQ(view().Target[1], 0.1f);  // on the floor
    EXPECT_EQ(view().nextClickMode, 4);
    picker.hit.clump = context.landClump;  // the land is never a target
    picker.hit.point = {50, -0.02f, 50};
    // Still 1.5 and not 50, although the mode is on and the click found something.
    mouse(kLeftButtonUp, 5, 5);
    EXPECT_FLOAT_EQ(view().Target[0], 1.5f);
    // Send-tool clicks that find no workpiece say so.
    view().nextClickMode = 11;
    mouse(kLeftButtonUp, 5, 5);
    EXPECT_EQ(line_messages().back(), "No Workpiece Found!");

    view().follow = 1;
    // Key 0 stands for the main view. Escape drops both the waiting click mode and the following.
    ASSERT_EQ(SimEscape(0), 1);
    EXPECT_EQ(view().nextClickMode, 0);
    EXPECT_EQ(view().follow, 0);
    EXPECT_EQ(SimEscape(12345), 0);  // a key that names no view
    ASSERT_EQ(SimCameraTopView(0), 1);
    // The distance equals the floor's longer side of 10, and the pitch is the upper end of the
    // scroll range, 89.9, just short of straight down.
    EXPECT_FLOAT_EQ(view().FixedDistance, 10);
    EXPECT_FLOAT_EQ(view().CameraAngle, 89.9f);
}

TEST_F(NavigationTest, ExtraViewsReadTheirSectionsAndCommandsSteerThem) {
    // Camera1 belongs to the first extra view. There is no Camera2, so the second window's view
    // shows the defaults.
    context.sceneFile = write_file("views.3DC", "[Camera1]\nCameraAngle=45\nFixedDistance=3\nTarget=1 2 3\n");
    const WindowId windows[2] = {501, 502};
    ASSERT_EQ(SimSetHwndList(windows, 2), 1);
    ASSERT_EQ(context.extraViews.size(), 2u);
    EXPECT_FLOAT_EQ(context.extraViews[0].CameraAngle, 45);
    EXPECT_FLOAT_EQ(context.extraViews[0].Target[2], 3);
    EXPECT_FLOAT_EQ(context.extraViews[1].CameraAngle, 90);  // no section: the defaults
    CameraPosData data;
    // The host names a view by its window, so 502 finds the second extra view. A window that was
    // not in the list gets 0.
    data.viewKey = 502;
    ASSERT_EQ(SimGetCameraPos(data), 1);
    EXPECT_FLOAT_EQ(data.FixedDistance, 8);
    data.viewKey = 999;
    EXPECT_EQ(SimSetCameraPos(data), 0);

    InstallSceneCommands();
    // The first number is the view, counted from 1 among the extra views, so 2 is extraViews[1].
    // Then come pitch 30, turn 10, distance 5 and the target 0 1 0. View 3 does not exist and is
    // refused.
    EXPECT_EQ(ProcessCellCommand(context, "SETCAMERAPOS 2 30 10 5 0 1 0"), 1);
    EXPECT_FLOAT_EQ(context.extraViews[1].CameraAngle, 30);
    EXPECT_FLOAT_EQ(context.extraViews[1].Target[1], 1);
    EXPECT_EQ(ProcessCellCommand(context, "SETCAMERAPOS 3 30 10 5 0 1 0"), 0);
    // Numbers no float or view key holds are refused and leave the cameras.
    const float mainAngle = view().CameraAngle;
    // 1e39 is above the largest float, about 3.4e38, in either sign, and nan is no number. 1e30
    // would fit a float but not an integer view key.
    for (const char* command :
         {"SETCAMERAPOS 2 1e39 10 5 0 1 0", "SETCAMERAPOS 2 -1e39 10 5 0 1 0", "SETCAMERAPOS 2 nan 10 5 0 1 0",
          "SETCAMERAPOS 1e30 30 10 5 0 1 0", "MOVECAMERA 1e39 0 0"}) {
        EXPECT_EQ(ProcessCellCommand(context, command), 0) << command;
        EXPECT_FLOAT_EQ(context.extraViews[1].CameraAngle, 30) << command;
        EXPECT_FLOAT_EQ(view().CameraAngle, mainAngle) << command;
    }
    view().CameraAngle = 40;
    // The numbers are added to the main view and do not replace its values: 40 + 5 = 45, 0 - 10 =
    // -10 and 8 + 1 = 9.
    EXPECT_EQ(ProcessCellCommand(context, "MOVECAMERA 5 -10 1"), 1);
    EXPECT_FLOAT_EQ(view().CameraAngle, 45);
    EXPECT_FLOAT_EQ(view().CameraYAngle, -10);
    EXPECT_FLOAT_EQ(view().FixedDistance, 9);
    // An empty list is a valid request: it closes the extra views and does not count as an error.
    ASSERT_EQ(SimSetHwndList(nullptr, 0), 1);
    EXPECT_TRUE(context.extraViews.empty());
}

}  // namespace
}  // namespace ko3d::test
