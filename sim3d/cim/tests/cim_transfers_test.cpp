// A KO9 between two buffers: fetches and put-downs queue their moves and
// gripper actions in order, the actions hang the part where it belongs,
// refusals leave the robot as it was, and ROTATE's timed nodes.
#include <gtest/gtest.h>

#include <cmath>

#include "sim3d/cim/cim_transfers.h"
#include "sim3d/cim/tests/cim_fixture.h"
#include "sim3d/objects/kinematics_table.h"

namespace ko3d::test {
namespace {

using Lines = std::vector<std::string>;

// Each test starts with one registered KO9, buffers 3 and 4 on either side of it in z, and object
// 5 on place 1 of buffer 3. A command given through run only queues nodes and sets the robot's
// flags. The scene graph follows when run_moves steps the list, so checks on the list come before
// run_moves and checks on parents after it.
class CimTransfersTest : public CimFixture {
protected:
    void SetUp() override {
        CimFixture::SetUp();
        ASSERT_EQ(load("line.O2B",
                       "[General]\nRenderSteps=2\n[Objects]\nCount=1\n"
                       "OB1=R1,KO9,1,1,0,0,0,0,1,1,1,0,0,0,0,0,0,0,0,0,0\n"),
                  1);
        // The tests reach the robot as entry 0, so the line must have registered exactly one.
        ASSERT_EQ(line_state(context).robots.count, 1);
        // Within the arm's reach, at the height of its shoulder.
        for (const auto& [id, z] : {std::pair{3, 0.1f}, std::pair{4, -0.1f}}) {
            const RwClump buffer = device("BUFFER", id, -0.3f, z);
            const RwMatrix m = RwScratchMatrix();
            // rwREPLACE overwrites whatever the shared scratch matrix held. The lift is then
            // concatenated after the buffer's own placing, so it raises the buffer by 1.09 and
            // leaves its x and z as they were.
            RwTranslateMatrix(m, 0, 1.09f, 0, rwREPLACE);  // the robot stands on a table
            RwTransformClump(buffer, m, rwPOSTCONCAT);
        }
        // The command names buffer 3 as its device, so it has to follow the loop that builds the
        // buffers. Unlike the transfers it answers 1.
        ASSERT_EQ(run("CREATE 5 1 3 1"), 1);
        // Drains the echo of CREATE, because the tests compare the complete list of messages with
        // what their own commands send.
        messages();
    }
    CimRobotEntry& ko9() { return entry(0); }
    // Runs the robot's list to its end on the manual clock.
    void run_moves() {
        // The bound of 400 steps of 55 ms gives the robot 22 simulated seconds. A list that never
        // empties then fails the assertion below instead of hanging the test.
        for (int i = 0; i < 400 && !ko9().moves.empty(); ++i) {
            clock.advance(55);
            StepCim(context);
        }
        ASSERT_TRUE(ko9().moves.empty());
    }
    // Index of the first queued node of this kind, or -1 when there is none, which is why callers
    // compare with 0. The cast is needed only because ko9() is not const; the list is just read.
    int position_of(int kind) const {
        const auto& moves = const_cast<CimTransfersTest*>(this)->ko9().moves;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            if (moves[i].kind == kind) return static_cast<int>(i);
        }
        return -1;
    }
};

TEST_F(CimTransfersTest, AFetchAndAPutDownCarryThePartBetweenDevices) {
    EXPECT_EQ(run("MOVE 1 5 3 1"), 0);  // transfers answer 0: the timer draws
    EXPECT_EQ(messages(), (Lines{"MOVE 1 5 3 1"}));
    // The flag changes when the command is accepted, before a single node has run. Later commands
    // are therefore judged by what is queued and not by where the arm is.
    EXPECT_EQ(ko9().gripperOpen, 0);
    const int grip = position_of(kCimGrip);
    // The grip may not come first, since the arm has to travel to the part. The count below is
    // taken from behind it: a grip at index 4 in a list of 7 would leave 7 - 4 - 1 = 2 nodes, one
    // move of two render steps.
    ASSERT_GT(grip, 0);
    // Two planned moves before the grip (RenderSteps 2 each), one after.
    EXPECT_EQ(static_cast<int>(ko9().moves.size()) - grip - 1, 2);
    // The grip carries no time of its own, unlike the nodes of ROTATE, whose timeKey is a tick
    // count.
    EXPECT_EQ(ko9().moves[static_cast<std::size_t>(grip)].timeKey, 0u);
    EXPECT_EQ(ko9().moves[static_cast<std::size_t>(grip)].newParent, ko9().links[4]);
    run_moves();
    EXPECT_EQ(RwGetClumpParent(object(5)), ko9().links[4]);

    // The list has just run empty, so the refused command must leave it at 0 nodes. The reason is
    // read with back() because the echo of the command precedes it.
    const std::size_t before = ko9().moves.size();
    EXPECT_EQ(run("MOVE 1 5 3 1"), 0);
    EXPECT_EQ(messages().back(), "Cannot move. The gripper of R1 is already closed.");
    EXPECT_EQ(ko9().moves.size(), before);

    // CLOSE is the put-down: it takes robot, part, device and place like MOVE, and leaves the
    // gripper open. The part changes its parent only when the kCimPlace node runs, hence the check
    // after run_moves.
    EXPECT_EQ(run("CLOSE 1 5 4 1"), 0);
    EXPECT_EQ(ko9().gripperOpen, 1);
    ASSERT_GE(position_of(kCimPlace), 0);
    run_moves();
    EXPECT_EQ(RwGetClumpParent(object(5)), FindLineObject(context, 4));
    EXPECT_EQ(run("CLOSE 1 5 3 1"), 0);
    EXPECT_EQ(messages().back(), "Cannot close. The gripper of R1 is already open.");
}

TEST_F(CimTransfersTest, PuttingDownIntoAMachineEndsAtItsRetreatPoint) {
    const RwClump mill = device("PCMILL", 6, -0.3f, 0.2f);
    // This vertex is what adds the second move after the put-down. With RenderSteps 2 the mill
    // gets 2 * 2 = 4 nodes behind kCimPlace, where buffer 4 gets 2 at the end of the test.
    ObjectRecord(mill)->approachVertex = 1;
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, 0, 1.09f, 0, rwREPLACE);
    RwTransformClump(mill, m, rwPOSTCONCAT);
    ASSERT_EQ(run("MOVE 1 5 3 1"), 0);
    run_moves();
    ASSERT_EQ(run("CLOSE 1 5 6 1"), 0);
    // Back above the place, then on to the machine's vertex: two planned moves.
    EXPECT_EQ(static_cast<int>(ko9().moves.size()) - position_of(kCimPlace) - 1, 4);
    run_moves();
    EXPECT_EQ(RwGetClumpParent(object(5)), mill);
    // Fetches the part back from the mill so that the same robot can put it into a buffer. The
    // shorter list that follows then shows that the retreat depends on the device and not on the
    // robot.
    ASSERT_EQ(run("MOVE 1 5 6 1"), 0);
    run_moves();
    ASSERT_EQ(run("CLOSE 1 5 4 1"), 0);
    EXPECT_EQ(static_cast<int>(ko9().moves.size()) - position_of(kCimPlace) - 1, 2);  // a buffer: no retreat
}

