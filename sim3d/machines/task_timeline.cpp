/*
 * Holds scheduled scene changes in lists sorted by time key and runs them as the tick count
 * passes. AddMovementToList inserts into the first robot entry's list, and StepTaskTimeline goes
 * through every entry with one common tick value, letting RunDueTasks take nodes off the front. A
 * list owns its nodes, which are deleted after running or by FreeMovementList. The timed step flag
 * is set when the first entry's empty list gets a node, and cleared once no list, demo script or
 * welding needs it.
 */
#include "sim3d/machines/task_timeline.h"

#include "platform/time/clock.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/machines/task_kinds.h"

namespace ko3d {
namespace {

// key runs before (is earlier than) other, within half the counter's range.
bool earlier(std::uint32_t key, std::uint32_t other) { return !platform::tick_not_before(key, other); }

void set_timer(bool on) { engine().timedStepOn = on; }

// The result says whether the scene is to count as changed. An unknown kind does nothing, and its
// node is still freed by the caller.
bool run_node(SimWindowContext& context, MovementNode& node) {
    switch (node.kind) {
    case kTaskPlaceObject: return TaskPlaceObject(context, node) != 0;
    case kTaskMovePart: return TaskMovePart(context, node) != 0;
    case kTaskMachineStatus: return TaskMachineStatus(context, node) != 0;
    case kTaskSetObjectInput: TaskSetObjectInput(context, node); return false;
    case kTaskTurnPartX: TaskTurnPartX(context, node); return true;
    case kTaskFinishPart: TaskFinishPart(context, node); return true;
    case kTaskTurnPartAxis: TaskTurnPartAxis(context, node); return true;
    case kTaskWeldTexture: TaskWeldTexture(node); return true;
    default: return false;
    }
}

}  // namespace

TimelineHooks& timeline_hooks() {
    static TimelineHooks hooks;
    return hooks;
}

int AddMovementToList(SimWindowContext& context, const float position[3], float amount, RwClump object, RwClump part,
                      int value, int kind, std::uint32_t timeKey) {
    RobotTable& table = cell_state(context).robots;
    if (table.count == 0) {
        SendLineMessage(&context, "No robot list to add fall task to it.");
        return 0;
    }
    auto* node = new (std::nothrow) MovementNode;
    if (!node) {
        SendLineMessage(&context, "Out of memory. Cannot add fall task to list.");
        return 0;
    }
    node->x = position[0];
    node->y = position[1];
    node->z = position[2];
    node->amount = amount;
    node->object = object;
    node->part = part;
    node->value = static_cast<std::int16_t>(value);
    node->kind = static_cast<std::int16_t>(kind);
    node->timeKey = timeKey;
    MovementNode*& head = table.entries[0].taskList;
    if (!head) {
        head = node;
        set_timer(true);
        return 1;
    }
    // Among equal keys the newest runs first.
    MovementNode** at = &head;
    while (*at && earlier((*at)->timeKey, timeKey)) at = &(*at)->next;
    node->next = *at;
    *at = node;
    return 1;
}

bool RunDueTasks(SimWindowContext& context, RobotEntry& entry, std::uint32_t now) {
    bool changed = false;
    while (entry.taskList && earlier(entry.taskList->timeKey, now)) {
        MovementNode* node = entry.taskList;
        // Unlinked first: a task body may queue further tasks.
        entry.taskList = node->next;
        // run_node stands left of the ||, so it still runs when changed is already true.
        changed = run_node(context, *node) || changed;
        delete node;
    }
    return changed;
}

bool StepTaskTimeline(SimWindowContext& context) {
    const std::uint32_t now = platform::tick_count();
    RobotTable& table = cell_state(context).robots;
    bool changed = false, pending = false;
    for (int i = 0; i < table.count; ++i) {
        RobotEntry& entry = table.entries[static_cast<std::size_t>(i)];
        changed = RunDueTasks(context, entry, now) || changed;
        // Read after the run, so tasks queued by a task body keep the timer on.
        pending = pending || entry.taskList != nullptr;
    }
    const TimelineHooks& hooks = timeline_hooks();
    const bool demo = hooks.demoScriptRuns && hooks.demoScriptRuns();
    const bool welding = hooks.weldingRuns && hooks.weldingRuns(context);
    if (!pending && !demo && !welding) set_timer(false);
    if (hooks.updateSensors) hooks.updateSensors(context);
    return changed;
}

void FreeMovementList(MovementNode*& head) {
    while (head) {
        // Saved before the delete, which ends the node's life. The nodes are not run, and the
        // caller's head ends up null.
        MovementNode* next = head->next;
        delete head;
        head = next;
    }
}

}  // namespace ko3d
