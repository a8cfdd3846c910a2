/*
 * Moves, turns, scales and drags scene objects by changing the joint matrices of their clumps, and
 * fits the hoses and columns of welding equipment between their ends. The calls by id go through
 * find_object and work on the current context, while DragObject takes its context from the caller.
 * Changes that matter to dependants are passed on before the scene is drawn: the envelope owner is
 * told of turns and drags, and the weld hose is stretched again after welding equipment moves.
 * Matrices use row vectors, so a step joined with rwPOSTCONCAT acts after those already in the
 * matrix.
 */
#include "sim3d/scene/object_transforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/envelope_follow.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/sim_message.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/objects/object_records.h"

namespace ko3d {
namespace {

constexpr double kRadiansPerDegree = 0.017453288659453392;
// Limits of an object's accumulated scale on each axis, checked by SimScaleObject.
constexpr float kMinScale = 0.009f, kMaxScale = 20.001f;
// Hose length at scale 1 for LinkWeldStation: a span of 0.88 gives a stretch of 2.
constexpr float kHoseRestLength = 0.44f;

std::string type_of(const koObjectData& record) {
    return std::string(record.type, strnlen(record.type, sizeof record.type));
}

bool is_welding_equipment(const koObjectData& record) {
    const std::string type = type_of(record);
    return type == "WELDING" || type == "WELDGUN";
}

// The heading is the direction of the matrix's first row in the ground
// plane: reading its x component as a cosine held only for a unit row, and a
// scaled object read 0 or a false angle.
float angle_of(RwMatrix m) {
    const double angle = RowHeadingRadians(RwGetMatrixElement(m, 0, 0), RwGetMatrixElement(m, 0, 2));
    return static_cast<float>(angle / kRadiansPerDegree);
}

// The reader passed in decides which frame the angle is in. A failure shows a message and returns
// 0, which a caller cannot tell from a true heading of 0.
float read_angle(RwClump clump, int (*read)(RwClump, RwMatrix)) {
    const RwMatrix m = RwCreateMatrix();
    float angle = 0;
    if (!m || !read(clump, m)) {
        ShowSimMessage(5, "Can't Get Matrix");
    } else {
        angle = angle_of(m);
    }
    if (m) RwDestroyMatrix(m);
    return angle;
}

// A record that is set implies that context and clump are set too, so callers test the record
// alone.
struct Found {
    SimWindowContext* context = nullptr;
    RwClump clump = 0;
    koObjectData* record = nullptr;
};

// The object of an internal id with its record; reports a missing one.
Found find_object(int intId, bool report) {
    Found f;
    f.context = CurrentContext();
    if (!f.context) return f;
    f.clump = FindObjectByIntID(*f.context, intId);
    f.record = f.clump ? ObjectRecord(f.clump) : nullptr;
    if (!f.record && report) ShowSimMessage(3, "Cant find Object by Internal ID %d", {std::to_string(intId)});
    return f;
}

void transform_joint(RwClump clump, RwMatrix m, int combine) { RwTransformClumpJoint(clump, m, combine); }

// The hose hangs on welding equipment, so moves of other objects leave it alone.
void after_move(SimWindowContext& context, const koObjectData& record) {
    if (is_welding_equipment(record) && context.weldHose) RestretchWeldHose(context);
}

// An object resting on or held by another one moves in its parent's
// frame: the world step is taken back through the parent's transform, so
// that a turned or scaled parent does not turn or stretch the step.
void translate_in_world(RwClump clump, RwV3d step) {
    if (const RwClump parent = RwGetClumpParent(clump)) {
        const RwMatrix toParent = RwCreateMatrix();
        RwGetClumpLTM(parent, toParent);
        RwInvertMatrix(toParent, toParent);
        // The copy keeps the input of the transform apart from step, which receives the result.
        const RwV3d world = step;
        RwTransformVector(&world, toParent, &step);
        RwDestroyMatrix(toParent);
    }
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, step.x, step.y, step.z, rwREPLACE);
    transform_joint(clump, m, rwPOSTCONCAT);
}

// Turned about the vertical line through its origin, after its scale: a
// turn in its own frame ahead of a stretch along one axis would shear it
// and miss the heading asked for.
void turn_joint(RwClump clump, float degrees) {
    // The angle is a relative turn, not the heading to reach.
    const RwMatrix joint = RwCreateMatrix();
    if (!joint) return;
    RwGetClumpJointMatrix(clump, joint);
    const float x = RwGetMatrixElement(joint, 3, 0), y = RwGetMatrixElement(joint, 3, 1);
    const float z = RwGetMatrixElement(joint, 3, 2);
    RwDestroyMatrix(joint);
    const RwMatrix m = RwScratchMatrix();
    // Row 3 of the joint holds its position. The origin is moved to zero, turned there and moved
    // back; without the two shifts the object would swing around its parent's origin.
    RwTranslateMatrix(m, -x, -y, -z, rwREPLACE);
    RwRotateMatrix(m, 0, 1, 0, degrees, rwPOSTCONCAT);
    RwTranslateMatrix(m, x, y, z, rwPOSTCONCAT);
    transform_joint(clump, m, rwPOSTCONCAT);
}

// The part leaves its parent and takes `world` as its joint, then joins
// `parent` with the joint that keeps it there.
void place_under(RwClump part, RwMatrix world, RwClump parent) {
    RwRemoveChildFromClump(part);
    const RwMatrix inverse = RwCreateMatrix();
    RwGetClumpLTM(parent, inverse);
    RwInvertMatrix(inverse, inverse);
    // Row vectors: world = joint * parent, so joint = world * parent^-1.
    const RwMatrix joint = RwCreateMatrix();
    // With a parent that is just shifted to x = 3 and a wanted world x of 5, the joint gets x = 2.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float v = 0;
            for (int k = 0; k < 4; ++k) v += RwGetMatrixElement(world, r, k) * RwGetMatrixElement(inverse, k, c);
            RwSetMatrixElement(joint, r, c, v);
        }
    }
    // Replacing drops the part's former joint, including any scale it had.
    RwTransformClumpJoint(part, joint, rwREPLACE);
    RwAddChildToClump(parent, part);
    RwDestroyMatrix(joint);
    RwDestroyMatrix(inverse);
}