TEST_F(CimTransfersTest, AGlueRunTakesTheStationsToolAndBringsItBack) {
    const RwClump glue = device("GLUE", 30, -0.3f, 0.2f);
    RwModelBegin();
    RwClumpBegin();
    RwBlock(0.02f, 0.08f, 0.02f);
    const RwClump tool = RwClumpEnd();
    RwModelEnd();
    // The tool begins as a child of the station and is also named in its record. START moves it to
    // the robot's link, so finding the station as its parent again proves that END brought it
    // back.
    RwAddChildToClump(glue, tool);
    ObjectRecord(glue)->linkedClump = tool;
    ObjectRecord(glue)->approachVertex = 1;
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, 0, 1.0f, 0, rwREPLACE);
    RwTransformClump(glue, m, rwPOSTCONCAT);

    EXPECT_EQ(run("START 30 1 5"), 0);
    EXPECT_EQ(ko9().gripperOpen, 0);
    ASSERT_GE(position_of(kCimTakeTool), 0);
    messages();
    // The first START has only queued its nodes at this point, yet the second is already refused:
    // the process counts as started from the moment the command is accepted.
    EXPECT_EQ(run("START 30 1 5"), 0);
    EXPECT_EQ(messages().back(), "Cannot start process. The glue process of GLUE130 is already started.");
    run_moves();
    EXPECT_EQ(RwGetClumpParent(tool), ko9().links[4]);

    EXPECT_EQ(run("END 30 1 5"), 0);
    EXPECT_EQ(ko9().gripperOpen, 1);
    run_moves();
    EXPECT_EQ(RwGetClumpParent(tool), glue);
    // The joint matrix is relative to the parent, and its row 3 holds the translation. The tool
    // was built without an offset, so 0.087 and 0.16 come from the return and are measured in the
    // station's frame.
    const RwMatrix joint = RwCreateMatrix();
    RwGetClumpJointMatrix(tool, joint);
    EXPECT_NEAR(RwGetMatrixElement(joint, 3, 0), 0.087f, 1e-6);
    EXPECT_NEAR(RwGetMatrixElement(joint, 3, 1), 0.16f, 1e-6);
    RwDestroyMatrix(joint);
    messages();
    EXPECT_EQ(run("END 30 1 5"), 0);
    EXPECT_EQ(messages().back(), "Cannot end process. The glue process of GLUE130 is already ended.");
    EXPECT_EQ(run("START 3 1 5"), 0);  // a buffer runs no process, silently
    EXPECT_EQ(messages(), (Lines{"START 3 1 5"}));
    EXPECT_EQ(run("START 30 1 99"), 0);
    EXPECT_EQ(messages().back(), "Cannot start machine!");
}

