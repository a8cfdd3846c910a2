// The machine actions a channel runs: vise alignment by case table, clamping
// with and without a part, vises, chucks, buttons, doors and guards.
#include <algorithm>
#include <cmath>

#include "sim3d/cell/machine_actions.h"
#include "sim3d/cell/machine_clamp.h"
#include "sim3d/cell/tests/cell_fixture.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/machines/task_kinds.h"
#include "sim3d/objects/builder_support.h"
#include "sim3d/robots/robot_parts.h"

namespace ko3d::test {
namespace {

class Actions : public CellFixture {
protected:
    void SetUp() override {
        CellFixture::SetUp();
        build_ko4("ROBOT1", 1);
        context.initState = kInitSendAll;
    }
    // A jaw part with n vertices at a point of the machine's frame.
    static RwClump jaw(RwClump machine, int tag, int n, RwV3d at) {
        RwClumpBegin();
        RwSetTag(tag);
        for (int i = 0; i < n; ++i) RwVertex(at.x, at.y, at.z);
        const RwClump c = RwClumpEnd();
        RwAddChildToClump(machine, c);
        return c;
    }
    // A mill whose jaws face each other across x = 0 at height 0.1, with a
    // vise body 200 at the origin.
    RwClump mill(const char* type = "QXM") {
        const RwClump m = machine(type, 61, {200}, "MILL1");
        jaw(m, 201, 57, {-0.06f, 0.1f, 0});
        jaw(m, 202, 13, {0.06f, 0.1f, 0});
        return m;
    }
    // A loose BOX of a size centred at a point, its origin on its ground
    // point as the catalogue's parts have it, in the scene; turned about y
    // and placed through its joint as the loader places objects, or through
    // its own matrix.
    RwClump box(RwV3d at, RwV3d size, int id = 90, float heading = 0, bool throughJoint = false) {
        RwClumpBegin();
        RwVertex(0, 0, 0);
        RwTranslateCTM(0, size.y / 2, 0);
        RwBlock(size.x, size.y, size.z);
        const RwClump b = RwClumpEnd();
        const RwMatrix m = RwScratchMatrix();
        RwRotateMatrix(m, 0, 1, 0, heading, rwREPLACE);
        RwTranslateMatrix(m, at.x, at.y - size.y / 2, at.z, rwPOSTCONCAT);
        if (throughJoint)
            RwTransformClumpJoint(b, m, rwREPLACE);
        else
            RwTransformClump(b, m, rwREPLACE);
        AttachObjectRecord(b, record("BOX", id));
        RwAddClumpToScene(context.scene, b);
        return b;
    }
    // The part's vertices in the frame of a clump: min and max corners.
    static void extent_in_frame(RwClump part, RwClump frame, RwV3d& min, RwV3d& max) {
        min = {1e9f, 1e9f, 1e9f};
        max = {-1e9f, -1e9f, -1e9f};
        for (int n = 1; n <= RwGetClumpNumVertices(part); ++n) {
            RwV3d v;
            ASSERT_TRUE(WorldVertex(part, n, v));
            const RwV3d l = WorldPointInFrameOf(frame, v);
            min = {std::min(min.x, l.x), std::min(min.y, l.y), std::min(min.z, l.z)};
            max = {std::max(max.x, l.x), std::max(max.y, l.y), std::max(max.z, l.z)};
        }
    }
    static RwV3d pose(RwClump machine, int tag) { return translation(RwFindTaggedClump(machine, tag)); }
};

TEST(ViseAlignment, PartsLyingAcrossTheJawsAreTurnedAFurtherNinety) {
    struct Case {
        float vise, part, turn;
        bool across;
    } cases[] = {
        {0, 0, 0, false},   {100, 0, 190, true}, {300, 0, 300, false}, {0, 260, 190, true},  {45, 0, 45, false},
        {46, 0, 136, true}, {294, 0, 384, true}, {295, 0, 295, false}, {-20, 340, 0, false}, {200, 10, 190, false},
    };
    for (const Case& k : cases) {
        const ViseAlignment a = AlignToVise(k.vise, k.part);
        EXPECT_FLOAT_EQ(a.turn, k.turn) << k.vise << " " << k.part;
        EXPECT_EQ(a.across, k.across) << k.vise << " " << k.part;
    }
}

TEST_F(Actions, AnEmptyClampClosesTheJawsAndKeepsTheLink) {
    const RwClump m = mill();
    ObjectRecord(m)->capacity = 55;
    EXPECT_EQ(ClampPartInMachine(context, m, 1), 1);
    EXPECT_FLOAT_EQ(pose(m, 201).x, -0.02f);
    EXPECT_FLOAT_EQ(pose(m, 202).z, 0);
    EXPECT_EQ(ObjectRecord(m)->capacity, 55);
    EXPECT_EQ(ClampPartInMachine(context, m, 0), 1);
    EXPECT_EQ(ObjectRecord(m)->capacity, 0);
    EXPECT_FLOAT_EQ(pose(m, 201).x, -0.125f);
    EXPECT_FLOAT_EQ(pose(m, 202).z, 0.08f);
}

// Wherever the mill stands and whichever way it faces, the part (from the
// robot's hand or lying between the jaws) ends squared to the vise with its
// nearest corner on the vise's reference point in x and z, at its own
// height, and the jaws close on its sizes along them.
TEST_F(Actions, ClampingSquaresThePartOnTheVisesReferencePointWhereverTheMillStands) {
    struct Case {
        float x, z, heading;  // the mill, placed as the loader places objects
        float partTurn;       // the part's heading against the mill's
        bool throughJoint;    // the part placed through its joint, else its own matrix
        bool fromRobot;
        bool across;
    } cases[] = {
        {0, 0, 0, 0, false, true, false},     {1.5f, 0, 0, 0, false, true, false}, {-1.5f, 3, 0, 0, true, true, false},
        {-3, -3, 0, 0, false, false, false},  {4, 2, 90, 0, true, true, false},    {-4, -6, 30, 0, true, true, false},
        {6, -5, 200, 10, false, true, false}, {-6, 5, 0, 100, true, true, true},   {8, 8, 30, 100, true, false, true},
    };
    const RwV3d size{0.04f, 0.02f, 0.03f};
    int id = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mill at " << c.x << ", " << c.z << " facing " << c.heading
                                        << ", part turned " << c.partTurn << (c.fromRobot ? " in the hand" : ""));
        const RwClump m = mill();
        PlaceClump(context, m, c.x, 0, c.z, c.heading);
        const RwClump vise = RwFindTaggedClump(m, 200);
        const RwV3d between = WorldPoint(m, {0, 0.1f, 0});
        const RwClump b = box(between, size, id, c.heading + c.partTurn, c.throughJoint);
        if (c.fromRobot) {
            AttachKeepingWorld(b, hand);
            EntryOfSlot(context, 1)->grippedObject = b;
        }
        ASSERT_EQ(ClampPartInMachine(context, m, 1), 1);
        EXPECT_EQ(ObjectRecord(m)->capacity, id);
        EXPECT_EQ(EntryOfSlot(context, 1)->grippedObject, 0u);
        EXPECT_EQ(RwGetClumpParent(b), vise);
        RwV3d min, max;
        extent_in_frame(b, vise, min, max);
        EXPECT_NEAR(min.x, -0.077f, 1e-5);  // the nearest corner on the reference point
        EXPECT_NEAR(max.z, 0.043f, 1e-5);
        EXPECT_NEAR(min.y, 0.09f, 1e-5);  // at the height it was held
        // Squared: lying along the jaws or across them, no wider.
        const float alongX = c.across ? size.z : size.x, alongZ = c.across ? size.x : size.z;
        EXPECT_NEAR(max.x - min.x, alongX, 1e-5);
        EXPECT_NEAR(max.z - min.z, alongZ, 1e-5);
        EXPECT_NEAR(pose(m, 201).x, -alongX, 1e-5);
        EXPECT_NEAR(pose(m, 202).z, alongZ, 1e-5);
        ++id;
    }
}

