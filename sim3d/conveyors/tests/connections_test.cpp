// Reach of robots (plain, on a slide, cross slides) to stations and
// objects, and the 2D connection display's set, get and remove.
#include <gtest/gtest.h>

#include "sim3d/conveyors/connections.h"
#include "sim3d/conveyors/tests/conveyor_fixture.h"

namespace ko3d::test {
namespace {

// Tests start with the kLoop belt (id 40) at the origin, so its stations 1 and 2 lie at (0.5, 0)
// and (1.3, -0.8) on the floor plan, and the distances below are worked from there.
class ConnectionTest : public ConveyorFixture {
protected:
    // The base class goes first because place() needs its scene, its mode and the installed
    // conveyor services. A failed assertion here keeps the test body from running without a belt.
    void SetUp() override {
        ConveyorFixture::SetUp();
        belt = place(kLoop, 0, 0);  // station 1 at (0.5, 0.83, 0)
        ASSERT_NE(belt, 0u);
    }
    // Puts a robot at (x, 0, z) by replacing its transform, so the place it was created at doesn't
    // matter. The slide length is written straight into the object record after creation; 0 means
    // a plain robot.
    RwClump robot_at(const char* type, int id, float x, float z, float slide = 0) {
        const RwClump robot = create(record(type, id));
        EXPECT_NE(robot, 0u) << type;
        const RwMatrix m = RwScratchMatrix();
        RwIdentityMatrix(m);
        RwTranslateMatrix(m, x, 0, z, rwREPLACE);
        RwTransformClump(robot, m, rwREPLACE);
        ObjectRecord(robot)->slideLength = slide;
        return robot;
    }
    static ConnectionItem station(int number) { return ConnectionItem{40, number, 0xFF, 0}; }
    RwClump belt = 0;
};

TEST_F(ConnectionTest, StationsInReachOfPlainAndSlideRobots) {
    struct Case {
        const char* type;
        float x, z, slide;
        short expected;
    };
    const Case cases[] = {
        {"KO9", 1.0f, 0, 0, 1},     // 0.5 from the station, reach 0.6
        {"KO9", 1.2f, 0, 0, 0},     // 0.7
        {"KO9", 0.5f, 1.5f, 1, 1},  // the slide's first sample lies 0.5 away
        {"KO9", 0.5f, 1.5f, 0, 0},  // the same robot without its slide
    };
    // Robots of earlier cases stay in the scene, so each case takes a fresh id. The first one,
    // 200, is used again below for the unknown station.
    int id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.x) + " " + std::to_string(c.slide));
        robot_at(c.type, id, c.x, c.z, c.slide);
        EXPECT_EQ(koCONNECT_IsStationCanConnected(id, station(1)), c.expected);
        ++id;
    }
    objectsHost.boxes.clear();
    // A station the belt lacks answers 0 and reports twice, first with the conveyor's name and
    // then with its id. The boxes were cleared above so that the count of two covers this call
    // alone.
    EXPECT_EQ(koCONNECT_IsStationCanConnected(200, station(9)), 0);
    const std::vector<std::string> texts = box_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("Cannot find station 9 in Belt."), std::string::npos);
    EXPECT_NE(texts[1].find("Cannot find station 9 in conveyer 40."), std::string::npos);
}

TEST_F(ConnectionTest, ObjectsInReachWithCrossSlideExtraAndNoRadius) {
    const RwClump box = create(record("BOX", 300));
    ASSERT_NE(box, 0u);
    robot_at("KO9", 301, 0.7f, 0);
    robot_at("KOXY", 302, 0, 0.7f);  // 0.7 is past 0.6, within 0.6 + 0.14
    robot_at("TABLE", 303, 0.1f, 0);
    EXPECT_EQ(koCONNECT_IsObjectCanConnected(301, 300), 0);
    EXPECT_EQ(koCONNECT_IsObjectCanConnected(302, 300), 1);
    // A table is always connectable; as a "robot" it has no reach.
    EXPECT_EQ(koCONNECT_IsObjectCanConnected(301, 303), 1);
    objectsHost.boxes.clear();
    EXPECT_EQ(koCONNECT_IsObjectCanConnected(303, 300), 0);
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_NE(box_texts()[0].find("Object TABLE303 has no radius restriction."), std::string::npos);
}

TEST_F(ConnectionTest, DisplayIsSetForOneCentreAndRemoved) {
    robot_at("KO9", 400, 1, 0);
    // Station 1 exists and station 7 does not. The call with an unknown centre passes just the
    // good item, so its failure can come only from the centre; the second call passes both, so one
    // bad item must refuse the whole set.
    const ConnectionItem bad[] = {station(1), station(7)};
    EXPECT_EQ(koCONNECT_Set2DConnectionShow(999, 1, bad), 0);
    EXPECT_EQ(koCONNECT_Set2DConnectionShow(400, 2, bad), 0);
    std::vector<std::string> texts = box_texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_NE(texts.front().find("koCONNECT_Set2DConnectionShow Error:\nCenter object not found"), std::string::npos);
    EXPECT_NE(texts.back().find("koCONNECT_Set2DConnectionShow Error:\nConnection Error"), std::string::npos);
    // Nothing of the refused sets may remain, not even the valid first item.
    EXPECT_EQ(koCONNECT_Get2DConnectionShow(400), 0);

    // Station 2 is about 0.85 from the robot at (1, 0), past its reach of 0.6, and is still
    // accepted: showing a connection does not depend on reach.
    const ConnectionItem good[] = {station(1), station(2)};
    EXPECT_EQ(koCONNECT_Set2DConnectionShow(400, 2, good), 1);
    const ConnectionDisplay& display = conveyor_state(context).connections;
    ASSERT_EQ(display.items.size(), 2u);
    // The item's number has been resolved to the station's own clump, the child of the belt tagged
    // 2.
    EXPECT_EQ(display.items[1].clump, RwFindTaggedClump(belt, 2));
    EXPECT_EQ(koCONNECT_Get2DConnectionShow(400), 1);
    // The query answers for the centre object, not for the conveyor whose stations are connected
    // to it.
    EXPECT_EQ(koCONNECT_Get2DConnectionShow(40), 0);
    EXPECT_EQ(koCONNECT_Remove2DConnectionShow(), 1);
    EXPECT_EQ(koCONNECT_Remove2DConnectionShow(), 0);
    EXPECT_EQ(koCONNECT_Get2DConnectionShow(400), 0);
    // The scene's reset takes a shown display away.
    EXPECT_EQ(koCONNECT_Set2DConnectionShow(400, 2, good), 1);
    ResetScene(context, "*.O2B");
    EXPECT_FALSE(conveyor_state(context).connections.shown);
}

}  // namespace
}  // namespace ko3d::test
