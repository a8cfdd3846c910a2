/*
 * Carries out the joint, gripper and axis words for one controller slot. A joint command is
 * recorded first, then the extra axes and the arm move, and the impact check runs on the moved
 * scene. The joint store is written after that and only without a hit, so it keeps the joints of
 * the last unhindered move. The gripper's commanded opening lives in the same store, at the index
 * just after the robot's joints.
 */
#include "sim3d/robots/joint_commands.h"

#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/language.h"
#include "sim3d/kinematics/robot_kinematics.h"
#include "sim3d/machines/cell_state.h"
#include "sim3d/machines/machine_impacts.h"
#include "sim3d/machines/robot_table.h"
#include "sim3d/machines/task_timeline.h"
#include "sim3d/robots/grasping.h"
#include "sim3d/robots/gripper_motion.h"
#include "sim3d/robots/path_display.h"
#include "sim3d/robots/robot_equipment_hooks.h"
#include "sim3d/robots/robot_impacts.h"
#include "sim3d/robots/robot_replies.h"

namespace ko3d {
namespace {

// Slot 0 is refused; the per-slot arrays are indexed by the slot itself, so this check comes
// before they are used.
bool slot_in_range(int slot) { return slot >= 1 && slot < kControllerSlots; }

// The robot entry of a slot; a slot whose object is no robot says so.
RobotEntry* robot_of_slot(SimWindowContext& context, int slot) {
    if (!slot_in_range(slot)) return nullptr;
    const RwClump clump = SlotObject(context, slot);
    if (!clump) return nullptr;
    RobotEntry* entry = FindRobotEntry(context, clump);
    if (!entry) SendLineMessage(&context, ApplicationString("CannotFindRobot"));
    return entry;
}

// Axes start at the index after the robot's last joint and get the change, not the position: with
// last at 300 and a value of 500 the action gets 200. The value is kept as last even where no
// object is bound, so the next change is counted from it.
void drive_extra_axes(SimWindowContext& context, int slot, const RobotEntry& entry, const JointValues& values) {
    auto& axes = cell_state(context).extraAxes[static_cast<std::size_t>(slot)];
    for (int i = std::max<int>(entry.jointCount, 0); i < 12; ++i) {
        ExtraAxis& axis = axes[static_cast<std::size_t>(i)];
        const std::int32_t value = values[static_cast<std::size_t>(i)];
        if (axis.object && axis.action) axis.action(context, axis.object, value - axis.last);
        axis.last = value;
    }
}

std::int32_t& stored_gripper(SimWindowContext& context, int slot, const RobotEntry& entry) {
    const int index = std::clamp<int>(entry.jointCount, 0, kJointStoreSize - 1);
    return cell_state(context).jointStore[static_cast<std::size_t>(slot)][static_cast<std::size_t>(index)];
}

// Opens to the limit first and tests in that pose, leaving the held part out of the test. After a
// hit, or when the gun cannot be given back, both the opening and the store return to the old
// value, and the command still counts as carried out.
short open_gripper(SimWindowContext& context, int slot, RobotEntry& entry) {
    const std::int32_t old = entry.gripperOpening;
    std::int32_t& store = stored_gripper(context, slot, entry);
    store = entry.gripperLimit;
    SetGripperOpening(context, entry, store);
    if (RunRobotImpactCheck(context, entry, slot, false, kImpactViseOpen).hit) {
        SetGripperOpening(context, entry, old);
        store = old;
        return 1;
    }
    // The gun on the flange counts as held: taking it sets no gripped object.
    if (store >= entry.gripperOpening && (entry.grippedObject || entry.weldGun)) {
        if (entry.weldGun) {
            // The gun is let go only onto its stand.
            const auto giveBack = robot_equipment_hooks().returnWeldGun;
            if (!giveBack || !giveBack(context, entry)) {
                SetGripperOpening(context, entry, old);
                store = old;
                SendLineMessage(&context, ApplicationString("ErrorCannotOpenGripper"));
                return 1;
            }
        } else {
            ReleaseHeldPart(context, entry);
        }
    }
    if (context.initState == kInitSendAll) SendToHost(&context, SetGripperText(store, 0));
    SetGripperOpening(context, entry, store);
    return 1;
}

}  // namespace

short HandleJointCommand(SimWindowContext& context, int slot, JointValues values) {
    CellState& cell = cell_state(context);
    // robot_moved compares these values with the joint store, so they must be recorded before the
    // impact check, and the store must not be updated until after it.
    cell.commandJoints = values;
    cell.commandSlot = slot;
    RobotEntry* entry = robot_of_slot(context, slot);
    if (!entry) return 0;
    drive_extra_axes(context, slot, *entry, values);
    ApplyRobotJoints(*entry, values.data());
    const RobotEquipmentHooks& equipment = robot_equipment_hooks();
    if (entry->weldGun && equipment.gunMoved) equipment.gunMoved(context, *entry);
    if (equipment.jointMoved) equipment.jointMoved(context, *entry);
    if (!RunRobotImpactCheck(context, *entry, slot, true, kImpactSetJoint).hit) {
        auto& store = cell.jointStore[static_cast<std::size_t>(slot)];
        std::copy(values.begin(), values.begin() + kJointStoreSize, store.begin());
    }
    if (timeline_hooks().updateSensors) timeline_hooks().updateSensors(context);
    UpdateRobotPathDisplay(context, *entry);
    return 1;
}

short HandleGripperCommand(SimWindowContext& context, int slot, int v) {
    RobotEntry* entry = robot_of_slot(context, slot);
    if (!entry || entry->gripperKind < 1 || entry->gripperKind > 4) return 0;
    if (v == 0) return open_gripper(context, slot, *entry);
    if (v != 1) return 0;
    // Zero is stored even when nothing moves: a gripper that is already closed or holds a part
    // returns 0 below.
    stored_gripper(context, slot, *entry) = 0;
    if (0 < entry->gripperOpening && !entry->grippedObject) return CloseGripperOnPart(context, *entry);
    return 0;
}

short SetAxisToZero(SimWindowContext& context, int slot, int w) {
    if (!slot_in_range(slot) || (w != 7 && w != 8)) return 0;
    cell_state(context).extraAxes[static_cast<std::size_t>(slot)][static_cast<std::size_t>(w - 1)].last = 0;
    return 1;
}

}  // namespace ko3d