// Turned about the vertical axis towards `to`, stretched along its own z to
// reach it, and standing at `from`.
void stretch_towards(RwMatrix m, const RwV3d& from, const RwV3d& to, float restLength) {
    RwV3d d;
    RwSubtractVector(&to, &from, &d);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The turn is about the vertical alone, so its cosine is taken in the
    // ground plane: with the height in, a raised end pulled it too far round.
    const float ground = std::sqrt(d.x * d.x + d.z * d.z);
    // The stretch comes before the turn so that it runs along the model's own z. From (0, 0, 0) to
    // (3, 0, 4) the length is 5, and a rest length of 2.5 gives a factor of 2. A rest length of 0
    // or less leaves the scale at 1.
    RwScaleMatrix(m, 1, 1, restLength > 0 ? length / restLength : 1, rwREPLACE);
    // A cosine is the same for left and right, so the sign of d.x picks the side. With one end
    // straight above the other there is no ground direction, and the cosine 1 means no turn.
    RwRotateMatrixCos(m, 0, 1, 0, ground > 0 ? d.z / ground : 1, d.x < 0 ? -1 : 1, rwPOSTCONCAT);
    RwTranslateMatrix(m, from.x, from.y, from.z, rwPOSTCONCAT);
}

}  // namespace

// The LTM includes the transforms of the parents, the joint just the clump's own; the two agree
// for an unparented clump.
float GetClumpAngleY(RwClump clump) { return read_angle(clump, RwGetClumpLTM); }
float GetClumpJointAngle(RwClump clump) { return read_angle(clump, RwGetClumpJointMatrix); }

