/*
 * Keeps one CellState per window, found by the window's address and made on first use. Resetting
 * clears it in place, while forgetting removes it, after which references to it dangle.
 */
#include "sim3d/machines/cell_state.h"

#include <map>
#include <memory>

#include "sim3d/machines/task_timeline.h"

namespace ko3d {
namespace {

std::map<const SimWindowContext*, std::unique_ptr<CellState>>& states() {
    static std::map<const SimWindowContext*, std::unique_ptr<CellState>> all;
    return all;
}

// Task lists and cameras are released by hand, so this must run before a state is overwritten or
// erased.
void free_state(CellState& cell) {
    for (RobotEntry& entry : cell.robots.entries) FreeMovementList(entry.taskList);
    for (const SensorCamera& node : cell.sensors) {
        if (node.camera) RwDestroyCamera(node.camera);
    }
    cell.sensors.clear();
}

}  // namespace

CellState& cell_state(SimWindowContext& context) {
    std::unique_ptr<CellState>& state = states()[&context];
    if (!state) state = std::make_unique<CellState>();
    return *state;
}

void ResetRobotTasks(SimWindowContext& context) {
    CellState& cell = cell_state(context);
    free_state(cell);
    // Assigning into the same object keeps references from cell_state valid across a reset.
    cell = CellState{};
}

void ForgetCellState(SimWindowContext& context) {
    auto& all = states();
    const auto it = all.find(&context);
    if (it == all.end()) return;
    free_state(*it->second);
    all.erase(it);
}

}  // namespace ko3d