TEST_F(Actions, ALatheChuckGripsHalfThePartsHeight) {
    machine_flags().RobotDrivenMachine = 1;
    const RwClump m = machine("3000VDK", 62, {200, 203}, "LATHE1");
    jaw(m, 201, 23, {0, 0.1f, -0.05f});
    jaw(m, 202, 23, {0, 0.1f, 0.05f});
    box({0, 0.1f, 0}, {0.02f, 0.04f, 0.02f});
    ASSERT_EQ(ClampPartInMachine(context, m, 1), 1);
    EXPECT_NEAR(pose(m, 201).y, 0.02f, 1e-6);
    EXPECT_NEAR(pose(m, 202).z, -0.866f * 0.02f, 1e-6);
    EXPECT_NEAR(pose(m, 203).y, -0.01f, 1e-6);
    ASSERT_EQ(ClampPartInMachine(context, m, 0), 1);
    EXPECT_NEAR(pose(m, 203).z, 0.02598f, 1e-6);
}

TEST_F(Actions, BxfJawsStepAndAddUp) {
    const RwClump m = machine("BXFM", 63, {3, 6, 7}, "BXF1");
    ClampPartInMachine(context, m, 1);
    ClampPartInMachine(context, m, 1);
    EXPECT_NEAR(pose(m, 6).z, 0.03f, 1e-6);
    EXPECT_NEAR(pose(m, 7).z, -0.03f, 1e-6);
    ClampPartInMachine(context, m, 0);
    EXPECT_NEAR(pose(m, 6).z, 0.015f, 1e-6);
}