// The caller's x axis runs opposite to the scene's, hence the minus. Null pointers skip a value,
// and the heading is the joint's, the same angle SimRotateObject works with.
int SimGetObjectPosition(int intId, float* x, float* y, float* z, float* heading) {
    const Found f = find_object(intId, true);
    if (!f.record) return 0;
    RwV3d origin;
    if (!RwGetClumpOrigin(f.clump, &origin)) {
        ShowSimMessage(4, "Cant find origin for Object %d", {std::to_string(intId)});
        return 0;
    }
    if (x) *x = -origin.x;
    if (y) *y = origin.y;
    if (z) *z = origin.z;
    if (heading) *heading = GetClumpJointAngle(f.clump);
    return 1;
}

// Moves by the difference to the present position: from x = 2 to x = 5 is a scene step of -3. The
// result of the turn is not checked, so a "CNV" object, which SimRotateObject refuses, is still
// moved and keeps its heading.
int SimSetObjectPosition(int intId, float x, float y, float z, float heading) {
    float cx = 0, cy = 0, cz = 0, ch = 0;
    if (!SimGetObjectPosition(intId, &cx, &cy, &cz, &ch)) return 0;
    const Found f = find_object(intId, false);
    translate_in_world(f.clump, {-(x - cx), y - cy, z - cz});
    SimRotateObject(intId, heading);
    after_move(*f.context, *f.record);
    scene_views().render_all(*f.context);
    return 1;
}

int SimRotateObject(int intId, float heading) {
    const Found f = find_object(intId, true);
    if (!f.record || type_of(*f.record) == "CNV") return 0;
    // The heading asked for is absolute, so the turn is the remainder: from 30 to 90 degrees turns
    // by 60.
    turn_joint(f.clump, heading - GetClumpJointAngle(f.clump));
    EnvelopeOwnerMoved(*f.context, f.record->intId);
    after_move(*f.context, *f.record);
    scene_views().render_all(*f.context);
    return 1;
}

int SimSetObjectCapacity(int intId, int capacity) {
    const Found f = find_object(intId, true);
    if (!f.record) return 0;
    f.record->capacity = capacity;
    return 1;
}

// The factors multiply the present scale: 2 with a factor of 1.5 becomes 3.
int SimScaleObject(int intId, float fx, float fy, float fz) {
    const Found f = find_object(intId, true);
    if (!f.record) return 0;
    float next[3] = {f.record->scale[0] * fx, f.record->scale[1] * fz, f.record->scale[2] * fy};
    for (float v : next) {
        // Checked before anything is stored, so a refused call changes nothing. The negated test
        // also refuses NaN, which fails both comparisons.
        if (!(v >= kMinScale && v <= kMaxScale)) return 0;
    }
    std::copy(next, next + 3, f.record->scale);
    const RwMatrix m = RwScratchMatrix();
    RwScaleMatrix(m, fx, fy, fz, rwREPLACE);
    // Ahead of the present joint, so the stretch runs along the object's own axes; after it, the
    // position would be scaled too.
    transform_joint(f.clump, m, rwPRECONCAT);
    scene_views().render_all(*f.context);
    return 1;
}

// Tag 0 means the whole object, another tag a part below it. The value is an angle about the axis
// or a distance along it; the axis is not normalised for a shift, so (0, 0, 2) with value 5 moves
// by 10.
int SimMoveClump(int intId, int tag, float ax, float ay, float az, float value, int rotate, int replace) {
    const Found f = find_object(intId, false);
    if (!f.record) return 0;
    const std::string type = type_of(*f.record);
    if (type != "PCMILL" && type != "1000VDR") return 0;
    const RwClump part = tag == 0 ? f.clump : RwFindTaggedClump(f.clump, tag);
    if (!part) return 0;
    const RwMatrix m = RwScratchMatrix();
    if (rotate)
        RwRotateMatrix(m, ax, ay, az, value, rwREPLACE);
    else
        RwTranslateMatrix(m, value * ax, value * ay, value * az, rwREPLACE);
    transform_joint(part, m, replace ? rwREPLACE : rwPOSTCONCAT);
    scene_views().render_all(*f.context);
    return 0;
}

