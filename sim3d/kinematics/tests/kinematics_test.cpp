// Forward and inverse kinematics and the shared geometry, on links built
// by hand so each expected transform is known.
#include <cmath>

#include "sim3d/kinematics/geometry.h"
#include "sim3d/kinematics/robot_kinematics.h"
#include "sim3d/objects/tests/objects_fixture.h"

namespace ko3d::test {
namespace {

// Six links hang one under another below a single root, all at the origin and with untouched
// joints. After one ApplyRobotJoints call a link's joint matrix is therefore just the change that
// call made, which expect_turned can compare with a plain rotation.
class Kinematics : public ObjectsFixture {
protected:
    // A root with six nested links, its record naming the type.
    RobotEntry chain(const char* type, bool withRecord = true) {
        RwClumpBegin();
        RwVertex(0, 0, 0);
        for (int k = 1; k <= 6; ++k) {
            RwClumpBegin();
            RwSetTag(k);
            RwVertex(0, 0, 0);
        }
        // Six ends close the links from the innermost outwards. The root is still open then, so
        // one more end is needed to close it and get its handle.
        for (int k = 1; k <= 6; ++k) RwClumpEnd();
        const RwClump root = RwClumpEnd();
        // The row index alone is not enough for ApplyRobotJoints: a KO4 chain built without a
        // record is reported as not handled.
        if (withRecord) AttachObjectRecord(root, record(type, 1));
        RwAddClumpToScene(context.scene, root);
        RobotEntry entry;
        entry.clump = root;
        // Tags count from 1 and the array from 0, so joint k drives links[k - 1].
        for (int k = 1; k <= 6; ++k) entry.links[static_cast<std::size_t>(k - 1)] = RwFindTaggedClump(root, k);
        entry.kinematicsIndex = static_cast<std::int16_t>(FindKinematicsIndex(type));
        return entry;
    }
    // The joint matrix of a link against a rotation made by the library.
    static void expect_turned(RwClump link, float ax, float ay, float az, float degrees) {
        // All sixteen elements are compared, so a link that turned correctly but also shifted
        // still fails. Passing 0 degrees checks that a link was left alone.
        const RwMatrix expected = RwCreateMatrix(), actual = RwCreateMatrix();
        RwRotateMatrix(expected, ax, ay, az, degrees, rwREPLACE);
        RwGetClumpJointMatrix(link, actual);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(RwGetMatrixElement(actual, r, c), RwGetMatrixElement(expected, r, c), 1e-5)
                    << "row " << r << " column " << c;
        }
        RwDestroyMatrix(expected);
        RwDestroyMatrix(actual);
    }
};

TEST_F(Kinematics, FiveAxisArmTurnsLinksAboutTheirAxesAndKeepsTheValues) {
    struct Case {
        const char* type;
        float joint5Degrees;
    };
    // The same joint value of 10000, which is 10 degrees, must turn link 5 by -10 on KO4 and by
    // +10 on KO5P: the sign of joint 5 depends on the type.
    for (const Case c : {Case{"KO4", -10}, Case{"KO5P", 10}}) {
        SCOPED_TRACE(c.type);
        RobotEntry entry = chain(c.type);
        std::int32_t values[6] = {90000, 0, 0, 0, 10000, 0};
        ASSERT_EQ(ApplyRobotJoints(entry, values), 1);
        expect_turned(entry.links[0], 0, 1, 0, 90);  // axis code 2
        expect_turned(entry.links[4], 1, 0, 0, c.joint5Degrees);
        // A sign reversed for the link must not remain in the caller's array; KO4 is the case that
        // would show it.
        EXPECT_EQ(values[4], 10000);
    }
}

TEST_F(Kinematics, SixAxisArmNegatesJointSixOnly) {
    RobotEntry entry = chain("IRB140");
    // Joints 4 and 6 both turn about x, so only the sign tells them apart: 45000 gives +45 degrees
    // and 20000 gives -20.
    std::int32_t values[6] = {0, 0, 0, 45000, 0, 20000};
    ASSERT_EQ(ApplyRobotJoints(entry, values), 1);
    expect_turned(entry.links[3], 1, 0, 0, 45);
    expect_turned(entry.links[5], 1, 0, 0, -20);
    EXPECT_EQ(values[5], 20000);
}

TEST_F(Kinematics, ScaraSlidesLinkThreeInMetres) {
    RobotEntry entry = chain("KO14");
    // The units differ within one array: 30000 is 30 degrees for the rotary joint 2, while 50000
    // is micrometres for the linear joint 3.
    std::int32_t values[6] = {0, 30000, 50000, 0, 0, 0};
    ASSERT_EQ(ApplyRobotJoints(entry, values), 1);
    expect_turned(entry.links[1], 0, 1, 0, 30);
    const RwMatrix m = RwCreateMatrix();
    RwGetClumpJointMatrix(entry.links[2], m);
    // Row 3 of the matrix holds the translation, and column 1 is y: 50000 micrometres must arrive
    // as 0.05 m.
    EXPECT_NEAR(RwGetMatrixElement(m, 3, 1), 0.05f, 1e-6);
    RwDestroyMatrix(m);
}

// Two ways to get 0 are covered: a kind that has no arm kinematics here, and an arm whose root has
// no record. In the second case link 1 must also stay unturned although its value was 1000.
TEST_F(Kinematics, OtherKindsAndArmsWithoutRecordsMoveNothing) {
    RobotEntry machine = chain("PELLION");
    std::int32_t values[6] = {1000, 0, 0, 0, 0, 0};
    EXPECT_EQ(ApplyRobotJoints(machine, values), 0);
    RobotEntry arm = chain("KO4", false);
    EXPECT_EQ(ApplyRobotJoints(arm, values), 0);
    expect_turned(arm.links[0], 0, 1, 0, 0);
}

TEST_F(Kinematics, AxisCountsByKindOfTheObject) {
    struct Case {
        const char* type;
        short axes;
    };
    int id = 10;
    for (const Case c : {Case{"KO14", 4}, Case{"IRB140", 6}, Case{"USERROB2", 0}, Case{"PELLION", 0}, Case{"BOX", 0}}) {
        SCOPED_TRACE(c.type);
        // The first object gets id 11, because the count goes up before use. The id also sets the
        // x position, 5.5 for id 11 and 6.0 for id 12, so the objects stand half a unit apart.
        ++id;
        ASSERT_NE(create(record(c.type, id), 0.5f * static_cast<float>(id), 0, 0), 0u);
        EXPECT_EQ(SimGetRobotNumAxis(id), c.axes);
    }
    // An unknown id reports 0, and so does a known one without a current window: id 11 is the KO14
    // that reported 4 axes above.
    EXPECT_EQ(SimGetRobotNumAxis(999), 0);
    SetCurrentContext(nullptr);
    EXPECT_EQ(SimGetRobotNumAxis(11), 0);
}

TEST_F(Kinematics, SolverLoadsTheRowInMetresWithTheHeightNegated) {
    LoadIkParameters(FindKinematicsIndex("KO9"));
    const IkParameters& k = CurrentIkParameters();
    EXPECT_EQ(k.kind, 9);
    EXPECT_FLOAT_EQ(k.L1, 0.28f);
    EXPECT_FLOAT_EQ(k.L2, 0.23f);
    EXPECT_FLOAT_EQ(k.P, 0.2435f);
    EXPECT_FLOAT_EQ(k.S, 0.07f);
    EXPECT_FLOAT_EQ(k.D, -0.042f);
    EXPECT_FLOAT_EQ(k.H, -0.49f);
}

// Recomputes the wrist and tool point of a solution in the solver's frame.
void expect_reaches(const IkParameters& k, const float target[5], const float a[5]) {
    // Joint angles add up along the arm: the fore arm points at a[1] + a[2] and the tool at a[1] +
    // a[2] + a[3]. The sum is the horizontal reach, starting from the shoulder offset S.
    const float r = k.S + k.L1 * std::cos(a[1]) + k.L2 * std::cos(a[1] + a[2]) + k.P * std::cos(a[1] + a[2] + a[3]);
    const float c = k.H + k.L1 * std::sin(a[1]) + k.L2 * std::sin(a[1] + a[2]) + k.P * std::sin(a[1] + a[2] + a[3]);
    // The lateral offset D stands at a right angle to the reach, so the squares of both add up to
    // the squared horizontal distance of the target.
    EXPECT_NEAR(r * r + k.D * k.D, target[0] * target[0] + target[1] * target[1], 1e-4);
    EXPECT_NEAR(c, target[2], 1e-4);
    // The pitch asked for is that of the tool against the horizontal, hence the sum of three
    // joints and not the last one alone.
    EXPECT_NEAR(a[1] + a[2] + a[3], target[3] * kDegToRad, 1e-5);
    EXPECT_NEAR(a[4], target[4] * kDegToRad, 1e-6);
}

TEST_F(Kinematics, ArmSolutionsReachTheTargetAndMissesKeepTheAngles) {
    struct Case {
        const char* type;
        float target[5];
        bool reachable;
    };
    // The last KO9 target lies about 0.014 m from the vertical axis (0.01 in x and in y), less
    // than the 0.042 m lateral offset, so no reach can satisfy the distance equation.
    const Case cases[] = {
        {"KO4", {0.3f, 0.1f, -0.3f, 0, 30}, true},    {"KO9", {0.35f, -0.2f, -0.4f, 45, 0}, true},
        {"KO1", {0.2f, 0.25f, -0.2f, -30, 10}, true}, {"KO4", {2.0f, 0, -0.3f, 0, 0}, false},  // beyond L1 + L2
        {"KO9", {0.01f, 0.01f, -0.3f, 0, 0}, false},  // inside the lateral-offset circle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        LoadIkParameters(FindKinematicsIndex(c.type));
        // Seven is a marker: it must still stand in all five angles after a miss, which shows that
        // the solver wrote nothing.
        float angles[5] = {7, 7, 7, 7, 7};
        std::uint8_t unreachable = 0;
        SolveRobotIk(c.target, angles, &unreachable, 1);
        EXPECT_EQ(unreachable, c.reachable ? 0 : 1);
        if (c.reachable) {
            expect_reaches(CurrentIkParameters(), c.target, angles);
        } else {
            for (float a : angles) EXPECT_EQ(a, 7);
        }
    }
}

TEST_F(Kinematics, ScaraSolutionPassesTheSlideThrough) {
    LoadIkParameters(FindKinematicsIndex("KO14"));
    const float target[5] = {0.3f, 0.2f, 0.07f, 20, 99};
    float a[5] = {};
    std::uint8_t unreachable = 0;
    SolveRobotIk(target, a, &unreachable, 1);
    ASSERT_EQ(unreachable, 0);
    const IkParameters& k = CurrentIkParameters();
    // angles[1] is the elbow measured from the upper arm's line.
    const float x = k.L1 * std::cos(a[0]) + k.L2 * std::cos(a[0] + a[1]);
    const float y = k.L1 * std::sin(a[0]) + k.L2 * std::sin(a[0] + a[1]);
    EXPECT_NEAR(x, 0.3f, 1e-4);
    EXPECT_NEAR(y, 0.2f, 1e-4);
    EXPECT_FLOAT_EQ(a[2], 0.07f);
    // The tool's heading is the sum of the three rotary joints, so joint 4 has to make up what the
    // first two leave short of 20 degrees.
    EXPECT_NEAR(a[0] + a[1] + a[3], 20 * kDegToRad, 1e-5);
}

TEST(KinematicsGeometry, AnglesAndDegreesWithTheSubsystemsConstants) {
    struct Vector {
        float x, y, angle;
    };
    // The negative x axis gives minus pi and not plus pi, and the zero vector gives 0. The
    // tolerance of 1e-6 is tight enough to hold the function to the shortened pi of 3.141592.
    for (const Vector v : {Vector{-1, 0, -3.141592f}, Vector{0, 0, 0}, Vector{0, -1, -1.570796f},
                           Vector{0, 1, 1.570796f}, Vector{1, 1, 0.7853982f}, Vector{-1, 1, 3.141592f - 0.7853982f}}) {
        EXPECT_NEAR(AngleOfVector(v.x, v.y), v.angle, 1e-6) << v.x << ", " << v.y;
    }
    struct Degrees {
        float in, out;
    };
    // Both ends of the range occur: 360 stays 360 while -360 becomes 0. Several turns are taken
    // off at once, as 725 gives 5 and -725 gives 355.
    for (const Degrees d :
         {Degrees{-30, 330}, Degrees{725, 5}, Degrees{360, 360}, Degrees{-360, 0}, Degrees{-725, 355}})
        EXPECT_FLOAT_EQ(NormalizeDegrees(d.in), d.out) << d.in;
    float x = 1, z = 0;
    // A positive quarter turn takes +x to -z, the same sense as a rotation about y in the library.
    RotateInXZ(x, z, kHalfPi);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(z, -1, 1e-6);
}

// Objects are placed through their joints and parts turn with what they hang
// on: the heading is the clump's turn about y in the world, however made.
TEST_F(Kinematics, HeadingIsTheTurnInTheWorld) {
    // `scale`: the clump's own matrix scaled along x before it turns, as a
    // scaled object is; its heading stays its turn.
    struct Case {
        float joint, own, parent, heading, scale = 1;
    } cases[] = {
        {0, 0, 0, 0},      {90, 0, 0, 90},     {-30, 0, 0, -30},    {0, 45, 0, 45},
        {20, 10, 0, 30},   {0, 0, 90, 90},     {30, 0, 100, 130},   {0, 0, -120, -120},
        {0, 30, 0, 30, 2}, {0, 0, 0, 0, 0.5f}, {0, 135, 0, 135, 3},
    };
    for (const Case& c : cases) {
        RwClumpBegin();
        RwVertex(0, 0, 0);
        const RwClump parent = RwClumpEnd();
        RwClumpBegin();
        RwVertex(0, 0, 0);
        const RwClump child = RwClumpEnd();
        RwAddChildToClump(parent, child);
        const RwMatrix m = RwCreateMatrix();
        RwRotateMatrix(m, 0, 1, 0, c.parent, rwREPLACE);
        // The shifts of parent and child are there to show that position has no influence on the
        // heading.
        RwTranslateMatrix(m, 1.5f, 0.2f, -2, rwPOSTCONCAT);
        RwTransformClumpJoint(parent, m, rwREPLACE);
        RwRotateMatrix(m, 0, 1, 0, c.joint, rwREPLACE);
        RwTranslateMatrix(m, 0.3f, 0, 0.1f, rwPOSTCONCAT);
        RwTransformClumpJoint(child, m, rwREPLACE);
        // The scale comes first and the turn is concatenated after it, so the stretch lies along
        // the clump's own x axis. With scale 3 and a turn of 135 the heading must still read 135.
        RwScaleMatrix(m, c.scale, 1, 1, rwREPLACE);
        RwRotateMatrix(m, 0, 1, 0, c.own, rwPOSTCONCAT);
        RwTransformClump(child, m, rwREPLACE);
        RwDestroyMatrix(m);
        EXPECT_NEAR(ClumpHeading(child), c.heading, 1e-3) << c.joint << " " << c.own << " " << c.parent;
        RwDestroyClump(parent);
    }
}

TEST_F(Kinematics, TaggedStatesStopAtTheFirstMissingTag) {
    RobotEntry entry = chain("KO4");
    // The list ends at 0. No link has tag 99, so 1 and 2 are switched off and the walk stops
    // before 3, which stays on.
    SetTaggedClumpsState(entry.clump, rwOFF, {1, 2, 99, 3, 0});
    EXPECT_EQ(RwGetClumpState(entry.links[0]), rwOFF);
    EXPECT_EQ(RwGetClumpState(entry.links[1]), rwOFF);
    EXPECT_EQ(RwGetClumpState(entry.links[2]), rwON);
    EXPECT_EQ(GetRootClump(entry.links[5]), entry.clump);
    EXPECT_EQ(GetRootClump(entry.clump), entry.clump);
}

}  // namespace
}  // namespace ko3d::test