TEST_F(CimTransfersTest, RefusalsNameWhatIsWrong) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"MOVE 9 5 3 1", "Robot 9 not found."},
        {"MOVE 3 5 3 1", "Object 3 is not a robot."},
        {"MOVE 1 99 3 1", "Cannot move or close. Part or template 99 not found."},
        {"MOVE 1 4 3 1", "Cannot move or close. Object 4 is not a part or template."},
        {"MOVE 1 5 5 1", "Cannot move or close. Duplciate part or template 5."},
        {"CLOSE 1 5 44 1", "Cannot move or close. Device 44 not found."},
        {"SETPOS 1 0 44 1", "Cannot move or close. Device 44 not found."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.line), 0);
        // The whole list is compared, letter for letter: the echo, then one reason and nothing
        // more. A changed wording in the messages has to be changed in the table too.
        EXPECT_EQ(messages(), (Lines{c.line, c.message}));
        EXPECT_TRUE(ko9().moves.empty()) << c.line;
        EXPECT_EQ(ko9().gripperOpen, 1) << c.line;
    }
}

TEST_F(CimTransfersTest, RotateQueuesTenDegreeTurnsAHundredMillisecondsApart) {
    // The tick count is read before the command and the manual clock stands still meanwhile, so
    // the times can be compared exactly. The two turns make 20 degrees, the first due at now and
    // the second at now + 100.
    const std::uint32_t now = platform::tick_count();
    EXPECT_EQ(run("ROTATE 1 2"), 0);
    ASSERT_EQ(ko9().moves.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(ko9().moves[i].values[0], 10);
        EXPECT_EQ(ko9().moves[i].values[1], 0);
        EXPECT_EQ(ko9().moves[i].timeKey, now + 100u * i);
    }
}

}  // namespace
}  // namespace ko3d::test