void DragObject(SimWindowContext& context, int dx, int dy) {
    CameraView& view = context.mainView;
    const RwClump clump = view.graspedClump;
    koObjectData* record = clump ? ObjectRecord(clump) : nullptr;
    if (!record) return;
    const int mode = context.creationMode;
    if (mode == kModeKelvast || mode == kModeCellSimulation) {
        static constexpr const char* kCellRobots[] = {"KO2", "KO4", "KO5", "KO5P", "KO7", "KO9", "KO14", "JV2", "JV3"};
        const std::string type = type_of(*record);
        // In these two modes the listed robots stay where they are; other objects can still be
        // dragged.
        for (const char* robot : kCellRobots) {
            if (type == robot) return;
        }
    }
    // At a distance of 170 a pixel is 0.25 units, so 40 pixels move the object by 10, and by half
    // as much at 85.
    const double k = view.FixedDistance / 170.0 * 0.25;
    const double yaw = view.CameraYAngle * 0.017453289;
    const double s = std::sin(yaw), c = std::cos(yaw);
    const RwMatrix m = RwScratchMatrix();
    // The step is turned by the camera's yaw to follow the mouse on screen: at yaw 0, dx runs
    // along x and dy along z. The height does not change.
    RwTranslateMatrix(m, static_cast<float>(s * k * dy + k * dx * c), 0, static_cast<float>(k * dy * c - s * k * dx),
                      rwREPLACE);
    transform_joint(clump, m, rwPOSTCONCAT);
    view.graspedId = record->intId;
    EnvelopeOwnerMoved(context, record->intId);
    after_move(context, *record);
    scene_views().render_all(context);
}

// The joint is built anew from the two end origins and replaced, so repeated moves add up no
// error. Without a hose or either end it does nothing.
void RestretchWeldHose(SimWindowContext& context) {
    const RwClump hose = context.weldHose;
    if (!hose || !context.weldHoseEnds[0] || !context.weldHoseEnds[1]) return;
    RwV3d a, b;
    RwGetClumpOrigin(context.weldHoseEnds[0], &a);
    RwGetClumpOrigin(context.weldHoseEnds[1], &b);
    const RwMatrix m = RwCreateMatrix();
    stretch_towards(m, a, b, context.weldHoseRestLength);
    RwTransformClumpJoint(hose, m, rwREPLACE);
    RwDestroyMatrix(m);
}

// Stands the linked clump's column on its foot, sets the top at height 2 above it and runs the
// hose from the boom to that point. The parts are looked up before the first change, so a missing
// one leaves the station as it was.
void LinkWeldStation(SimWindowContext&, RwClump station) {
    const koObjectData* record = station ? ObjectRecord(station) : nullptr;
    if (!record || type_of(*record) != "WELDST" || !record->linkedClump) return;
    const RwClump linked = record->linkedClump;
    const RwClump top = RwFindTaggedClump(linked, 13), column = RwFindTaggedClump(linked, 14);
    const RwClump foot = RwFindTaggedClump(linked, 15);
    const RwClump boom = RwFindTaggedClump(station, 4);
    const RwClump hoseStart = boom ? RwFindTaggedClump(boom, 41) : 0;
    const RwClump hose = RwFindTaggedClump(station, 5);
    if (!top || !column || !foot || !hoseStart || !hose) return;
    RwV3d footAt, startAt;
    RwGetClumpOrigin(foot, &footAt);
    RwGetClumpOrigin(hoseStart, &startAt);
    const RwMatrix world = RwCreateMatrix();
    // Scaled before it is shifted, so that the foot's position is not stretched as well. A foot at
    // 0.44 gives 1.56 / 1.04 = 1.5.
    RwScaleMatrix(world, 1, (2 - footAt.y) / 1.04f, 1, rwREPLACE);
    RwTranslateMatrix(world, footAt.x, footAt.y, footAt.z, rwPOSTCONCAT);
    place_under(column, world, linked);
    // One matrix serves the three parts in turn, as each use starts by replacing its content.
    RwTranslateMatrix(world, footAt.x, 2, footAt.z, rwREPLACE);
    place_under(top, world, linked);
    const RwV3d above{footAt.x, 2, footAt.z};
    stretch_towards(world, startAt, above, kHoseRestLength);
    place_under(hose, world, station);
    RwDestroyMatrix(world);
}

}  // namespace ko3d
