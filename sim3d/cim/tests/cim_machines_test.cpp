// Machine poses on models made of tagged parts, the doors that move once
// per cycle, and the error signs over an object.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sim3d/cim/cim_machines.h"
#include "sim3d/cim/tests/cim_fixture.h"

namespace ko3d::test {
namespace {

// Fixture for machine poses: a machine is a plain block with small tagged child clumps, START and
// END are sent as command lines, and the result is read back from each part's joint matrix.
class CimMachinesTest : public CimFixture {
protected:
    void SetUp() override {
        CimFixture::SetUp();
        // The door memory is reset without a context, so it is not tied to one scene. Clearing it
        // here and in TearDown keeps a door left open by one test from counting as already open in
        // the next.
        ResetMachineDoors();
        ASSERT_EQ(load("line.O2B", "[Objects]\nCount=0\n"), 1);
        messages();
    }
    void TearDown() override {
        ResetMachineDoors();
        CimFixture::TearDown();
    }
    // A machine of the type whose parts carry the tags.
    RwClump machine(const char* type, int extId, std::initializer_list<int> tags) {
        // Each part is built as a clump of its own and hung under the device, so it has a joint
        // that a pose can move and a tag by which it can be found.
        const RwClump m = device(type, extId);
        for (int tag : tags) {
            RwModelBegin();
            RwClumpBegin();
            RwSetTag(tag);
            RwBlock(0.02f, 0.02f, 0.02f);
            const RwClump part = RwClumpEnd();
            RwModelEnd();
            RwAddChildToClump(m, part);
        }
        return m;
    }
    static RwV3d joint_offset(RwClump machine, int tag) {
        const RwMatrix m = RwCreateMatrix();
        // The joint is relative to the parent, so the offset does not depend on where the machine
        // stands. Row 3 of the matrix holds the translation. The tag must exist on the machine.
        RwGetClumpJointMatrix(RwFindTaggedClump(machine, tag), m);
        const RwV3d at{RwGetMatrixElement(m, 3, 0), RwGetMatrixElement(m, 3, 1), RwGetMatrixElement(m, 3, 2)};
        RwDestroyMatrix(m);
        return at;
    }
};

TEST_F(CimMachinesTest, ADoorMovesOncePerCycleAndIdsAbove200FindTheirMachine) {
    const RwClump vdr = machine("1000VDR", 5, {7, 14});
    // Ids above 200 have 200 taken off, so 205 reaches machine 5. Sending START again under the
    // plain id must leave part 14 at 0.24, not 0.48.
    EXPECT_EQ(run("START 205"), 1);
    EXPECT_EQ(run("START 5"), 1);  // the door is open already
    EXPECT_NEAR(joint_offset(vdr, 14).x, 0.24f, 1e-6);
    EXPECT_NEAR(joint_offset(vdr, 7).y, -0.14f, 1e-6);
    // A part put into the machine sits at its seat, moved for the cycle.
    ASSERT_EQ(run("CREATE 40 1 5 1"), 1);
    EXPECT_EQ(run("START 5"), 1);
    // The expected seat comes from the type's own row, so a changed connect point needs no new
    // number here; x alone differs from it while the machine works.
    const float* connect = ObjectTypeRow(FindObjectType("1000VDR"))->connectPoint;
    RwV3d seat;
    const RwMatrix m = RwCreateMatrix();
    RwGetClumpJointMatrix(FindLineObject(context, 40), m);
    seat = {RwGetMatrixElement(m, 3, 0), RwGetMatrixElement(m, 3, 1), RwGetMatrixElement(m, 3, 2)};
    RwDestroyMatrix(m);
    EXPECT_NEAR(seat.x, 0, 1e-6);  // x = 0 while working
    EXPECT_NEAR(seat.y, connect[1], 1e-6);
    EXPECT_NEAR(seat.z, connect[2], 1e-6);
    EXPECT_EQ(run("END 5"), 1);
    // END takes the door back by as much as START moved it, so both offsets return to zero even
    // after three STARTs.
    EXPECT_NEAR(joint_offset(vdr, 14).x, 0, 1e-6);
    EXPECT_NEAR(joint_offset(vdr, 7).y, 0, 1e-6);
    messages();
    EXPECT_EQ(run("START 9"), 0);
    EXPECT_EQ(messages().back(), "Cannot start machine. Object 9 not found.");
}

TEST_F(CimMachinesTest, PosesSetTheirPartsAndAModelLackingOneIsLeftAlone) {
    const RwClump lathe = machine("3000VDK", 6, {60, 61, 62, 63, 201, 202, 203, 3, 2});
    EXPECT_EQ(run("END 6"), 1);
    struct Jaw {
        int tag;
        float y, z;
    } jaws[] = {{201, 0.03f, 0}, {202, -0.015f, -0.02598f}, {203, -0.015f, 0.02598f}};
    // At rest the jaws stand 0.03 out from the axis, 120 degrees apart: 0.03 * cos 120 = -0.015
    // along y and 0.03 * sin 120 = 0.02598 along z. START brings them back to the centre.
    for (const Jaw& j : jaws) {
        EXPECT_NEAR(joint_offset(lathe, j.tag).y, j.y, 1e-6) << j.tag;
        EXPECT_NEAR(joint_offset(lathe, j.tag).z, j.z, 1e-6) << j.tag;
    }
    EXPECT_EQ(run("START 6"), 1);
    EXPECT_NEAR(joint_offset(lathe, 2).y, -0.08f, 1e-6);
    EXPECT_NEAR(joint_offset(lathe, 201).y, 0, 1e-6);

    const RwClump partial = machine("CMM", 7, {1, 2, 3});  // no part 4
    // The command is refused as a whole: part 1 exists but stays at zero, because a pose must not
    // be left half applied.
    EXPECT_EQ(run("START 7"), 0);
    EXPECT_NEAR(joint_offset(partial, 1).x, 0, 1e-6);
    device("BUFFER", 8);
    EXPECT_EQ(run("START 8"), 0);  // no machine
}

// The door swings shut about its hinge at rest: the turn first, then the
// move, so the move is not turned with it.
TEST_F(CimMachinesTest, AQxtDoorSwingsAboutItsHingeAndItsJawsOpenAtRest) {
    const RwClump lathe = machine("QXT", 11, {18, 201, 202, 203, 2, 3});
    struct Offset {
        int tag;
        RwV3d at;
    };
    // One command with the pose it must leave; an empty offset means the part is back at zero. END
    // runs first, so the START row also proves that the resting pose is fully undone.
    struct Case {
        const char* line;
        float doorCos;  // element (1, 1) of the door's joint: cos of its turn about x
        std::vector<Offset> offsets;
    } cases[] = {
        {"END 11",
         std::cos(220.0f * 3.14159265f / 180),
         {{18, {0, 0.233f, -0.2795f}},
          {201, {0, 0.03f, 0}},
          {202, {0, -0.015f, -0.02598f}},
          {203, {0, -0.015f, 0.02598f}},
          {2, {}},
          {3, {}}}},
        {"START 11", 1, {{18, {}}, {201, {}}, {202, {}}, {203, {}}, {2, {-0.07f, 0, 0}}, {3, {0, -0.045f, 0}}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.line), 1) << c.line;
        for (const Offset& o : c.offsets) {
            const RwV3d at = joint_offset(lathe, o.tag);
            EXPECT_NEAR(at.x, o.at.x, 1e-6) << c.line << " part " << o.tag;
            EXPECT_NEAR(at.y, o.at.y, 1e-6) << c.line << " part " << o.tag;
            EXPECT_NEAR(at.z, o.at.z, 1e-6) << c.line << " part " << o.tag;
        }
        const RwMatrix m = RwCreateMatrix();
        RwGetClumpJointMatrix(RwFindTaggedClump(lathe, 18), m);
        EXPECT_NEAR(RwGetMatrixElement(m, 1, 1), c.doorCos, 1e-5) << c.line;
        RwDestroyMatrix(m);
    }
}

TEST_F(CimMachinesTest, APellionsCoversFollowItsWorkingAndRestingAxes) {
    const RwClump mill = machine("PELLION", 9, {31, 71, 72, 73, 74, 75, 76, 77, 78, 2, 3, 4, 61, 62, 63, 64});
    // Reads a cover's length as the scale on the diagonal of its joint, which holds as long as the
    // joint is not turned.
    auto scale_of = [&](int tag, int axis) {
        const RwMatrix m = RwCreateMatrix();
        RwGetClumpJointMatrix(RwFindTaggedClump(mill, tag), m);
        const float s = RwGetMatrixElement(m, axis, axis);
        RwDestroyMatrix(m);
        return s;
    };
    struct Case {
        const char* line;
        float lengths[4];  // mm: 61 and 62 along z, 63 and 64 along y
    } cases[] = {{"START 9", {80, 100, 165.4f, 88.6f}}, {"END 9", {0, 180, 5.4f, 248.6f}}};
    // Covers work in pairs, one growing by what the other loses: 61 and 62 total 180 in both
    // states (80 + 100, 0 + 180), 63 and 64 total 254 (165.4 + 88.6, 5.4 + 248.6).
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.line), 1) << c.line;
        EXPECT_NEAR(scale_of(61, 2), c.lengths[0], 1e-3) << c.line;
        EXPECT_NEAR(scale_of(62, 2), c.lengths[1], 1e-3) << c.line;
        EXPECT_NEAR(scale_of(63, 1), c.lengths[2], 1e-3) << c.line;
        EXPECT_NEAR(scale_of(64, 1), c.lengths[3], 1e-3) << c.line;
    }
    EXPECT_NEAR(joint_offset(mill, 4).y, 0, 1e-6);  // the door closed again
    EXPECT_NEAR(joint_offset(mill, 31).y, 0.345f, 1e-6);
}