TEST_F(Actions, TheCncMillsViseFollowsItsKind) {
    const RwClump m = machine("PELLION", 64, {201, 202}, "PELLION1");
    part(m, 400, {}, {0.05f, 0.02f, 0.03f});
    struct Case {
        int kind, value;
        short result;
        RwV3d jaw1, jaw2;
    } cases[] = {
        {-1, 1, 0, {}, {}},
        {2, 1, 1, {-0.05f, 0, 0}, {0, 0, 0.03f}},
        {2, 0, 1, {-0.125f, 0, 0}, {0, 0, 0.08f}},
        {3, 1, 1, {-0.125f, 0, 0}, {-0.01f, 0, -0.01f}},
        {3, 0, 1, {-0.125f, 0, 0}, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind * 10 + k.value);
        machine_flags().ViseKind = k.kind;
        EXPECT_EQ(MillViseAction(context, m, k.value), k.result);
        if (!k.result) continue;
        EXPECT_NEAR(pose(m, 201).x, k.jaw1.x, 1e-6);
        EXPECT_NEAR(pose(m, 202).x, k.jaw2.x, 1e-6);
        EXPECT_NEAR(pose(m, 202).z, k.jaw2.z, 1e-6);
    }
}

TEST_F(Actions, CncMachineInputsPressTheButtonAndTurnTheGuards) {
    const RwClump vdr = machine("1000VDR", 65, {22, 18}, "VDR1");
    const RwClump router = machine("TARKROUTER", 66, {18}, "ROUTER1");
    write_cell("[DigitalI/O1]\nNumDChannels=3\nIN1=VDR1 1\nIN2=VDR1 2\nIN3=ROUTER1 2\n");
    ReadDigitalIO(context);
    command("INPUT_DIGITAL 1 1 1 1");
    const RwClump button = RwFindTaggedClump(vdr, 22);
    EXPECT_FLOAT_EQ(translation(button).y, -0.01f);
    EXPECT_FLOAT_EQ(shade(button), 0.6f);
    // Turned 80 degrees about x: y goes to cos 80 in the matrix.
    EXPECT_NEAR(joint_element(RwFindTaggedClump(vdr, 18), 1, 1), std::cos(80 * 0.0174533f), 1e-4);
    EXPECT_NEAR(joint_element(RwFindTaggedClump(router, 18), 0, 0), 0, 1e-4);
    command("INPUT_DIGITAL 1 0 0 0");
    EXPECT_FLOAT_EQ(translation(button).y, 0);
    EXPECT_FLOAT_EQ(shade(button), 0.5f);
    EXPECT_NEAR(joint_element(RwFindTaggedClump(vdr, 18), 1, 1), 1, 1e-6);
    // Run by the robot controller, inputs do nothing.
    machine_flags().RobotDrivenMachine = 1;
    command("INPUT_DIGITAL 1 1 0 0");
    EXPECT_FLOAT_EQ(translation(button).y, 0);
}

TEST_F(Actions, LatheDoorPosesReplaceTheirTransforms) {
    const RwClump vdk = machine("3000VDK", 67, {60, 61, 62, 63}, "VDK1");
    for (int value : {1, 1, 0}) ASSERT_EQ(LatheDoorPose(context, vdk, value), 1);
    EXPECT_FLOAT_EQ(translation(RwFindTaggedClump(vdk, 61)).y, 0.15f);
    ASSERT_EQ(LatheDoorPose(context, vdk, 1), 1);
    EXPECT_FLOAT_EQ(translation(RwFindTaggedClump(vdk, 61)).y, 0.0283f);
    SetSlotObject(context, 1, 0);
    EXPECT_EQ(LatheDoorPose(context, vdk, 1), 0);  // no robot on slot 1
}

}  // namespace
}  // namespace ko3d::test
