/*
 * Turns a channel value into a pose, a sound or queued movements of a machine's tagged parts.
 * Poses are set at once as fixed placements, while the BXF doors queue timed offset steps from a
 * start time, which lets the machining cycles fit a door into their own timeline. Actions on
 * tagged parts look up the parts they need first and return 0 before moving anything. The lathe
 * outputs branch on RobotDriven(): a robot-run lathe clamps and machines, otherwise its chuck is
 * worked and the host is told. Settings come from the scene file at each call.
 */
#include "sim3d/cell/machine_actions.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/profile/profile.h"
#include "platform/time/clock.h"
#include "sim3d/cell/machine_clamp.h"
#include "sim3d/cell/machine_cycles.h"
#include "sim3d/cell/machine_parts.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/protocol_codes.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/machines/machine_models.h"
#include "sim3d/machines/robot_table.h"
#include "sim3d/machines/task_timeline.h"

namespace ko3d {
namespace {

bool is_type(RwClump machine, const char* type) {
    const koObjectData* record = MachineRecord(machine);
    return record && std::strcmp(record->type, type) == 0;
}



// n move steps of (x, y, z) on a part from t, 200 ms apart.
void queue_steps(SimWindowContext& context, RwClump machine, RwClump part, int n, RwV3d by, std::uint32_t t) {
    // Each step is an offset, not a target: five steps of 0.05 add up to 0.25. They start at t, t
    // + 200 and so on to t + 800, so five steps fill 1000 ms.
    const float offset[3] = {by.x, by.y, by.z};
    for (int i = 0; i < n; ++i)
        AddMovementToList(context, offset, 0, machine, part, 0, kTaskMovePart, t + 200u * static_cast<std::uint32_t>(i));
}

void notify_machine_clicked(SimWindowContext& context, RwClump machine) {
    const koObjectData* record = MachineRecord(machine);
    if (!record) return;
    host_sink().post_message(context.hostWindow, WM_SIM_OBJECT_CLICKED, static_cast<std::uintptr_t>(-1),
                             record->intId);
}

}  // namespace

void Beep(int frequency, int ms) { scene_views().tone(frequency, ms); }
void InformationBeep() { scene_views().beep(); }

short LampPartAction(SimWindowContext&, RwClump lamp, int value) {
    if (!lamp) return 0;
    SetPartShade(lamp, value == 1 ? 0.7f : 0.2f);
    InformationBeep();
    return 1;
}

short BeepAction(SimWindowContext&, RwClump, int value) {
    static constexpr int kTones[3][2] = {{250, 75}, {600, 100}, {800, 150}};
    for (int i = 0; i < 3; ++i) {
        // For a value other than 1 the table is read backwards, and each tone keeps its own
        // length: 800 Hz for 150 ms, 600 for 100, then 250 for 75.
        const int k = value == 1 ? i : 2 - i;
        Beep(kTones[k][0], kTones[k][1]);
    }
    return 1;
}

short MachineButtonInput(SimWindowContext&, RwClump machine, int value) {
    const RwClump button = TaggedPart(machine, 22);
    if (!button) return 0;
    if (value == 1) {
        // Both button poses are placements from rest, so a repeated 1 does not sink the button
        // further.
        PosePartAt(button, 0, -0.01f, 0);
        SetPartSurface(button, 0.6f, 0.4f, 0.4f);
    } else {
        PosePartAt(button, 0, 0, 0);
        SetPartSurface(button, 0.5f, 0.3f, 0.2f);
    }
    return 1;
}

// The vise kind decides what moves: -1 fails, 0 and 1 succeed with nothing moved, 3 moves jaw 202
// alone, and other kinds need both jaws.
short MillViseAction(SimWindowContext&, RwClump machine, int value) {
    const int kind = machine_flags().ViseKind;
    if (kind == -1) return 0;
    if (kind == 0 || kind == 1) return 1;
    const RwClump jaw1 = TaggedPart(machine, 201), jaw2 = TaggedPart(machine, 202);
    if (kind == 3) {
        if (!jaw2) return 0;
        if (value == 1)
            PosePartAt(jaw2, -0.01f, 0, -0.01f);
        else
            PosePartAt(jaw2, 0, 0, 0);
        return 1;
    }
    if (!jaw1 || !jaw2) return 0;
    if (value == 0) {
        PosePartAt(jaw1, -0.125f, 0, 0);
        PosePartAt(jaw2, 0, 0, 0.08f);
        return 1;
    }
    // These sizes stand when there is no stock 400 or its box cannot be read. Otherwise each jaw
    // stands off by the stock's size along its own axis: a box 0.05 in x and 0.04 in z puts jaw
    // 201 at x -0.05 and jaw 202 at z 0.04.
    float w = 0.02f, d = 0.02f;
    if (const RwClump stock = TaggedPart(machine, 400)) {
        RwV3d min, max;
        if (RwGetClumpBBox(stock, &min, &max)) {
            w = max.x - min.x;
            d = max.z - min.z;
        }
    }
    PosePartAt(jaw1, -w, 0, 0);
    PosePartAt(jaw2, 0, 0, d);
    return 1;
}

// The jaws sit 120 degrees apart around the x axis, 0.866 being the sine of 60 degrees. For r =
// 0.03 jaw 201 goes to y 0.03, and the other two to y -0.015 with z -0.026 and 0.026.
void PoseLatheJaws(RwClump machine, float r) {
    PosePartAt(TaggedPart(machine, 201), 0, r, 0);
    PosePartAt(TaggedPart(machine, 202), 0, -r / 2, -0.866f * r);
    PosePartAt(TaggedPart(machine, 203), 0, -r / 2, 0.866f * r);
}

short LatheChuckAction(SimWindowContext&, RwClump machine, int value) {
    if (!TaggedPart(machine, 201) || !TaggedPart(machine, 202) || !TaggedPart(machine, 203)) return 0;
    float r = 0.03f;
    if (value != 1) {
        r = 0;
        const RwClump stock = TaggedPart(machine, 400);
        if (stock && RwGetClumpState(stock) != 1) {
            RwV3d min, max;
            ClumpExtent(stock, kExtentBox, &min, &max);
            // The jaws close 0.002 inside half the stock's y size: 0.04 across gives r = 0.018.
            r = (max.y - min.y) / 2 - 0.002f;
        }
    }
    PoseLatheJaws(machine, r);
    return 1;
}

short LatheDoorPose(SimWindowContext& context, RwClump machine, int value) {
    if (!SlotObject(context, 1) || !FindRobotEntry(context, SlotObject(context, 1))) return 0;
    if (is_type(machine, "QXT")) {
        const RwClump door = TaggedPart(machine, 18);
        if (!door) return 0;
        if (value == 1)
            PosePartTurned(door, {1, 0, 0}, -220, {0, 0.233f, -0.2795f});
        else
            PosePartAt(door, 0, 0, 0);
        return 1;
    }
    // All four door parts are looked up before the first is posed, so a missing one leaves the
    // door as it was. Both values have their own pose for parts 60 and 61; neither is simply the
    // rest position.
    const RwClump p60 = TaggedPart(machine, 60), p61 = TaggedPart(machine, 61);
    const RwClump p62 = TaggedPart(machine, 62), p63 = TaggedPart(machine, 63);
    if (!p60 || !p61 || !p62 || !p63) return 0;
    PosePartTurned(p60, {1, 0, 0}, value == 1 ? -8.1f : -11.4f);
    PosePartAt(p61, 0, value == 1 ? 0.0283f : 0.15f, 0);
    PosePartTurned(p62, {1, 0, 0}, value == 1 ? -60.0f : 0.0f);
    PosePartTurned(p63, {1, 0, 0}, value == 1 ? 60.0f : 0.0f);
    return 1;
}

// Value 0 turns part 31 and lays the eight leaves at rest; other values do the opposite. The
// leaves form two groups of four with the same angles, so 71 and 75 both turn 94 degrees, 72 and
// 76 both 68.
short PellionEnclosurePose(SimWindowContext&, RwClump machine, int value) {
    static constexpr int kTags[9] = {31, 71, 72, 73, 74, 75, 76, 77, 78};
    RwClump parts[9];
    for (int i = 0; i < 9; ++i) {
        parts[i] = TaggedPart(machine, kTags[i]);
        if (!parts[i]) return 0;
    }
    static constexpr float kLeaf[4] = {94, 68, -73.4f, -6};
    if (value == 0) {
        PosePartTurned(parts[0], {1, 0, 0}, -40, {0, 0.345f, -0.12f});
        for (int i = 1; i < 9; ++i) PosePartAt(parts[i], 0, 0, 0);
    } else {
        PosePartAt(parts[0], 0, 0, 0);
        for (int i = 1; i < 9; ++i) PosePartTurned(parts[i], {1, 0, 0}, kLeaf[(i - 1) % 4]);
    }
    return 1;
}

short BxfMillDoorAction(SimWindowContext& context, RwClump machine, int value) {
    return BxfMillDoorFrom(context, machine, value, platform::tick_count());
}

short BxfLatheDoorAction(SimWindowContext& context, RwClump machine, int value) {
    return BxfLatheDoorFrom(context, machine, value, platform::tick_count());
}

short BxfMillDoorFrom(SimWindowContext& context, RwClump machine, int value, std::uint32_t t) {
    const RwClump panel15 = TaggedPart(machine, 15), panel5 = TaggedPart(machine, 5);
    if (!panel15 || !panel5) return 0;
    const float sign = value == 1 ? 1.0f : -1.0f;
    queue_steps(context, machine, panel15, 5, {0, 0, -0.04f * sign}, t);
    queue_steps(context, machine, panel5, 5, {0.05f * sign, 0, 0}, t);
    return 1;
}

short BxfLatheDoorFrom(SimWindowContext& context, RwClump machine, int value, std::uint32_t t) {
    const RwClump door = TaggedPart(machine, 12);
    if (!door) return 0;
    queue_steps(context, machine, door, 5, {value == 1 ? 0.055f : -0.055f, 0, 0}, t);
    return 1;
}

short MachineSecondInput(SimWindowContext& context, RwClump machine, int value) {
    const koObjectData* record = MachineRecord(machine);
    if (!record) return 0;
    const std::string type = record->type;
    // Poses one tagged part turned for 1 and unturned otherwise. Both returns are spelled as short
    // because the lambda's return type is deduced and must agree.
    const auto turn = [&](int tag, RwV3d axis, float degrees) {
        const RwClump part = TaggedPart(machine, tag);
        if (!part) return short{0};
        PosePartTurned(part, axis, value == 1 ? degrees : 0.0f);
        return short{1};
    };
    if (type == "1000VDR") return turn(18, {1, 0, 0}, 80);
    if (type == "QXM") return turn(18, {1, 0, 0}, 150);
    if (type == "TARKROUTER") return turn(18, {0, 1, 0}, -90);
    if (type == "SVDR") return turn(23, {1, 0, 0}, 90);
    // With a shield type other than 0 the input counts as done and the door stays put.
    if (type == "3000VDK") return ShieldType(context) != 0 ? 1 : LatheDoorPose(context, machine, value);
    if (type == "QXT") return LatheDoorPose(context, machine, value);
    // The value is inverted here: input 1 asks for pose 0, with part 31 turned and the leaves at
    // rest.
    if (type == "PELLION") return PellionEnclosurePose(context, machine, value == 0 ? 1 : 0);
    return 0;
}

// Only a robot-run lathe moves its door here, with the value inverted. The beep sounds even when
// the door could not be posed.
short LatheOutputOne(SimWindowContext& context, RwClump machine, int value) {
    if (!RobotDriven()) return 1;
    const short done = LatheDoorPose(context, machine, value == 0 ? 1 : 0);
    InformationBeep();
    return done;
}

// Robot-run, this output clamps the part. Otherwise the 3000VDK poses its door, and the host gets
// the click message whatever the door returned.
short LatheOutputTwo(SimWindowContext& context, RwClump machine, int value) {
    if (RobotDriven()) return ClampPartInMachine(context, machine, value);
    short done = 1;
    if (is_type(machine, "3000VDK")) done = LatheDoorPose(context, machine, value);
    notify_machine_clicked(context, machine);
    return done;
}

short LatheOutputThree(SimWindowContext& context, RwClump machine, int value) {
    return RobotDriven() ? LatheCycle(context, machine, value) : LatheChuckAction(context, machine, value);
}

MachineSettings ReadMachineSettings(SimWindowContext& context, RwClump machine) {
    MachineSettings settings;
    const koObjectData* record = MachineRecord(machine);
    if (!record) return settings;
    const std::string type = record->type;
    const bool lathe = type == "BXFL" || type == "3000VDK" || type == "QXT";
    // The length is bounded by the field, so a name that fills it without a terminator is still
    // read correctly.
    const std::string name(record->name, strnlen(record->name, sizeof record->name));
    const std::string& file = context.sceneFile;
    settings.robotControllerDoor = platform::get_private_profile_int(name, "RobotControllerDoor", 1, file);
    int cycle = platform::get_private_profile_int(name, "CycleTime", lathe ? 0 : 20, file);
    if (cycle < 0) cycle = 0;
    // An odd time is rounded up, 7 becoming 8. The mill cycles shift a slide by +0.01 and -0.01 in
    // turn, once a second, so an even count brings it back to where it began.
    settings.cycleTime = cycle % 2 ? cycle + 1 : cycle;
    return settings;
}

int ShieldType(SimWindowContext& context) {
    return platform::get_private_profile_int("General", "ShieldType", 0, context.sceneFile);
}

}  // namespace ko3d
