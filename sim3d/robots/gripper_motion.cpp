/*
 * Poses a gripper's fingers for a given opening and sets the render state of the arm, path markers
 * and weld beads. Each pose is computed from the opening alone and replaces the finger's joint
 * matrix, so repeated calls do not add up. The state setters walk the scene or a link's hierarchy
 * and pass the wanted state to a callback through a pointer.
 */
#include "sim3d/robots/gripper_motion.h"

#include <algorithm>

#include "sim3d/engine/command_words.h"
#include "sim3d/machines/robot_table.h"
#include "sim3d/robots/robot_parts.h"

namespace ko3d {
namespace {

void set_joint(RwClump part, RwMatrix m) {
    if (part) RwTransformClumpJoint(part, m, rwREPLACE);
}

void turn_about_y(RwClump part, float degrees) {
    if (!part) return;
    const RwMatrix m = RwScratchMatrix();
    RwRotateMatrix(m, 0, 1, 0, degrees, rwREPLACE);
    set_joint(part, m);
}

void shift_along_z(RwClump part, float metres) {
    if (!part) return;
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, 0, 0, metres, rwREPLACE);
    set_joint(part, m);
}

bool has_model_fingers(RwClump robot) { return RobotModelFile(robot) == "KO4CELL.RWX"; }

// Fingers 0 and 3 turn one way and 1 and 2 the other, so the order in which SetupGrippers stores
// the four clumps matters.
void move_jaws(const RobotEntry& entry, float g) {
    turn_about_y(entry.fingers[0], g);
    turn_about_y(entry.fingers[3], g);
    turn_about_y(entry.fingers[1], -g);
    turn_about_y(entry.fingers[2], -g);
}

void move_model_fingers(const RobotEntry& entry, float b) {
    for (int tag : {21, 23, 26, 28}) turn_about_y(RwFindTaggedClump(entry.clump, tag), -b);
    for (int tag : {22, 24, 25, 27}) turn_about_y(RwFindTaggedClump(entry.clump, tag), b);
}

int state_of_markers(RwClump clump, void* state) {
    PathMarkerState(clump, *static_cast<int*>(state));
    return 1;
}

int state_of_bead(RwClump clump, void* state) {
    if (IsWeldBeadTag(RwGetClumpTag(clump))) RwSetClumpState(clump, *static_cast<int*>(state));
    return 1;
}

// A bead welded onto a part hangs below it, so each object is searched whole.
int state_of_beads_below(RwClump clump, void* state) {
    RwForAllClumpsInHierarchy(clump, state_of_bead, state);
    return 1;
}

}  // namespace

// `v` is in millionths of a metre. For kinds 2 and 4 each finger moves half of it, so 40000 shifts
// both by 0.02 m. Kind 1 jaws turn from 27.1 degrees at 0 to about -4.4 at 69999.
void SetGripperOpening(SimWindowContext& context, RobotEntry& entry, std::int32_t v) {
    // A negative limit counts as 0, because std::clamp needs an upper bound no lower than the
    // lower one.
    v = std::clamp(v, 0, std::max(entry.gripperLimit, 0));
    const float mm = static_cast<float>(v) / 1000.0f;
    switch (entry.gripperKind) {
    case 1:
        if (has_model_fingers(entry.clump))
            move_model_fingers(entry, 0.638f * mm);
        else
            move_jaws(entry, 27.1f - 0.45f * mm);
        break;
    case 3: move_jaws(entry, 26.3f - 0.45f * mm); break;
    case 2:
    case 4: {
        const float u = 0.5f * static_cast<float>(v) / 1000000.0f;
        shift_along_z(entry.fingers[0], -u);
        shift_along_z(entry.fingers[1], u);
        break;
    }
    default: break;
    }
    entry.gripperOpening = v;
    RenderAllViews(context);
}

// Without an entry, the robot in slot 1 is meant. The state applies from links[1] downwards, so
// links[0] keeps its own.
void SetArmRenderState(SimWindowContext& context, RobotEntry* entry, int state) {
    if (!entry) entry = FindRobotEntry(context, SlotObject(context, 1));
    if (entry && entry->links[1]) RwSetHierarchyState(entry->links[1], state);
}

void PathMarkerState(RwClump clump, int state) {
    const std::int32_t tag = RwGetClumpTag(clump);
    if (tag >= 1001 && tag <= 1500) RwSetClumpState(clump, state);
}

void SetPathMarkersState(SimWindowContext& context, int state) {
    if (context.scene) RwForAllClumpsInScene(context.scene, state_of_markers, &state);
}

void SetWeldBeadsState(SimWindowContext& context, int state) {
    if (context.scene) RwForAllClumpsInScene(context.scene, state_of_beads_below, &state);
}

}  // namespace ko3d