namespace ko3d::test {
namespace {

// Hands other than the KO4, KO9 and KO14 step their fingers in from where
// they rest on a grip and back out on a put-down, whatever seat the part
// carries (the seat sets only those three hands' opening).
struct FingerCase {
    const char* robot;
    bool seat;
    RwV3d rest, gripped, putDown;  // finger 1; finger 2 mirrors it in z
};
// The test library finds this by argument-dependent lookup when it prints a parameter, so it must
// stay in the namespace of FingerCase.
void PrintTo(const FingerCase& c, std::ostream* out) { *out << c.robot << (c.seat ? " with a seat" : ""); }

class CimFingersTest : public CimFixture, public testing::WithParamInterface<FingerCase> {
protected:
    void SetUp() override {
        CimFixture::SetUp();
        ASSERT_EQ(
            load("line.O2B", std::string("[General]\nRenderSteps=2\nGripperSteps=2\n[Objects]\nCount=1\nOB1=R1,") +
                                 GetParam().robot + ",1,1,0,0,0,0,1,1,1,0,0,0,0,0,0,0,0,0,0\n"),
            1);
        ASSERT_EQ(line_state(context).robots.count, 1);
        for (const auto& [id, z] : {std::pair{3, 0.1f}, std::pair{4, -0.1f}}) {
            const RwClump buffer = device("BUFFER", id, -0.3f, z);
            const RwMatrix m = RwScratchMatrix();
            RwTranslateMatrix(m, 0, 1.09f, 0, rwREPLACE);
            RwTransformClump(buffer, m, rwPOSTCONCAT);
        }
        ASSERT_EQ(run("CREATE 5 1 3 1"), 1);
        // The seat hangs on object 5, so CREATE has to come first.
        if (GetParam().seat) seat_on_part();
    }
    // A seat on the part whose first vertex sets the KO9's opening.
    void seat_on_part() {
        RwClumpBegin();
        RwSetTag(101);
        RwVertex(0.02f, 0, 0.02f);
        const RwClump seat = RwClumpEnd();
        RwAddChildToClump(object(5), seat);
    }
    void run_moves() {
        for (int i = 0; i < 400 && !entry(0).moves.empty(); ++i) {
            clock.advance(55);
            StepCim(context);
        }
        ASSERT_TRUE(entry(0).moves.empty());
    }
    // The translation in the joint of finger 1 or 2.
    RwV3d finger(int f) {
        // The tags of the fingers follow one another in the robot's row: finger 1 is at index 7
        // and finger 2 at index 8.
        const KinematicsEntry& row = KinematicsTable()[static_cast<std::size_t>(entry(0).kinematicsRow)];
        const RwClump clump = RwFindTaggedClump(entry(0).robot, row.PartTag[6 + f]);
        // NaN is within no tolerance, so a hand without this finger fails each comparison instead
        // of passing by chance.
        if (!clump) return {NAN, NAN, NAN};
        const RwMatrix m = RwCreateMatrix();
        RwGetClumpJointMatrix(clump, m);
        const RwV3d t{RwGetMatrixElement(m, 3, 0), RwGetMatrixElement(m, 3, 1), RwGetMatrixElement(m, 3, 2)};
        RwDestroyMatrix(m);
        return t;
    }
    // Finger 2 is expected at the same x and y with z negated. On a grip finger 1 goes from
    // -0.0165 to -0.0065 and finger 2 from 0.0165 to 0.0065, which narrows the distance between
    // them from 0.033 to 0.013.
    void expect_fingers(const RwV3d& expected, const char* when) {
        const RwV3d one = finger(1), two = finger(2);
        EXPECT_NEAR(one.x, expected.x, 1e-6) << when;
        EXPECT_NEAR(one.y, expected.y, 1e-6) << when;
        EXPECT_NEAR(one.z, expected.z, 1e-6) << when;
        EXPECT_NEAR(two.x, expected.x, 1e-6) << when;
        EXPECT_NEAR(two.y, expected.y, 1e-6) << when;
        EXPECT_NEAR(two.z, -expected.z, 1e-6) << when;
    }
};

TEST_P(CimFingersTest, AGripAndAPutDownMoveTheFingersAsTheHandDoes) {
    expect_fingers(GetParam().rest, "at rest");
    EXPECT_EQ(run("MOVE 1 5 3 1"), 0);
    run_moves();
    ASSERT_EQ(RwGetClumpParent(object(5)), entry(0).links[4]);
    expect_fingers(GetParam().gripped, "gripping");
    EXPECT_EQ(run("CLOSE 1 5 4 1"), 0);
    run_moves();
    ASSERT_EQ(RwGetClumpParent(object(5)), object(4));
    expect_fingers(GetParam().putDown, "put down");
}

INSTANTIATE_TEST_SUITE_P(
    Hands, CimFingersTest,
    testing::Values(FingerCase{"KO5", false, {0, 0.145f, -0.0165f}, {0, 0.145f, -0.0065f}, {0, 0.145f, -0.0165f}},
                    FingerCase{"KO5", true, {0, 0.145f, -0.0165f}, {0, 0.145f, -0.0065f}, {0, 0.145f, -0.0165f}},
                    FingerCase{"JV3", false, {0, 0.145f, -0.0165f}, {0, 0.145f, -0.0065f}, {0, 0.145f, -0.0165f}},
                    FingerCase{"IRB140", true, {0, 0.145f, -0.0165f}, {0, 0.145f, -0.0065f}, {0, 0.145f, -0.0165f}}),
    [](const testing::TestParamInfo<FingerCase>& info) {
        // The suffix keeps the two KO5 cases apart, since test names within a suite must be
        // unique.
        return std::string(info.param.robot) + (info.param.seat ? "WithASeat" : "");
    });

}  // namespace
}  // namespace ko3d::test

