// The catalogue's storage towers on a line: their bins are the places of
// the place table (side, column, level and heading), and the fork's hold
// point is where the template is when the tower grips it or puts it down.
#include <gtest/gtest.h>

#include <cmath>

#include "sim3d/cim/cim_places.h"
#include "sim3d/cim/cim_transfers.h"
#include "sim3d/cim/tests/cim_fixture.h"

namespace ko3d::test {
namespace {

using Lines = std::vector<std::string>;

// Tower 2 with its in/out buffer 3 in front of it (0.055 to the side, 0.8
// ahead), and a 36-place tower 4. The towers stand unturned: the line reads
// a device's heading from its own matrix, which the builders leave alone.
const char* const kLine =
    "[General]\nRenderSteps=3\n[Objects]\nCount=3\n"
    "OB1=T2,72ASRS,2,2,1.0,0,-0.5,0,1,1,1,0,0,0,0,0,0,0,0,0,0\n"
    "OB2=B3,BUFFER,3,3,1.055,0,0.3,0,1,1,1,0,0,0,0,0,0,0,0,0,0\n"
    "OB3=T4,36ASRS,4,4,-1.0,0,0,0,1,1,1,0,0,0,0,0,0,0,0,0,0\n";

class CimTowerTest : public CimFixture {
protected:
    void SetUp() override {
        CimFixture::SetUp();
        ASSERT_EQ(load("tower.O2B", kLine), 1);
        ASSERT_EQ(line_state(context).robots.count, 2);
        messages();
    }
    CimRobotEntry& tower() { return entry(0); }
    static RwV3d world(RwClump clump, RwV3d local = {}) {
        const RwMatrix ltm = RwCreateMatrix();
        RwGetClumpLTM(clump, ltm);
        RwV3d out;
        RwTransformPoint(&local, ltm, &out);
        RwDestroyMatrix(ltm);
        return out;
    }
    // The fork's hold point: where the tower's grip puts a template.
    RwV3d hold_point() { return world(tower().links[4], {0.055f, 1.002f, 0.23f}); }
    // Runs the tower's nodes up to its next gripper action, leaving it queued.
    void move_to_action() {
        std::deque<CimMoveNode>& moves = tower().moves;
        while (!moves.empty() && moves.front().kind != kCimGrip && moves.front().kind != kCimPlace) {
            ApplyCimMoveNode(tower(), moves.front());
            moves.pop_front();
        }
        ASSERT_FALSE(moves.empty()) << "no gripper action queued";
    }
    void run_rest() {
        for (int i = 0; i < 100 && !tower().moves.empty(); ++i) {
            clock.advance(55);
            StepCim(context);
        }
        ASSERT_TRUE(tower().moves.empty());
    }
    static void expect_near(const RwV3d& a, const RwV3d& b, float tolerance, const std::string& what) {
        EXPECT_NEAR(a.x, b.x, tolerance) << what;
        EXPECT_NEAR(a.y, b.y, tolerance) << what;
        EXPECT_NEAR(a.z, b.z, tolerance) << what;
    }
};

TEST_F(CimTowerTest, BinsAreThePlacesOfBothSidesColumnsAndLevels) {
    struct Case {
        int device, place;
        RwV3d position;  // in the tower's frame
        float heading;
    };
    const Case cases[] = {
        {2, 1, {0.325f, 0.55f, -0.5f}, 90},   {2, 8, {0.325f, 0.74f, -0.3f}, 90},
        {2, 36, {0.325f, 1.5f, 0.5f}, 90},    {2, 37, {-0.325f, 0.55f, -0.5f}, -90},
        {2, 72, {-0.325f, 1.5f, 0.5f}, -90},  {4, 36, {0.325f, 1.5f, 0.5f}, 90},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.device) + " place " + std::to_string(c.place);
        DevicePlace at;
        ASSERT_EQ(GetDevicePlace(context, c.device, c.place, at), object(c.device)) << what;
        expect_near({at.position[0], at.position[1], at.position[2]}, c.position, 1e-5f, what);
        EXPECT_EQ(at.heading, c.heading) << what;
    }
    DevicePlace at;
    EXPECT_EQ(GetDevicePlace(context, 4, 37, at), 0);
    EXPECT_EQ(messages(), (Lines{"Cannot attach to a 36ASRS device. Index 37 to high."}));
}

TEST_F(CimTowerTest, TheForkHoldsTheTemplateWhereItIsGrippedAndPut) {
    run("CREATE 9 0 3 1");
    ASSERT_EQ(messages(), (Lines{"CREATE 9 0 3 1"}));
    struct Step {
        const char* line;
        int device, place;  // where the template is taken from or put
        float tolerance;
    };
    // In front the planner reaches 5 mm past the place (its fork formula);
    // beside the tower the fork meets the bin.
    const Step steps[] = {
        {"MOVE 2 9 3 1", 3, 1, 0.006f},   {"CLOSE 2 9 2 8", 2, 8, 1e-3f},  {"MOVE 2 9 2 8", 2, 8, 1e-3f},
        {"CLOSE 2 9 2 72", 2, 72, 1e-3f}, {"MOVE 2 9 2 72", 2, 72, 1e-3f}, {"CLOSE 2 9 2 37", 2, 37, 1e-3f},
        {"MOVE 2 9 2 37", 2, 37, 1e-3f},  {"CLOSE 2 9 3 1", 3, 1, 0.006f},
    };
    for (const Step& s : steps) {
        ASSERT_EQ(run(s.line), 0);
        move_to_action();
        PlaceInWorld place;
        ASSERT_NE(DevicePlaceWorld(context, s.device, s.place, place), 0) << s.line;
        expect_near(hold_point(), place.world, s.tolerance, s.line);
        run_rest();
        EXPECT_EQ(messages(), (Lines{s.line})) << s.line;  // nothing out of range
    }
    EXPECT_EQ(GetRootClump(object(9)), object(3));
}

}  // namespace
}  // namespace ko3d::test