TEST_F(CimMachinesTest, StatusPicturesAreReadByTheRowsStemAndState) {
    const RwClump mill = device("MILL_S", 10);
    EXPECT_EQ(run("START 10"), 1);
    // The handle is kept to compare with the texture after END, so the test needs only that the
    // two states show different pictures.
    const RwTexture working = RwGetPolygonTexture(RwGetClumpPolygon(mill, 0));
    EXPECT_NE(working, 0);
    EXPECT_EQ(run("END 10"), 1);
    EXPECT_NE(RwGetPolygonTexture(RwGetClumpPolygon(mill, 0)), working);
    // A row whose pictures are missing says which file it wanted.
    machine("LENGRV", 11, {11, 4, 1, 2});
    messages();
    // The file name is the stem LENGRV followed by 1 for working. A missing picture is reported,
    // but START still succeeds.
    EXPECT_EQ(run("START 11"), 1);
    EXPECT_EQ(messages().back(), "SetMachineStatus Error: Cannot read LENGRV1.BMP");
}

TEST_F(CimMachinesTest, ErrorSignsAreAddedOneByOneAndRemovedOneByOne) {
    const RwClump buffer = device("BUFFER", 7);
    auto signs = [&] {
        int n = 0;
        // Counts direct children tagged 990, the tag of an error sign; each match adds one to the
        // sum.
        for (int i = 0; i < RwGetClumpNumChildren(buffer); ++i) n += RwGetClumpTag(RwGetClumpChild(buffer, i)) == 990;
        return n;
    };
    EXPECT_EQ(run("ERROR 7 1"), 1);
    EXPECT_EQ(run("ERROR 7 1"), 1);
    EXPECT_EQ(signs(), 2);
    EXPECT_EQ(run("ERROR 7 0"), 1);
    EXPECT_EQ(signs(), 1);
    messages();
    EXPECT_EQ(run("ERROR 8 1"), 0);
    EXPECT_EQ(messages().back(), "Cannot set error status. Object 8 not found.");
    // One sign is still up at this point, so the reset has something to remove.
    EXPECT_EQ(run("CIMRESET"), 1);
    EXPECT_EQ(signs(), 0);
}

}  // namespace
}  // namespace ko3d::test

