// The welding process on a hand-made station under a KO9: START takes the
// torch and goes to the seam, the timer then follows the path vertices
// round and round (one every fourth step of an empty list), END puts the
// torch back, and a station that cannot weld does nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "sim3d/cim/cim_weld.h"
#include "sim3d/cim/tests/cim_fixture.h"

namespace ko3d::test {
namespace {

using Lines = std::vector<std::string>;
using Kinds = std::vector<int>;

// Path vertices 3 to 6 of the station: a short seam within the arm's reach.
constexpr int kPathCount = 4;
const RwV3d kStart{-0.3f, 1.2f, 0.1f};
const RwV3d kSeam[kPathCount] = {{-0.3f, 1.1f, -0.06f}, {-0.3f, 1.1f, -0.02f}, {-0.3f, 1.1f, 0.02f},
                                 {-0.3f, 1.1f, 0.06f}};

class CimWeldTest : public CimFixture {
protected:
    void SetUp() override {
        CimFixture::SetUp();
        ASSERT_EQ(load("line.O2B", "[General]\nRenderSteps=2\n[Objects]\nCount=1\n"
                                   "OB1=R1,KO9,1,1,0,0,0,0,1,1,1,0,0,0,0,0,0,0,0,0,0\n"),
                  1);
        ASSERT_EQ(line_state(context).robots.count, 1);
        station = weld_station(9, true);
        picker.above = FindLineObject(context, 1);
        messages();
    }
    // A station at the origin: vertex 1 its origin, 2 the start point, then
    // the seam; its linked object holds the torch (hidden), and its hose.
    RwClump weld_station(int extId, bool hose) {
        RwModelBegin();
        RwClumpBegin();
        RwVertex(0, 0, 0);
        RwVertex(kStart.x, kStart.y, kStart.z);
        for (const RwV3d& p : kSeam) RwVertex(p.x, p.y, p.z);
        RwBlock(0.3f, 0.02f, 0.3f);
        if (hose) part(5);
        RwClumpBegin();
        RwSetTag(1);
        RwBlock(0.05f, 0.05f, 0.05f);
        part(kTorch);
        linked = RwClumpEnd();
        const RwClump s = RwClumpEnd();
        RwModelEnd();
        koObjectData r = record("WELDST", 100 + extId, "W9");
        r.extId = extId;
        r.capacity = kPathCount;
        r.approachVertex = 3;
        r.linkedClump = linked;
        AttachObjectRecord(s, r);
        RwAddClumpToScene(context.scene, s);
        RwSetClumpState(RwFindTaggedClump(linked, kTorch), rwOFF);
        return s;
    }
    static void part(int tag) {
        RwClumpBegin();
        RwSetTag(tag);
        RwBlock(0.01f, 0.01f, 0.01f);
        RwClumpEnd();
    }
    CimRobotEntry& ko9() { return entry(0); }
    // The node kinds queued, runs of one kind counted once.
    Kinds kinds() {
        Kinds out;
        for (const CimMoveNode& n : ko9().moves) {
            if (out.empty() || out.back() != n.kind) out.push_back(n.kind);
        }
        return out;
    }
    void run_moves() {
        for (int i = 0; i < 400 && !ko9().moves.empty(); ++i) {
            clock.advance(55);
            StepCim(context);
        }
        ASSERT_TRUE(ko9().moves.empty());
    }
    // Four timer steps of an empty list: the process steps on exactly one.
    int four_steps() {
        int changed = 0;
        for (int i = 0; i < 4; ++i) {
            clock.advance(55);
            changed += StepCim(context);
        }
        return changed;
    }
    int path_counter() { return ObjectRecord(station)->approachVertex; }
    RwClump torch() { return RwFindTaggedClump(linked, kTorch); }

