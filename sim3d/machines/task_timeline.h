#pragma once
// The cell window's time-ordered list of small scheduled scene changes,
// driven by the window's simulation timer. Time keys are 32-bit tick counts
// compared wrap-safe, so the list keeps running past the counter's wrap.

#include <cstdint>

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/machines/cell_state.h"

namespace ko3d {

enum TaskKind : std::int16_t {
    kTaskPlaceObject = 1,
    kTaskMovePart = 2,
    kTaskMachineStatus = 3,
    kTaskSetObjectInput = 4,
    kTaskTurnPartX = 5,
    kTaskFinishPart = 6,
    kTaskTurnPartAxis = 7,
    kTaskWeldTexture = 8,
};

struct MovementNode {
    float x = 0, y = 0, z = 0;
    float amount = 0;
    RwClump object = 0;
    RwClump part = 0;
    std::int16_t value = 0;
    std::int16_t kind = 0;
    std::uint32_t timeKey = 0;  // tick count at or after which the task runs
    MovementNode* next = nullptr;
};

// 1 when the node was queued on the first entry's list (switching the
// simulation timer on for an empty list); 0 with a line message otherwise.
int AddMovementToList(SimWindowContext& context, const float position[3], float amount, RwClump object, RwClump part,
                      int value, int kind, std::uint32_t timeKey);
// One timer tick: runs the due tasks of every entry and switches the timer
// off when nothing is left to do. True when something visible changed.
bool StepTaskTimeline(SimWindowContext& context);
bool RunDueTasks(SimWindowContext& context, RobotEntry& entry, std::uint32_t now);
void FreeMovementList(MovementNode*& head);

// What keeps the timer running besides the list; empty: nothing.
struct TimelineHooks {
    bool (*demoScriptRuns)() = nullptr;
    bool (*weldingRuns)(SimWindowContext&) = nullptr;
    bool (*updateSensors)(SimWindowContext&) = nullptr;
};
TimelineHooks& timeline_hooks();

}  // namespace ko3d