namespace ko3d::test {
namespace {

// Fixture for a station that moves parts itself. It comes from a line file because loading enters
// it in the robot table, whose first entry holds the moves the tests wait for.
class CimProcessStationTest : public CimFixture {
protected:
    void SetUp() override {
        CimFixture::SetUp();
        ASSERT_EQ(load("line.O2B",
                       "[Objects]\nCount=1\n"
                       "OB1=S7,PROCST,7,7,0,0,0,0,1,1,1,0,0,0,0,0,0,0,0,0,0\n"),
                  1);
        ASSERT_EQ(line_state(context).robots.count, 1);
    }
    void run_moves() {
        // At most 400 steps of 55 ms, 22 seconds on the manual clock, so a move that never ends
        // cannot hang the test; the parent check after it then fails.
        for (int i = 0; i < 400 && !entry(0).moves.empty(); ++i) {
            clock.advance(55);
            StepCim(context);
        }
    }
};

TEST_F(CimProcessStationTest, TheStationTakesItsPartOffTheTemplateAndBack) {
    EXPECT_EQ(run("START 207"), 0);  // nothing on it yet
    // Order matters: template 8 must stand on the station before part 9 can be created on it.
    ASSERT_EQ(run("CREATE 8 0 7 1"), 1);
    ASSERT_EQ(run("CREATE 9 1 8 1"), 1);
    const RwClump station = FindLineObject(context, 7), templ = FindLineObject(context, 8);
    EXPECT_EQ(run("START 207"), 1);
    // START only queues the moves; the part changes its parent while they run, so the clock must
    // be stepped before the parent is checked.
    EXPECT_FALSE(entry(0).moves.empty());
    run_moves();
    EXPECT_EQ(RwGetClumpParent(FindLineObject(context, 9)), station);
    EXPECT_EQ(run("END 207"), 1);
    run_moves();
    EXPECT_EQ(RwGetClumpParent(FindLineObject(context, 9)), templ);
}

}  // namespace
}  // namespace ko3d::test