namespace ko3d::test {
namespace {

// The station is robot and device at once: its number 12 stands in both positions of the commands,
// and object 5 is created on its own place 1.
class CimPneumaticTest : public CimFixture {
protected:
    void SetUp() override {
        CimFixture::SetUp();
        ASSERT_EQ(load("line.O2B",
                       "[Objects]\nCount=1\n"
                       "OB1=P12,PNEUST,12,12,0,0,0,0,1,1,1,0,0,0,0,0,0,0,0,0,0\n"),
                  1);
        ASSERT_EQ(line_state(context).robots.count, 1);
        ASSERT_EQ(run("CREATE 5 0 12 1"), 1);
        messages();
    }
    CimRobotEntry& station() { return entry(0); }
    int index_of(int kind) {
        for (std::size_t i = 0; i < station().moves.size(); ++i) {
            if (station().moves[i].kind == kind) return static_cast<int>(i);
        }
        return -1;
    }
};

TEST_F(CimPneumaticTest, TheStationLiftsToFetchAndSwingsToPutDown) {
    EXPECT_EQ(run("MOVE 12 5 12 3"), 0);  // place 3 is no transfer
    EXPECT_TRUE(station().moves.empty());
    EXPECT_EQ(run("MOVE 12 5 12 2"), 0);
    EXPECT_EQ(station().gripperOpen, 0);
    ASSERT_EQ(station().moves.size(), 33u);  // 16 lift steps out, the grip, 16 back
    EXPECT_EQ(index_of(kCimGrip), 16);
    EXPECT_FLOAT_EQ(station().moves[0].values[0], -0.07f / 16);
    EXPECT_EQ(station().moves[0].amount, 1);  // the template arm
    EXPECT_FLOAT_EQ(station().moves[17].values[0], 0.07f / 16);
    // The fetch is dropped without being run, so that the put-down's nodes start at index 0. The
    // gripper flag stays closed, which is what lets CLOSE be accepted.
    station().moves.clear();

    EXPECT_EQ(run("CLOSE 12 5 12 2"), 0);
    EXPECT_EQ(station().gripperOpen, 1);
    ASSERT_EQ(station().moves.size(), 33u);
    EXPECT_EQ(index_of(kCimPlace), 16);
    // Out: the swing first, then the lift; back: the lift first.
    EXPECT_FLOAT_EQ(station().moves[0].values[1], 180.0f / 8);
    EXPECT_FLOAT_EQ(station().moves[8].values[0], -0.07f / 8);
    EXPECT_FLOAT_EQ(station().moves[17].values[0], 0.07f / 8);
    EXPECT_FLOAT_EQ(station().moves[25].values[1], -180.0f / 8);
    EXPECT_EQ(run("CLOSE 12 5 12 2"), 0);  // open already: nothing, silently
    EXPECT_EQ(station().moves.size(), 33u);
}

}  // namespace
}  // namespace ko3d::test
