// The robot table and the task timeline on a manual clock: registration
// limits, run order by wrap-safe keys, timer switching and the task bodies.
#include <cstring>

#include "sim3d/machines/task_kinds.h"
#include "sim3d/machines/tests/machines_fixture.h"

namespace ko3d::test {
namespace {

// Each test starts with one registered KO4 robot of id 1, so row 0 of the robot table is its row
// and robots.entries[0].taskList is the list that queue() fills.
class Timeline : public MachinesFixture {
protected:
    // The base SetUp goes first because create() and RegisterCellObject work on the context it
    // prepares. A failed ASSERT here keeps the test body from running without a robot.
    void SetUp() override {
        MachinesFixture::SetUp();
        robot = create(record("KO4", 1));
        ASSERT_NE(robot, 0u);
        ASSERT_EQ(RegisterCellObject(context, robot), 1);
    }
    // A part whose joint moves record the order its move tasks ran in.
    RwClump marker(int tag) {
        // One vertex is enough, since the tests look at the joint and not at the shape. The joint
        // starts without a translation, so moved_x() reads 0 until a task has moved the part.
        RwClumpBegin();
        RwSetTag(tag);
        RwVertex(0, 0, 0);
        const RwClump c = RwClumpEnd();
        RwAddClumpToScene(context.scene, c);
        return c;
    }
    // The key is an absolute tick count, not a delay, so callers add their delay to
    // platform::tick_count(). The result is 1 when the task is queued and 0 when it is refused.
    int queue(RwClump part, float x, int kind, std::uint32_t key) {
        const float position[3] = {x, 0, 0};
        return AddMovementToList(context, position, 0, robot, part, 0, kind, key);
    }
    // Row 3 of the joint matrix holds the translation, and column 0 of it is x.
    float moved_x(RwClump part) { return joint_element(part, 3, 0); }
    bool tick() { return StepTaskTimeline(context); }

    RwClump robot = 0;
};

TEST_F(Timeline, TheTwentyFifthRobotIsRefusedWithTheFullTableBox) {
    // SetUp's robot already has id 1 and a row, so ids 2 to 24 add 23 more and bring the count to
    // 24.
    for (int i = 2; i <= 24; ++i) {
        ASSERT_NE(create(record("KO9", i), 0.3f * static_cast<float>(i)), 0u);
        ASSERT_EQ(RegisterRobot(context, FindObjectByIntID(context, i), *ObjectRecord(FindObjectByIntID(context, i))),
                  1);
    }
    const RwClump last = create(record("KO9", 25), 9);
    // The refused robot must leave no trace: the count stays at 24, no entry can be found for it,
    // and one box is shown.
    EXPECT_EQ(RegisterRobot(context, last, *ObjectRecord(last)), 0);
    EXPECT_EQ(cell_state(context).robots.count, 24);
    ASSERT_EQ(objectsHost.boxes.size(), 1u);
    EXPECT_NE(objectsHost.boxes[0].text.find("The robots task table is full.\nCannot handle more then 25 robots"),
              std::string::npos);
    EXPECT_EQ(FindRobotEntry(context, last), nullptr);
    EXPECT_EQ(RegisterRobot(context, marker(1), record("BOX", 99)), 0);  // no kinematics row
}

TEST_F(Timeline, RegistrationResolvesThePartsByTheRowsTagsAndKind) {
    const RobotEntry* entry = FindRobotEntry(context, robot);
    ASSERT_NE(entry, nullptr);
    const KinematicsEntry& row = *FindKinematicsRow("KO4");
    EXPECT_EQ(entry->jointCount, 5);
    // The base comes from PartTag[0] and the links follow from PartTag[1] on. The fifth link is
    // the exception: it takes PartTag[6], where counting straight on would give PartTag[5].
    EXPECT_EQ(entry->base, RwFindTaggedClump(robot, row.PartTag[0]));
    EXPECT_EQ(entry->links[0], RwFindTaggedClump(robot, row.PartTag[1]));
    EXPECT_EQ(entry->links[4], RwFindTaggedClump(robot, row.PartTag[6]));  // the last link on five-axis arms
    // Two failed lookups would both give 0 and compare equal, so one link is also checked to be a
    // real clump.
    EXPECT_NE(entry->links[0], 0u);
}

TEST_F(Timeline, TasksRunInKeyOrderNewestFirstAmongEqualKeys) {
    // The time is read once, so the four keys keep exact distances from each other and from the
    // clock steps below.
    const std::uint32_t now = platform::tick_count();
    const RwClump a = marker(1), b = marker(2), c = marker(3), d = marker(4);
    // Each task moves its part by its own x; the keys order them.
    ASSERT_EQ(queue(a, 0.3f, kTaskMovePart, now + 300), 1);
    // The tasks are queued out of key order, so the order found in the list has to come from the
    // insertion and not from the calls.
    ASSERT_EQ(queue(b, 0.1f, kTaskMovePart, now + 100), 1);
    ASSERT_EQ(queue(c, 0.2f, kTaskMovePart, now + 200), 1);
    ASSERT_EQ(queue(d, 0.2f, kTaskMovePart, now + 200), 1);
    std::vector<std::uint32_t> keys;
    for (const MovementNode* n = cell_state(context).robots.entries[0].taskList; n; n = n->next)
        keys.push_back(n->timeKey);
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{now + 100, now + 200, now + 200, now + 300}));
    // d was queued after c with the same key and stands before it, which makes the whole list b,
    // d, c, a.
    EXPECT_EQ(cell_state(context).robots.entries[0].taskList->next->part, d);
    // At now + 150 only the key now + 100 has passed; c at now + 200 must not have moved yet.
    clock.advance(150);
    EXPECT_TRUE(tick());
    EXPECT_FLOAT_EQ(moved_x(b), 0.1f);
    EXPECT_EQ(moved_x(c), 0);
    // The clock is now at now + 350, past the three remaining keys, so a single tick runs them
    // all. That empties the list, and with no hook set the timer goes off.
    clock.advance(200);
    EXPECT_TRUE(tick());
    EXPECT_FLOAT_EQ(moved_x(a), 0.3f);
    EXPECT_FALSE(engine().timedStepOn);
}

