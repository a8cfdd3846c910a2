// Machining cycles as node lists on the manual clock: timing by CycleTime
// and RobotControllerDoor, refusal while busy, the robot inside the
// clamped part, and a whole cycle run to its end.
#include "sim3d/cell/machine_cycles.h"
#include "sim3d/cell/tests/cell_fixture.h"
#include "sim3d/machines/task_timeline.h"

namespace ko3d::test {
namespace {

// A cycle action does not move the machine at once: it queues movement nodes with absolute times,
// and StepTaskTimeline later carries them out. Most tests here run the action and read the queue
// of the first robot entry, flattened into these records with times counted from the start of the
// test. One test advances the manual clock and steps the queue until it is empty, checking the
// busy input and the slide. A bxfm machine needs its settings and channel bindings in the cell
// file before its cycle is run.
struct Node {
    int kind;
    int tag;
    float x, y, z;
    std::uint32_t at;  // ms after the action ran
};

class Cycles : public CellFixture {
protected:
    void SetUp() override {
        CellFixture::SetUp();
        build_ko4("ROBOT1", 1);
        context.initState = kInitSendAll;
        // The clock is manual, so as long as a test does not advance it, the action runs at this
        // very tick and the differences from t0 are the cycle's own delays.
        t0 = platform::tick_count();
    }
    // A BXFM on input 1 of controller 1 with its settings in the cell file.
    RwClump bxfm(const std::string& settings) {
        const RwClump m = machine("BXFM", 60, {3, 1, 8, 9, 15, 5, 6, 7}, "MILL1");
        // The settings go into a section named after the machine. Output 3 of the mill starts the
        // cycle and is bound to OUT1; IN1 is the input that shows it busy.
        write_cell("[MILL1]\n" + settings + "\n[DigitalI/O1]\nNumDChannels=2\nOUT1=MILL1 3 0\nIN1=MILL1 1\n");
        ReadDigitalIO(context);
        return m;
    }
    std::vector<Node> nodes() {
        std::vector<Node> out;
        // A node without a part gets tag 0, so input changes can be listed beside part movements.
        for (const MovementNode* n = cell_state(context).robots.entries[0].taskList; n; n = n->next)
            out.push_back({n->kind, n->part ? RwGetClumpTag(n->part) : 0, n->x, n->y, n->z, n->timeKey - t0});
        return out;
    }
    std::vector<std::uint32_t> times_of(int kind, int tag, float x) {
        std::vector<std::uint32_t> out;
        for (const Node& n : nodes()) {
            // The match on x is exact, so callers must pass the same float value that the cycle
            // queues, not a computed one.
            if (n.kind == kind && n.tag == tag && n.x == x) out.push_back(n.at);
        }
        return out;
    }
    std::uint32_t input_time(int value) {
        for (const MovementNode* n = cell_state(context).robots.entries[0].taskList; n; n = n->next) {
            if (n->kind == kTaskSetObjectInput && n->value == value) return n->timeKey - t0;
        }
        // This value stands for "no such node" and cannot be mistaken for 0, the time at which the
        // input is raised.
        return 0xFFFFFFFF;
    }
    std::uint32_t t0 = 0;
};

TEST_F(Cycles, CycleTimeIsMadeEvenAndGivesOneOscillationStepASecond) {
    // CycleTime=3 is rounded up to 4, giving steps at 2400, 3400, 4400 and 5400 that alternate
    // forward and back; the oscillation ends at 6400 and the input falls 2400 later, at 8800. An
    // even count brings the slide back to where it began. With RobotControllerDoor=0 everything
    // shifts by the 1000 ms the door takes to open.
    struct Case {
        const char* settings;
        std::vector<std::uint32_t> forward, back;  // +0.01 and -0.01 steps of the slide
        std::uint32_t done;
    } cases[] = {
        {"CycleTime=3", {2400, 4400}, {3400, 5400}, 6400 + 2400},
        {"CycleTime=0", {}, {}, 2400 + 2400},
        {"CycleTime=2\nRobotControllerDoor=0", {3400}, {4400}, 1000 + 4400 + 2400},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.settings);
        const RwClump m = bxfm(k.settings);
        ASSERT_EQ(BxfMillCycle(context, m, 1), 1);
        EXPECT_EQ(times_of(kTaskMovePart, 3, 0.01f), k.forward);
        EXPECT_EQ(times_of(kTaskMovePart, 3, -0.01f), k.back);
        EXPECT_EQ(input_time(1), 0u);
        EXPECT_EQ(input_time(0), k.done);
        // The queue and the machine are removed so that the next case counts just its own nodes
        // and binds the name MILL1 to its own machine.
        FreeMovementList(cell_state(context).robots.entries[0].taskList);
        DestroySceneObject(m);
    }
}

TEST_F(Cycles, TheCycleDoorOpensFirstAndClosesLast) {
    const RwClump m = bxfm("CycleTime=2\nRobotControllerDoor=0");
    ASSERT_EQ(BxfMillCycle(context, m, 1), 1);
    EXPECT_EQ(times_of(kTaskMovePart, 5, 0.05f), (std::vector<std::uint32_t>{0, 200, 400, 600, 800}));
    // The oscillation ends at e = 1000 for the door + 2400 lead-in + 2 steps of 1000 = 5400. The
    // door starts to close at e + 2400 = 7800, the same moment the busy input falls in the test
    // above.
    const std::uint32_t e = 1000 + 2400 + 2000;
    EXPECT_EQ(times_of(kTaskMovePart, 5, -0.05f),
              (std::vector<std::uint32_t>{e + 2400, e + 2600, e + 2800, e + 3000, e + 3200}));
    EXPECT_EQ(times_of(kTaskMovePart, 3, -0.06f), (std::vector<std::uint32_t>{1000, 1200, 1400, 1600}));
}

TEST_F(Cycles, ABusyMachineOrValueZeroOnlyBeeps) {
    const RwClump m = bxfm("CycleTime=2");
    // The busy state is set by hand, which refuses the start without a running cycle; the second
    // call is refused for its value 0 alone. Both return 1 and add one beep.
    cell_state(context).channels[1].inputs[0].state = kChannelOn;
    const int before = views.beeps;
    EXPECT_EQ(BxfMillCycle(context, m, 1), 1);
    EXPECT_TRUE(nodes().empty());
    cell_state(context).channels[1].inputs[0].state = kChannelOff;
    EXPECT_EQ(BxfMillCycle(context, m, 0), 1);
    EXPECT_TRUE(nodes().empty());
    EXPECT_EQ(views.beeps, before + 2);
}

TEST_F(Cycles, ACycleRunsToItsEndRaisingTheBusyInputMeanwhile) {
    const RwClump m = bxfm("CycleTime=2");
    const RwClump slide = RwFindTaggedClump(m, 3);
    command("OUTPUT_DIGITAL 1 1");
    EXPECT_FALSE(nodes().empty());
    // One millisecond is enough to make the nodes queued for time 0 due, among them the one that
    // raises the input.
    clock.advance(1);
    StepTaskTimeline(context);
    EXPECT_EQ(cell_state(context).channels[1].inputs[0].state, kChannelOn);
    // Earlier replies are dropped so that the search below finds the message sent when the input
    // falls.
    replies().clear();
    // With CycleTime=2 the input falls at 2400 + 2000 + 2400 = 6800 ms. The limit of 80 steps
    // allows 8000 ms, and it keeps a queue that never empties from hanging the test.
    for (int i = 0; i < 80 && !nodes().empty(); ++i) {
        clock.advance(100);
        StepTaskTimeline(context);
    }
    EXPECT_TRUE(nodes().empty());
    EXPECT_EQ(cell_state(context).channels[1].inputs[0].state, kChannelOff);
    EXPECT_NE(std::find(replies().begin(), replies().end(), "INPUT_DIGITAL 1 0 0 "), replies().end());
    EXPECT_NEAR(translation(slide).x, 0, 1e-6);  // the slide is back where it started
}

TEST_F(Cycles, ARobotInsideTheClampedPartStopsTheMillCycleWithAnImpact) {
    machine_flags().RobotDrivenMachine = 1;
    const RwClump m = machine("QXM", 61, {2, 3, 4, 200}, "QXM1");
    const RwClump held = part(RwFindTaggedClump(m, 200), 0, {}, {0.1f, 0.1f, 0.1f});
    AttachObjectRecord(held, record("BOX", 90));
    // The mill knows its clamped part by id, so capacity must equal the id in the part's record,
    // 90.
    ObjectRecord(m)->capacity = 90;
    EXPECT_EQ(MillCycle(context, m, 1), 1);
    EXPECT_TRUE(nodes().empty());
    EXPECT_EQ(lines(), std::vector<std::string>{"ImpactWith"});
    EXPECT_EQ(replies().back(), "IMPACT 1 0 0 0 0 0 0 0 0 0 0 0 0");
    context.initState = kInitSendJointsOnly;
    EXPECT_EQ(MillCycle(context, m, 1), 0);
    // The robot out of the way: the cycle is queued.
    const RwMatrix away = RwScratchMatrix();
    // Moving the mill takes the vise and the clamped part with it. The init state is still
    // kInitSendJointsOnly, yet the call now returns 1 and queues the cycle, so that state matters
    // here only when there is an impact.
    RwTranslateMatrix(away, 0, 0, 1, rwREPLACE);
    RwTransformClump(m, away, rwREPLACE);
    EXPECT_EQ(MillCycle(context, m, 1), 1);
    EXPECT_FALSE(nodes().empty());
}

}  // namespace
}  // namespace ko3d::test
