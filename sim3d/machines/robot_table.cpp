/*
 * Registers robot clumps in the cell's table and keeps the clump of each controller slot.
 * RegisterRobot looks up the kinematics row by the record's type and fills the next entry with the
 * parts and joint count that row gives; FindRobotEntry later finds the entry by its clump. The
 * slot clumps are a separate list that registration does not touch.
 */
#include "sim3d/machines/robot_table.h"

#include "sim3d/engine/sim_message.h"
#include "sim3d/objects/kinematics_table.h"

namespace ko3d {
namespace {

int joint_count_of_kind(int kind, int unchanged) {
    switch (kind) {
    case 9: return 5;
    case 10: return 6;
    case 14:
    case 53: return 4;
    case 51: return 2;
    case 52: return 3;
    default: return unchanged;
    }
}

void resolve_parts(RobotEntry& entry, const KinematicsEntry& row) {
    auto part = [&](int tagIndex) {
        // Tag 0 in the row means there is no such part, so the search is skipped.
        return row.PartTag[tagIndex] ? RwFindTaggedClump(entry.clump, row.PartTag[tagIndex]) : 0;
    };
    entry.base = part(0);
    for (int k = 0; k < 4; ++k) entry.links[static_cast<std::size_t>(k)] = part(k + 1);
    if (row.Kind == 10 || row.Kind == 53) {
        entry.links[4] = part(5);
        entry.links[5] = part(6);
    } else {
        // For other kinds PartTag[6] goes to links[4], while PartTag[5] is not read and links[5]
        // keeps its value.
        entry.links[4] = part(6);
    }
}

}  // namespace

int RegisterRobot(SimWindowContext& context, RwClump clump, const koObjectData& record) {
    const int index = FindKinematicsIndex(record.type);
    if (index < 0 || !clump) return 0;
    // A loader and the creation path may both announce one object.
    if (FindRobotEntry(context, clump)) return 1;
    RobotTable& table = cell_state(context).robots;
    RobotEntry& entry = table.entries[static_cast<std::size_t>(table.count)];
    entry.slideJoint = 0;
    entry.taskList = nullptr;
    entry.weldGun = 0;
    entry.gripperKind = 0;
    entry.clump = clump;
    entry.kinematicsIndex = static_cast<std::int16_t>(index);
    const KinematicsEntry& row = KinematicsTable()[static_cast<std::size_t>(index)];
    resolve_parts(entry, row);
    // For a kind that is not listed, the entry keeps the count it already had.
    entry.jointCount = static_cast<std::int16_t>(joint_count_of_kind(row.Kind, entry.jointCount));
    // The entry that brings the count to kRobotSlots is given up: the count goes back to
    // kMaxRobots, the entry there is blanked, and the caller gets 0.
    if (++table.count >= kRobotSlots) {
        ShowSimMessage(5, "The robots task table is full.\nCannot handle more then %d robots",
                       {std::to_string(kRobotSlots)});
        table.count = kMaxRobots;
        table.entries[kMaxRobots] = RobotEntry{};
        return 0;
    }
    return 1;
}

RobotEntry* FindRobotEntry(SimWindowContext& context, RwClump clump) {
    RobotTable& table = cell_state(context).robots;
    for (int i = 0; i < table.count; ++i) {
        if (table.entries[static_cast<std::size_t>(i)].clump == clump)
            return &table.entries[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

void SetSlotObject(SimWindowContext& context, int slot, RwClump clump) {
    // Slot 0 is refused along with slots past the end, and the call then does nothing.
    if (slot < 1 || slot >= kControllerSlots) return;
    cell_state(context).slotClumps[static_cast<std::size_t>(slot)] = clump;
}

RwClump SlotObject(SimWindowContext& context, int slot) {
    if (slot < 1 || slot >= kControllerSlots) return 0;
    return cell_state(context).slotClumps[static_cast<std::size_t>(slot)];
}

}  // namespace ko3d