TEST_F(Timeline, AKeyEqualToNowRunsOnTheNextTick) {
    const RwClump a = marker(1);
    // A task is due only once the clock has passed its key. With key and clock equal, the tick
    // runs nothing and returns false; one millisecond later the same task runs.
    queue(a, 0.1f, kTaskMovePart, platform::tick_count());
    // Queueing a task is what switches the timer on.
    EXPECT_TRUE(engine().timedStepOn);
    EXPECT_FALSE(tick());
    EXPECT_EQ(moved_x(a), 0);
    clock.advance(1);
    EXPECT_TRUE(tick());
    EXPECT_FLOAT_EQ(moved_x(a), 0.1f);
}

TEST_F(Timeline, KeysStayInOrderAcrossTheTickCountersWrap) {
    // 24.8 days after start the tick count turns negative as a signed
    // number and wraps to 0 at 49.7 days; the list keeps running.
    for (const std::uint64_t start : {0x7FFFFF00ull, 0xFFFFFF00ull}) {
        SCOPED_TRACE(start);
        // From 0x7FFFFF00 the keys are 0x80000000 and 0x80000100, negative as signed numbers, so a
        // plain signed comparison would call them overdue. From 0xFFFFFF00 they wrap to 0 and
        // 0x100, which a plain unsigned comparison would call overdue. Only the wrapped difference
        // between key and clock gives the right order in both rounds.
        platform::ManualClock wrapClock{start};
        platform::ScopedClock installed{wrapClock};
        const std::uint32_t now = platform::tick_count();
        const RwClump early = marker(1), late = marker(2);
        // The later task is queued first, so early can only reach the head of the list through its
        // key.
        queue(late, 0.2f, kTaskMovePart, now + 0x200);
        queue(early, 0.1f, kTaskMovePart, now + 0x100);
        EXPECT_EQ(cell_state(context).robots.entries[0].taskList->part, early);
        // One tick more than early's distance of 0x100, because a key equal to the clock is not
        // yet due.
        wrapClock.advance(0x101);
        tick();
        EXPECT_FLOAT_EQ(moved_x(early), 0.1f);
        EXPECT_EQ(moved_x(late), 0);
        // The clock is now 0x201 past the start, one tick beyond late's key. Both tasks have then
        // run, and the next round begins with an empty list.
        wrapClock.advance(0x100);
        tick();
        EXPECT_FLOAT_EQ(moved_x(late), 0.2f);
    }
}

