/*
 * Plans a whole machining cycle as tasks with due times and returns while the machine has yet to
 * run it. Each cycle finds its parts, asks may_start, tests for a robot in the way, reads the
 * settings and then queues approach, machining, finishing and retreat. The mills test whether the
 * tool point is inside the held part; the lathes try out their slides' approach. The machine's
 * digital input marks it busy: the first task sets it and a late one clears it. Slide steps are
 * offsets, so the retreat must undo the approach exactly.
 */
#include "sim3d/cell/machine_cycles.h"

#include <cstring>
#include <string>

#include "platform/log/safe_format.h"
#include "platform/time/clock.h"
#include "sim3d/cell/machine_actions.h"
#include "sim3d/cell/machine_parts.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/language.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/machines/cell_state.h"
#include "sim3d/machines/machine_impacts.h"
#include "sim3d/machines/robot_table.h"
#include "sim3d/machines/task_timeline.h"
#include "sim3d/robots/robot_impacts.h"
#include "sim3d/robots/robot_parts.h"

namespace ko3d {
namespace {

using Tick = std::uint32_t;

// Binds the context and machine so that the cycles name only part, amount and time. It keeps a
// reference to the context and is meant to live within one cycle call. The task list takes its
// arguments in another order than add() does, so new task kinds should go through add().
class Queue {
public:
    Queue(SimWindowContext& context, RwClump machine) : context_(context), machine_(machine) {}
    // n steps of an offset on a part from t, `gap` ms apart.
    void steps(RwClump part, int n, RwV3d by, Tick t, Tick gap = 200) {
        // The first step is due at t itself. Four steps at the default gap start at 0, 200, 400
        // and 600 ms, which is why the next group is queued 800 ms later.
        for (int i = 0; i < n; ++i) add(kTaskMovePart, part, by, 0, 0, t + gap * static_cast<Tick>(i));
    }
    void input(int value, Tick t) { add(kTaskSetObjectInput, 0, {}, 0, value, t); }
    void status(RwClump panel, int value, Tick t) { add(kTaskMachineStatus, panel, {}, 0, value, t); }
    void finish(RwClump holder, Tick t) { add(kTaskFinishPart, holder, {}, 0, 0, t); }
    // The angle travels in the x place of the position; the amount stays 0.
    void turn_x(RwClump part, float degrees, Tick t) { add(kTaskTurnPartX, part, {degrees, 0, 0}, 0, 0, t); }

private:
    void add(int kind, RwClump part, RwV3d at, float amount, int value, Tick t) {
        const float position[3] = {at.x, at.y, at.z};
        AddMovementToList(context_, position, amount, machine_, part, value, kind, t);
    }
    SimWindowContext& context_;
    RwClump machine_;
};


// A cycle starts on 1 while the machine is not busy; otherwise a beep.
bool may_start(SimWindowContext& context, RwClump machine, int value) {
    // Busy is read from controller 1's input with the number in the machine's record. A machine
    // with no record or a number out of range is never busy. The cycles return 1 when this
    // refuses, so a value of 0 only beeps and is not reported as a failure.
    const koObjectData* record = MachineRecord(machine);
    const int input = record ? record->digitalInput : -1;
    const bool busy = input >= 0 && input < kChannelsPerController &&
                      cell_state(context).channels[1].inputs[static_cast<std::size_t>(input)].state == kChannelOn;
    if (value == 1 && !busy) return true;
    InformationBeep();
    return false;
}

void impact_with(SimWindowContext& context, RwClump machine) {
    const koObjectData* record = MachineRecord(machine);
    const std::string name = record ? std::string(record->name, strnlen(record->name, sizeof record->name)) : "";
    SendLineMessage(&context, platform::format_message(ApplicationString("ImpactWith"), {name}));
}

struct IdSearch {
    std::int32_t id;
    RwClump found = 0;
};

// Returns 0 on a match to end the walk and 1 to go on.
int match_id(RwClump clump, void* data) {
    auto* search = static_cast<IdSearch*>(data);
    const koObjectData* record = MachineRecord(clump);
    if (record && record->intId == search->id) {
        search->found = clump;
        return 0;
    }
    return 1;
}

// Moves the two slides to the end of their approach, runs slot 1's robot
// impact check and moves them back: true when the robot is in the way.
bool slides_hit_robot(SimWindowContext& context, RwClump machine, RwClump x, RwV3d xBy, RwClump y, RwV3d yBy) {
    // The real parts are moved, as the impact check works on the scene as it stands, and they must
    // go back before any return. The whole approach is made in one jump: the BXF lathe's 0.24 and
    // -0.08 are its 4 steps of 0.06 and 2 steps of -0.04.
    RobotEntry* entry = EntryOfSlot(context, 1);
    if (!entry) return false;
    MovePartBefore(x, xBy.x, xBy.y, xBy.z);
    MovePartBefore(y, yBy.x, yBy.y, yBy.z);
    const int hit = RobotImpactCheck(context, *entry, 1, true, kImpactSetJoint);
    MovePartBefore(x, -xBy.x, -xBy.y, -xBy.z);
    MovePartBefore(y, -yBy.x, -yBy.y, -yBy.z);
    if (hit == 0) return false;
    impact_with(context, machine);
    return true;
}

// Sounds as soon as the cycle has been queued, not when the machining is over.
void end_beep() { InformationBeep(); }

}  // namespace

// The record's capacity holds the id of the part that clamping took, 0 for none. The search starts
// at the children, so the machine's own record cannot match, and the loop stops at the first child
// whose hierarchy holds the id.
RwClump HeldPartOf(RwClump machine) {
    const koObjectData* record = MachineRecord(machine);
    if (!record || record->capacity == 0) return 0;
    IdSearch search{record->capacity};
    for (int i = 0; i < RwGetClumpNumChildren(machine) && !search.found; ++i)
        RwForAllClumpsInHierarchy(RwGetClumpChild(machine, i), match_id, &search);
    return search.found;
}

// A verdict of 1 means the tool point is inside the part, -1 that the part or the tool point could
// not be found. The test is passed over when nothing is held, no robot is on slot 1, or the
// gripper is open to its limit.
InsideTest RobotInsideHeldPart(SimWindowContext& context, RwClump machine) {
    const koObjectData* record = MachineRecord(machine);
    const RobotEntry* robot = EntryOfSlot(context, 1);
    if (!record || record->capacity == 0 || !robot || robot->gripperOpening >= robot->gripperLimit) return {};
    const RwClump part = HeldPartOf(machine);
    RwV3d tool;
    if (!part || !GetRobotToolPoint(context, tool)) return {-1, 0};
    RwV3d min, max;
    ClumpExtent(part, kExtentBox, &min, &max);
    // The bounds are inclusive: a tool point just on the box counts as inside.
    const bool inside = tool.x >= min.x && tool.x <= max.x && tool.y >= min.y && tool.y <= max.y &&
                        tool.z >= min.z && tool.z <= max.z;
    if (!inside) return {};
    impact_with(context, machine);
    // Only in this state does the host get the impact with slot 1's stored joint values, and only
    // then is the result 1.
    if (context.initState != kInitSendAll) return {1, 0};
    std::string text = "IMPACT 1";
    for (const std::int32_t v : cell_state(context).jointStore[1]) text += " " + std::to_string(v);
    SendToHost(&context, text);
    return {1, 1};
}

short BxfMillCycle(SimWindowContext& context, RwClump machine, int value) {
    const RwClump slide = TaggedPart(machine, 3), quill = TaggedPart(machine, 1);
    const RwClump table = TaggedPart(machine, 8), panel = TaggedPart(machine, 9);
    if (!slide || !quill || !table || !panel || !EntryOfSlot(context, 1)) return 0;
    if (!may_start(context, machine, value)) return 1;
    const InsideTest inside = RobotInsideHeldPart(context, machine);
    // Nothing has been queued yet, so an impact ends the call without leaving the machine marked
    // busy.
    if (inside.verdict != 0) return inside.verdict > 0 ? inside.result : 0;
    const MachineSettings settings = ReadMachineSettings(context, machine);
    Queue q(context, machine);
    const Tick t0 = platform::tick_count();
    q.input(1, t0);
    // From here t is the start of the approach, 1000 ms later when the cycle works the door, which
    // takes five steps of 200 ms.
    Tick t = t0;
    const bool cycleDoor = settings.robotControllerDoor == 0;
    if (cycleDoor) {
        BxfMillDoorFrom(context, machine, 1, t);
        t += 1000;
    }
    q.steps(slide, 4, {-0.06f, 0, 0}, t);
    q.steps(quill, 4, {0, 0, 0.05f}, t + 800);
    q.steps(table, 4, {0, -0.04f, 0}, t + 1600);
    q.status(panel, 1, t + 2400);
    const int c = settings.cycleTime;
    for (int i = 0; i < c; ++i) q.steps(slide, 1, {i % 2 == 0 ? 0.01f : -0.01f, 0, 0}, t + 2400 + 1000u * i);
    // Three approach groups of 800 ms, then one second per shift. Without the door and with a
    // cycle time of 20, machining ends 22400 ms after the start and the input clears at 24800.
    const Tick e = t + 2400 + 1000u * static_cast<Tick>(c);
    // The finish task gets the slide because clamping hangs the part on the same tag 3. It is
    // queued before the retreat, which runs in the reverse order of the approach.
    q.finish(slide, e);
    q.status(panel, 0, e);
    q.steps(table, 4, {0, 0.04f, 0}, e);
    q.steps(quill, 4, {0, 0, -0.05f}, e + 800);
    q.steps(slide, 4, {0.06f, 0, 0}, e + 1600);
    q.input(0, e + 2400);
    if (cycleDoor) BxfMillDoorFrom(context, machine, 0, e + 2400);
    end_beep();
    return 1;
}

short BxfLatheCycle(SimWindowContext& context, RwClump machine, int value) {
    const RwClump carriage = TaggedPart(machine, 3), cross = TaggedPart(machine, 4);
    const RwClump spindle = TaggedPart(machine, 7), panel = TaggedPart(machine, 9);
    if (!carriage || !cross || !spindle || !panel || !EntryOfSlot(context, 1)) return 0;
    if (!may_start(context, machine, value)) return 1;
    // This comes after the busy test, so the trial move does not disturb slides that are in the
    // middle of a cycle.
    if (slides_hit_robot(context, machine, carriage, {0.24f, 0, 0}, cross, {0, -0.08f, 0})) return 0;
    const MachineSettings settings = ReadMachineSettings(context, machine);
    Queue q(context, machine);
    const Tick t0 = platform::tick_count();
    q.input(1, t0);
    Tick t = t0;
    const bool cycleDoor = settings.robotControllerDoor == 0;
    if (cycleDoor) {
        BxfLatheDoorFrom(context, machine, 1, t);
        t += 1000;
    }
    q.steps(carriage, 4, {0.06f, 0, 0}, t);
    q.steps(cross, 2, {0, -0.04f, 0}, t + 800);
    q.status(panel, 1, t + 1200);
    const int c = settings.cycleTime;
    // Two turns of 45 degrees a second: a cycle time of 10 gives 20 turns, 900 degrees. With the
    // lathes' default time of 0 there are none and the retreat follows the approach directly.
    for (int i = 0; i < 2 * c; ++i) q.turn_x(spindle, 45, t + 1200 + 500u * static_cast<Tick>(i));
    const Tick e = t + 1200 + 1000u * static_cast<Tick>(c);
    q.finish(spindle, e);
    q.status(panel, 0, e);
    q.steps(cross, 2, {0, 0.04f, 0}, e);
    q.steps(carriage, 4, {-0.06f, 0, 0}, e + 400);
    if (cycleDoor) BxfLatheDoorFrom(context, machine, 0, e + 1200);
    // The retreat takes 400 + 800 ms. With the door, its steps start at e + 1200 and the last is
    // due at e + 2000, so the machine stays busy until the door has been moved.
    q.input(0, cycleDoor ? e + 2400 : e + 1200);
    end_beep();
    return 1;
}

namespace {

// The tags run x, z, y but the steps x, y, z, so a new row must follow both orders. In the 1000VDR
// row part 13 is the z part and 0.014 the y step.
struct MillParts {
    int x, z, y;
    float xStep, yStep, zStep;
};

bool mill_parts(const char* type, MillParts& out) {
    static constexpr struct {
        const char* type;
        MillParts parts;
    } kRows[] = {
        {"1000VDR", {14, 13, 7, 0.032f, 0.014f, 0}},
        {"QXM", {2, 3, 4, 0.02f, 0.014f, 0}},
        {"SVDR", {2, 3, 4, 0.034f, 0.014f, 0}},
        {"PELLION", {2, 3, 4, 0.032f, 0.022f, 0.01f}},
    };
    for (const auto& row : kRows) {
        if (std::strcmp(row.type, type) == 0) {
            out = row.parts;
            return true;
        }
    }
    return false;
}

}  // namespace

short MillCycle(SimWindowContext& context, RwClump machine, int value) {
    const koObjectData* record = MachineRecord(machine);
    MillParts p{};
    if (!record || !mill_parts(record->type, p)) return 0;
    const RwClump x = TaggedPart(machine, p.x), z = TaggedPart(machine, p.z), y = TaggedPart(machine, p.y);
    if (!x || !z || !y || !EntryOfSlot(context, 1)) return 0;
    if (!may_start(context, machine, value)) return 1;
    const InsideTest inside = RobotInsideHeldPart(context, machine);
    if (inside.verdict != 0) return inside.verdict > 0 ? inside.result : 0;
    const int c = ReadMachineSettings(context, machine).cycleTime;
    Queue q(context, machine);
    const Tick t0 = platform::tick_count();
    q.input(1, t0);
    q.steps(x, 8, {p.xStep, 0, 0}, t0, 100);
    q.steps(z, 8, {0, 0, -p.zStep}, t0, 100);
    q.steps(y, 8, {0, -p.yStep, 0}, t0 + 800, 100);
    // x and z move together for eight steps of 100 ms, then y for eight more, hence 1600. For the
    // 1000VDR that is 0.256 in x and 0.112 down in y.
    const Tick t = t0 + 1600;
    for (int i = 0; i < c; ++i) q.steps(x, 1, {i % 2 == 0 ? 0.01f : -0.01f, 0, 0}, t + 1000u * static_cast<Tick>(i));
    const Tick e = t + 1000u * static_cast<Tick>(c);
    q.finish(TaggedPart(machine, 200), e);
    q.steps(y, 8, {0, p.yStep, 0}, e, 100);
    q.steps(x, 8, {-p.xStep, 0, 0}, e + 800, 100);
    q.steps(z, 8, {0, 0, p.zStep}, e + 800, 100);
    q.input(0, e + 1200);
    end_beep();
    return 1;
}

short LatheCycle(SimWindowContext& context, RwClump machine, int value) {
    const koObjectData* record = MachineRecord(machine);
    if (!record) return 0;
    const bool vdk = std::strcmp(record->type, "3000VDK") == 0;
    if (!vdk && std::strcmp(record->type, "QXT") != 0) return 0;
    // The two lathes number their slides the other way round: x is part 3 on the 3000VDK and part
    // 2 on the QXT.
    const RwClump x = TaggedPart(machine, vdk ? 3 : 2), y = TaggedPart(machine, vdk ? 2 : 3), spindle = TaggedPart(machine, 4);
    const float xStep = vdk ? 0.036f : 0.024f, yStep = vdk ? 0.04f : 0.028f;
    if (!x || !y || !spindle || !EntryOfSlot(context, 1)) return 0;
    if (!may_start(context, machine, value)) return 1;
    if (slides_hit_robot(context, machine, x, {-0.144f, 0, 0}, y, {0, -0.08f, 0})) return 0;
    const MachineSettings settings = ReadMachineSettings(context, machine);
    Queue q(context, machine);
    const Tick t0 = platform::tick_count();
    q.input(1, t0);
    // The door is posed at once, not queued, so it adds no time to the cycle.
    if (settings.robotControllerDoor == 0) LatheDoorPose(context, machine, 0);
    q.steps(x, 4, {-xStep, 0, 0}, t0, 100);
    q.steps(y, 2, {0, -yStep, 0}, t0 + 400, 100);
    const int c = settings.cycleTime;
    for (int k = 0; k < 2 * c; ++k) {
        // Five turns of 15 degrees around each half second keep an even 100 ms beat. The first is
        // due at t0 + 600, as the approach ends, and the last 100 ms before e. The negative
        // offsets wrap as unsigned values, and the sum still comes out right.
        for (const int offset : {-200, -100, 0, 100, 200})
            q.turn_x(spindle, 15, t0 + 800 + 500u * static_cast<Tick>(k) + static_cast<Tick>(offset));
    }
    const Tick e = t0 + 600 + 1000u * static_cast<Tick>(c);
    q.finish(spindle, e);
    q.steps(y, 2, {0, yStep, 0}, e, 100);
    q.steps(x, 4, {xStep, 0, 0}, e + 200, 100);
    q.input(0, e + 600);
    end_beep();
    return 1;
}

}  // namespace ko3d