    static constexpr int kTorch = 11;
    RwClump station = 0, linked = 0;
};

TEST_F(CimWeldTest, StartTakesTheTorchToTheSeamAndEndPutsItBack) {
    EXPECT_EQ(run("START 9"), 0);  // the timer draws the moves
    EXPECT_EQ(messages(), (Lines{"START 9"}));
    EXPECT_EQ(ko9().continuousProcess, 1);
    EXPECT_EQ(ko9().gripperOpen, 0);
    EXPECT_EQ(ObjectRecord(FindLineObject(context, 1))->linkedClump, station);
    // To the start point, the torch taken, along the seam carrying the
    // station's hoses, the torch shown.
    EXPECT_EQ(kinds(), (Kinds{kCimMotion, kCimTakeTool, kCimMotionCarrying, kCimShowPart}));
    for (const CimMoveNode& n : ko9().moves) {
        if (n.kind == kCimMotionCarrying) {
            EXPECT_EQ(n.carried, station);
        }
    }
    EXPECT_EQ(path_counter(), 4);  // the seam's first vertex is taken
    const std::size_t queued = ko9().moves.size();
    EXPECT_EQ(run("START 9"), 0);
    EXPECT_EQ(messages().back(), "Cannot start process. The welding process of W9 is already started.");
    EXPECT_EQ(ko9().moves.size(), queued);

    run_moves();
    EXPECT_EQ(RwGetClumpParent(linked), ko9().links[4]);
    EXPECT_EQ(RwGetClumpState(torch()), rwON);

    EXPECT_EQ(run("END 9"), 0);
    EXPECT_EQ(ko9().continuousProcess, 0);
    EXPECT_EQ(ko9().gripperOpen, 1);
    EXPECT_EQ(kinds(), (Kinds{kCimHidePart, kCimMotionCarrying, kCimReturnTool, kCimMotion}));
    run_moves();
    EXPECT_EQ(RwGetClumpParent(linked), station);
    EXPECT_EQ(RwGetClumpState(torch()), rwOFF);
    EXPECT_EQ(ObjectRecord(FindLineObject(context, 1))->linkedClump, 0);
    const int counter = path_counter();
    EXPECT_EQ(four_steps(), 0);  // no process, no steps
    EXPECT_EQ(path_counter(), counter);
    messages();
    EXPECT_EQ(run("END 9"), 0);
    EXPECT_EQ(messages().back(), "Cannot end process. The welding process of W9 is already ended.");
}

TEST_F(CimWeldTest, TheTimerFollowsThePathRoundAndRoundAndBeepsWhenNothingMoves) {
    ASSERT_EQ(run("START 9"), 0);
    run_moves();  // the step that empties the list may already weld
    // One vertex per four steps; after the last one (6) the first (3) again.
    std::vector<int> used;
    for (int round = 0; round < 5; ++round) {
        const int next = path_counter() > 6 ? 3 : path_counter();
        const std::vector<float> before(ko9().joints, ko9().joints + 5);
        EXPECT_EQ(four_steps(), 1);
        EXPECT_EQ(path_counter(), next + 1);
        EXPECT_NE(std::vector<float>(ko9().joints, ko9().joints + 5), before);
        used.push_back(next);
    }
    EXPECT_NE(std::find(used.begin(), used.end(), 3), used.end());
    EXPECT_EQ(std::count(used.begin(), used.end(), 7), 0);
    EXPECT_EQ(views.beeps, 0);
    EXPECT_EQ(messages(), (Lines{"START 9"}));  // every vertex within reach
    // A seam that stands still: the robot is there already, so it beeps.
    const RwV3d here = WorldVertex(station, 3);
    for (int n = 4; n <= 6; ++n) RwSetClumpVertex(station, n, &here);
    ObjectRecord(station)->approachVertex = 3;
    EXPECT_EQ(four_steps(), 1);  // from vertex 6 onto 3
    EXPECT_EQ(four_steps(), 0);
    EXPECT_EQ(views.beeps, 1);
    // The reset ends the process with the machines.
    EXPECT_EQ(run("CIMRESET"), 1);
    EXPECT_EQ(ko9().continuousProcess, 0);
    EXPECT_EQ(kinds(), (Kinds{kCimHidePart, kCimMotionCarrying, kCimReturnTool, kCimMotion}));
}

TEST_F(CimWeldTest, AStationThatCannotWeldQueuesNothing) {
    weld_station(10, false);  // no hose
    struct Case {
        const char* line;
        RwClump above;
        Lines sent;
    } cases[] = {
        {"START 10", FindLineObject(context, 1), {"START 10"}},
        {"START 9", 0, {"START 9"}},  // no robot stands on it
        // A robot of the line's catalogue that the line did not register.
        {"START 9", device("KO9", 30), {"START 9", "Fatal Error: Cannot find robot on task list."}},
    };
    for (const Case& c : cases) {
        picker.above = c.above;
        EXPECT_EQ(run(c.line), 0) << c.line;
        EXPECT_EQ(messages(), c.sent) << c.line;
        EXPECT_TRUE(ko9().moves.empty()) << c.line;
        EXPECT_EQ(ko9().continuousProcess, 0) << c.line;
    }
}

}  // namespace
}  // namespace ko3d::test