TEST_F(Timeline, WithoutRobotsNothingQueuesAndTheTimerStaysOff) {
    // The robot's clump still exists, but its row in the table is gone. AddMovementToList then
    // returns 0, reports the missing list and leaves the timer alone.
    ResetRobotTasks(context);
    const float position[3] = {1, 0, 0};
    EXPECT_EQ(AddMovementToList(context, position, 0, robot, 0, 0, kTaskMovePart, 5), 0);
    ASSERT_EQ(replies().size(), 1u);
    EXPECT_EQ(replies()[0], "LINEMSG No robot list to add fall task to it.");
    EXPECT_FALSE(engine().timedStepOn);
}

// Hooks that answer yes. The cases below install them or leave a null pointer, which counts as not
// running.
bool running() { return true; }
bool welding(SimWindowContext&) { return true; }

TEST_F(Timeline, EmptyingTheListStopsTheTimerUnlessAScriptOrWeldingRuns) {
    struct Case {
        bool script, weld, timerAfter;
    };
    // In every case the one queued task runs and empties the list, so the timer's state afterwards
    // depends on the hooks alone.
    for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
        timeline_hooks() = {c.script ? running : nullptr, c.weld ? welding : nullptr, nullptr};
        queue(marker(1), 0.1f, kTaskMovePart, platform::tick_count());
        clock.advance(1);
        tick();
        EXPECT_EQ(engine().timedStepOn, c.timerAfter) << c.script << c.weld;
        // Two of the cases leave the timer on; it is cleared by hand so that each round starts
        // with it off.
        engine().timedStepOn = false;
    }
    // The hooks are not part of the context, so they are cleared here before another test can meet
    // them.
    timeline_hooks() = {};
}

TEST_F(Timeline, DropStepsAddUpAndPlacementsReplace) {
    // The box itself is passed as the object, with no part, so the placement task moves the whole
    // object.
    const RwClump part = create(record("BOX", 7), 0.5f, 0, 0.5f);
    const std::uint32_t now = platform::tick_count();
    const float drop[3] = {0, -0.1f, 0};
    // The position (0, -0.1, 0) acts as a step from where the object stands: two tasks with the
    // same key lower it by 0.2 in one tick.
    AddMovementToList(context, drop, 0, part, 0, 0, kTaskPlaceObject, now);
    AddMovementToList(context, drop, 0, part, 0, 0, kTaskPlaceObject, now);
    clock.advance(1);
    // The height is read just before the tick because the check is on the change, whatever height
    // create() gave the box.
    const float before = joint_element(part, 3, 1);
    EXPECT_TRUE(tick());
    EXPECT_NEAR(joint_element(part, 3, 1) - before, -0.2f, 1e-6);
    // This position is taken as absolute: y ends at 0.05 itself, not at 0.05 above the height the
    // drops left.
    const float place[3] = {0.2f, 0.05f, 0.3f};
    AddMovementToList(context, place, 90, part, 0, 0, kTaskPlaceObject, platform::tick_count());
    clock.advance(1);
    tick();
    EXPECT_NEAR(joint_element(part, 3, 0), 0.2f, 1e-6);
    EXPECT_NEAR(joint_element(part, 3, 1), 0.05f, 1e-6);
    EXPECT_NEAR(joint_element(part, 0, 2), -1, 1e-6);  // turned 90 degrees about y
}

