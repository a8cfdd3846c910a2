// Applying one planned motion node to a production-line robot's links,
// by the kinematic kind of its row: each change is added to the link's
// joint transform (turned about, or moved along, one axis).
#include <string>

#include "sim3d/engine/engine_state.h"
#include "sim3d/line/cim_robots.h"
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/scene/object_transforms.h"

namespace ko3d {
namespace {

// The numbers match the axis codes stored in the kinematics rows, which are passed straight to
// add_turn. A code outside 1 to 3 turns nothing.
enum Axis { kX = 1, kY = 2, kZ = 3 };

void add_move(RwClump link, float x, float y, float z) {
    if (!link) return;
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, x, y, z, rwREPLACE);
    // Concatenating keeps what earlier nodes did to the joint; rwREPLACE here would throw away all
    // motion up to this node.
    RwTransformClumpJoint(link, m, rwPOSTCONCAT);
}

void add_turn(RwClump link, int axis, float degrees) {
    if (!link || axis < kX || axis > kZ) return;
    const RwMatrix m = RwScratchMatrix();
    RwRotateMatrix(m, axis == kX ? 1.0f : 0.0f, axis == kY ? 1.0f : 0.0f, axis == kZ ? 1.0f : 0.0f, degrees,
                   rwREPLACE);
    RwTransformClumpJoint(link, m, rwPOSTCONCAT);
}

void along(RwClump link, int axis, float value) {
    add_move(link, axis == kX ? value : 0, axis == kY ? value : 0, axis == kZ ? value : 0);
}

}  // namespace

// Node values are increments, so each node must be applied once and in order. Links a robot does
// not have may be null and are skipped. entry.kinematicsRow has to be a valid row index already.
int ApplyCimMoveNode(CimRobotEntry& entry, const CimMoveNode& node) {
    const KinematicsEntry& row = KinematicsTable()[static_cast<std::size_t>(entry.kinematicsRow)];
    RwClump* l = entry.links;
    const float* v = node.values;
    switch (row.Kind) {
    case 1:
        along(l[0], kX, v[0]);
        along(l[1], kY, v[1]);
        along(l[2], kZ, v[2]);
        add_turn(l[3], kY, v[3]);
        break;
    case 2:
        along(l[0], kZ, v[0]);
        along(l[1], kX, v[1]);
        break;
    case 9:
    case 10:
        for (int i = 0; i < 5; ++i) add_turn(l[i], row.AxisCode[i], v[i]);
        // For these arms amount is the distance the base part slides in this step, which the
        // planner has already added to the stored slide position.
        along(entry.basePart, kZ, node.amount);
        // The weld station is linked only after the arm and base have moved.
        if (node.kind == kCimMotionCarrying && node.carried) {
            if (SimWindowContext* context = CurrentContext()) LinkWeldStation(*context, node.carried);
        }
        break;
    case 14:
        add_turn(l[0], kY, v[0]);
        add_turn(l[1], kY, v[1]);
        along(l[2], kY, v[2]);
        break;
    case 20: add_move(l[0], v[0], v[1], 0); break;
    case 30:
        along(l[0], kZ, v[0]);
        add_turn(l[1], kY, v[1]);
        along(l[2], kY, v[2]);
        along(l[3], kZ, v[3]);
        break;
    case 40: {
        // Here amount is a selector and not a distance: 1 drives links 1 and 2, and other values
        // drive links 3 and 4.
        RwClump* pair = node.amount == 1 ? &l[0] : &l[2];
        along(pair[0], kY, v[0]);
        add_turn(pair[0], kY, v[1]);
        along(pair[1], kZ, v[2]);
        break;
    }
    case 41:
        along(l[0], kX, v[0]);
        along(l[1], kZ, v[1]);
        along(l[2], kY, v[2]);
        break;
    // Kinds without a case turn the whole base part about y by the first value.
    default: add_turn(entry.basePart, kY, v[0]); break;
    }
    return 1;
}

}  // namespace ko3d