TEST_F(Timeline, PlacementsLayCylindersDownAndSwapBoxMeasures) {
    struct Case {
        const char* type;
        int code;
        const char* newType;
        float x, y, z;
    };
    int id = 40;
    // From measures 0.1, 0.2, 0.3, code 3 swaps x and y and code 2 swaps y and z of a box. Code 2
    // on a cylinder changes the type to HCYLINDER and keeps the measures, and code 1 changes
    // nothing.
    for (const Case c : {Case{"BOX", 3, "BOX", 0.2f, 0.1f, 0.3f}, Case{"BOX", 2, "BOX", 0.1f, 0.3f, 0.2f},
                         Case{"CYLINDER", 2, "HCYLINDER", 0.1f, 0.2f, 0.3f}, Case{"BOX", 1, "BOX", 0.1f, 0.2f, 0.3f}}) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.code));
        // Ids run from 41 to 44, a new one each round, so the lookup after the tick cannot find an
        // object of an earlier round.
        koObjectData r = record(c.type, ++id);
        r.scale[0] = 0.1f;
        r.scale[1] = 0.2f;
        r.scale[2] = 0.3f;
        const RwClump old = create(r, 0.5f, 0, 0.5f);
        ASSERT_NE(old, 0u);
        const RwClump rider = marker(50 + id);
        // marker() puts its clump into the scene, so it is taken out again before it is hung under
        // the object.
        RwRemoveClumpFromScene(rider);
        RwAddChildToClump(old, rider);
        const float position[3] = {0.3f, 0.1f, 0.2f};
        AddMovementToList(context, position, 0, old, 0, c.code, kTaskPlaceObject, platform::tick_count());
        clock.advance(1);
        tick();
        // The placement may build a new clump for the object, so it is looked up again by id and
        // the old handle is not used after the tick.
        const RwClump now = FindObjectByIntID(context, id);
        ASSERT_NE(now, 0u);
        const koObjectData* placed = ObjectRecord(now);
        EXPECT_STREQ(placed->type, c.newType);
        EXPECT_FLOAT_EQ(placed->scale[0], c.x);
        EXPECT_FLOAT_EQ(placed->scale[1], c.y);
        EXPECT_FLOAT_EQ(placed->scale[2], c.z);
        EXPECT_EQ(RwGetClumpParent(rider), now);  // its parts go with it
        EXPECT_NEAR(joint_element(now, 3, 0), 0.3f, 1e-6);
    }
}

TEST_F(Timeline, StatusTexturesInputsTurnsAndWeldTextures) {
    // A BXFM whose status picture cannot be read reports it.
    RwClumpBegin();
    RwVertex(0, 0, 0);
    RwVertex(1, 0, 0);
    RwVertex(1, 1, 0);
    RwTriangle(1, 2, 3);
    const RwClump face = RwClumpEnd();
    koObjectData machine = record("BXFM", 8);
    AttachObjectRecord(face, machine);
    RwAddClumpToScene(context.scene, face);
    // The nodes in this test are filled by hand and given straight to the task bodies, so neither
    // the list nor the clock plays a part.
    MovementNode status;
    status.object = face;
    status.part = face;
    status.value = 77;
    // A picture that cannot be read does not fail the task: it still returns 1, and the error
    // shows only in the reply.
    EXPECT_EQ(TaskMachineStatus(context, status), 1);
    ASSERT_EQ(replies().size(), 1u);
    EXPECT_EQ(replies()[0], "LINEMSG SetMachineStatus Error");
    // Turns about x (after the joint) and about an axis (before it).
    const RwClump part = marker(5);
    MovementNode turn;
    turn.part = part;
    turn.x = 90;
    TaskTurnPartX(context, turn);
    // Turning 90 degrees about x takes the part's y axis onto z, hence 1 in row 1, column 2.
    EXPECT_NEAR(joint_element(part, 1, 2), 1, 1e-6);
    MovementNode axis;
    axis.part = marker(6);
    // Here x, y and z give the axis and amount the angle in degrees. A turn of 90 about y takes
    // the x axis onto -z.
    axis.y = 1;
    axis.amount = 90;
    TaskTurnPartAxis(context, axis);
    EXPECT_NEAR(joint_element(axis.part, 0, 2), -1, 1e-6);
}

// Models of a user part and its finished form in a folder of the test's own.
void write_part_models(const std::filesystem::path& folder) {
    // Both models have the same plain shape and no child clumps, which the matching and the
    // mismatching test below both rely on.
    for (const char* name : {"PART1_0.RWX", "PART1_1.RWX"}) {
        RwClumpBegin();
        RwVertex(0, 0, 0);
        RwBlock(0.02f, 0.02f, 0.02f);
        const RwClump c = RwClumpEnd();
        RwWriteShape((folder / name).string().c_str(), c);
        RwDestroyClump(c);
    }
}

TEST_F(Timeline, AMachinedPartIsFinishedOnceIntoItsFinishedModel) {
    write_part_models(folder);
    RwSetShapePath((folder.string() + "/").c_str(), 2);
    const RwClump machine = create(record("QXM", 20), 1, 0, 1);
    ASSERT_NE(machine, 0u);
    RwClumpBegin();
    RwVertex(0, 0, 0);
    // The held part is built like the written model, so it passes the comparison that the next
    // test makes fail.
    RwBlock(0.02f, 0.02f, 0.02f);
    const RwClump held = RwClumpEnd();
    koObjectData part = record("PART1_0", 21);
    // Capacity 0 marks the part as unfinished; the check below finds 1 once the task has run.
    part.capacity = 0;
    AttachObjectRecord(held, part);
    RwAddChildToClump(machine, held);
    // The machine's capacity holds the id of the part it works on, and the task finds the part
    // among the children by it.
    ObjectRecord(machine)->capacity = 21;
    MovementNode finish;
    finish.object = machine;
    finish.part = machine;
    EXPECT_EQ(TaskFinishPart(context, finish), 1);
    RwClump finished = 0;
    // The part is searched for again by its id, since finishing may put another clump in the place
    // of held.
    for (int i = 0; i < RwGetClumpNumChildren(machine); ++i) {
        const koObjectData* r = ObjectRecord(RwGetClumpChild(machine, i));
        if (r && r->intId == 21) finished = RwGetClumpChild(machine, i);
    }
    ASSERT_NE(finished, 0u);
    EXPECT_EQ(ObjectRecord(finished)->capacity, 1);
    EXPECT_EQ(TaskFinishPart(context, finish), 1);  // already finished: left as it is
    int parts = 0;
    // Counting the children that have a record shows that the finished part replaced the raw one
    // and was not added beside it.
    for (int i = 0; i < RwGetClumpNumChildren(machine); ++i) parts += ObjectRecord(RwGetClumpChild(machine, i)) ? 1 : 0;
    EXPECT_EQ(parts, 1);
}

TEST_F(Timeline, APartThatDoesNotMatchItsModelIsReportedInvalid) {
    write_part_models(folder);
    RwSetShapePath((folder.string() + "/").c_str(), 2);
    const RwClump machine = create(record("QXM", 20), 1, 0, 1);
    RwClumpBegin();
    RwVertex(0, 0, 0);
    const RwClump held = RwClumpEnd();
    RwAddChildToClump(held, marker(7));  // one element; the model has none
    // The capacity is left as record() sets it, 8, so the last check can tell an untouched part
    // from a finished one, which would have 1.
    koObjectData part = record("PART1_0", 21);
    AttachObjectRecord(held, part);
    RwAddChildToClump(machine, held);
    ObjectRecord(machine)->capacity = 21;
    MovementNode finish;
    finish.object = machine;
    finish.part = machine;
    EXPECT_EQ(TaskFinishPart(context, finish), 0);
    ASSERT_EQ(replies().size(), 1u);
    // rfind with start 0 can match only at the beginning, so this tests for the prefix.
    EXPECT_EQ(replies()[0].rfind("LINEMSG ", 0), 0u);
    EXPECT_NE(replies()[0].find("InvalidPart"), std::string::npos);
    EXPECT_EQ(ObjectRecord(held)->capacity, 8);  // left as it was
}

TEST_F(Timeline, TheObjectsInputTaskSetsControllerOnesChannel) {
    const RwClump mill = build_mill("PELLION", 30);
    ObjectRecord(mill)->digitalInput = 0;
    write_cell("[DigitalI/O1]\nNumDChannels=1\nIN1=PELLION30 1\n");
    ReadDigitalIO(context);
    context.initState = kInitSendAll;
    // The input is set back to 0 after the read, so the task's value 1 is a change from what it
    // finds.
    ObjectRecord(mill)->digitalInput = 0;
    MovementNode input;
    input.object = mill;
    input.value = 1;
    TaskSetObjectInput(context, input);
    // Exactly one reply also shows that ReadDigitalIO above sent nothing of its own.
    ASSERT_EQ(replies().size(), 1u);
    EXPECT_EQ(replies()[0], "INPUT_DIGITAL 1 1 ");
}

}  // namespace
}  // namespace ko3d::test
