/*
 * Plans how a production-line robot gets to a target and queues the motion as small joint changes,
 * one time step apart. The target is turned into the robot's own frame or, for arms, into a solver
 * request; the kind of the kinematics row picks the planner. Planners take the difference to the
 * joints stored in the entry, divide it by the step count and drop it when it is too small to
 * matter. Queueing a node also adds it to the stored joints, so these describe the end of all
 * queued motion, and the next plan starts from there.
 */
#include "sim3d/line/cim_planners.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/log/safe_format.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/kinematics/geometry.h"
#include "sim3d/kinematics/robot_kinematics.h"
#include "sim3d/line/cim_robots.h"
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/scene/object_transforms.h"

namespace ko3d {
namespace {

// Compared with the change per step, not the whole move: 0.004 over 10 steps is 0.0004 a step and
// is dropped. The stored joints then stay as they were, so the remainder still counts in the next
// plan. Metres and degrees share the limit.
constexpr float kNoChange = 0.0005f;

const KinematicsEntry& row_of(int row) { return KinematicsTable()[static_cast<std::size_t>(row)]; }

// Queues nodes one time step apart, adding each to the stored joints.
class NodeQueue {
public:
    NodeQueue(SimWindowContext& context, CimRobotEntry& entry, std::uint32_t start, std::uint32_t step,
              RwClump carried = 0)
        : context_(context), entry_(entry), next_(start), step_(step), carried_(carried) {}
    void add(const float (&values)[5], float amount = 0) {
        // Planners read these joints again between calls, so they must be up to date as soon as a
        // node is queued, well before it is played.
        for (int j = 0; j < 5; ++j) entry_.joints[j] += values[j];
        if (carried_)
            AddCimMoveCarrying(context_, entry_, values, amount, next_, carried_);
        else
            AddCimMove(context_, entry_, values, amount, next_);
        next_ += step_;
    }
    void repeat(int count, const float (&values)[5]) {
        for (int i = 0; i < count; ++i) add(values);
    }

private:
    SimWindowContext& context_;
    CimRobotEntry& entry_;
    std::uint32_t next_, step_;
    RwClump carried_;
};

bool all_small(const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (std::fabs(values[i]) >= kNoChange) return false;
    }
    return true;
}

std::string robot_name(RwClump robot) {
    const koObjectData* r = ObjectRecord(robot);
    // The name may fill its field without a terminator, hence the bounded length.
    return r ? std::string(r->name, strnlen(r->name, sizeof r->name)) : std::string();
}

struct RobotFrame {
    float along, across, up;
};

// Undoes the robot's heading. At heading 0 along is the x distance and across the z distance; at
// heading 90 a target 1 m away in x gives along 0 and across 1.
RobotFrame frame_of(RwClump robot, const RwV3d& origin, const RwV3d& target) {
    const float t = -ClumpHeading(robot) * kDegToRad;
    const float dx = target.x - origin.x, dz = target.z - origin.z;
    return {std::cos(t) * dx + std::sin(t) * dz, std::cos(t) * dz - std::sin(t) * dx, target.y - origin.y};
}

// A time of 3000 over 10 steps gives 100 between nodes; the fraction is dropped.
std::uint32_t step_time(std::int32_t t, float steps) { return static_cast<std::uint32_t>(t / steps / 3); }

// Carries the arguments of both public planners to the one arm planner. It holds references, so it
// must not outlive the call; carried is 0 for an empty gripper.
struct ArticulatedPlan {
    SimWindowContext& context;
    RwClump robot;
    CimRobotEntry& entry;
    const KinematicsEntry& row;
    int rowIndex;
    const CimTarget& target;
    std::int32_t timePerMove;
    float steps;
    RwClump carried;
};

void plan_articulated(const ArticulatedPlan& p) {
    CimRobotEntry& e = p.entry;
    if (!e.basePart) {
        SendLineMessage(&p.context, "Base not found.");
        return;
    }
    const RwV3d& t = p.target.point;
    // The solver's z points down and its x runs against the world's, so both are negated, and the
    // world's z becomes its y. A target 0.3 m above the base origin gives z = -0.3.
    float request[5] = {-(t.x - e.baseOrigin[0]), t.z - e.baseOrigin[2], -(t.y - e.baseOrigin[1]),
                        p.target.approachAngle, 0};
    float joints[5] = {};
    float slide = 0;
    if (!SolveCimIk(p.rowIndex, request, joints)) {
        const koObjectData* record = ObjectRecord(p.robot);
        const bool onSlide = record && std::fabs(record->slideLength) >= kNoChange;
        if (!onSlide || !FindBestSlidePosition(p.context, p.robot, t, e, request, joints, slide, p.steps)) {
            // The search writes its slide step even when the arm cannot reach from the place it
            // found, so it has to be cleared or the base would still move.
            slide = 0;
            const float toward = std::atan2(request[2], request[0]) / kDegToRad;
            // An arm out of range still moves: joints 2 and 3 go to zero and joint 4 takes the
            // stored approach angle.
            const float fallback[5] = {toward, 0, 0, e.approachAngle, 0};
            std::memcpy(joints, fallback, sizeof joints);
            SendLineMessage(&p.context, platform::format_message("Out of range for %s.", {robot_name(p.robot)}));
        }
    }
    if (p.row.Kind != 9 && p.row.Kind != 10 && p.row.Kind != 14) return;
    float h = ClumpHeading(p.robot);
    if (h < 0) h += 360;
    float base = joints[0] - e.joints[0] - h;
    // Avoids the long way round: solver angle 10, stored joint 100 and heading 180 give -270,
    // which becomes a turn of +90.
    if (base < 0 && std::fabs(base) > 180) base += 360;
    const float n = p.steps;
    float change[5] = {base / n, 0, 0, 0, 0};
    if (p.row.Kind == 14) {
        change[1] = (joints[1] - e.joints[1]) / n;
        // The lift of a SCARA comes from the target's world height and the row's offset, not from
        // the solver, and joints 4 and 5 keep their values.
        change[2] = (p.row.ToolHeightOffset + t.y - e.joints[2]) / n;
    } else {
        for (int j = 1; j < 5; ++j) change[j] = (joints[j] - e.joints[j]) / n;
    }
    // Already a distance per step, since FindBestSlidePosition divides by the step count; dividing
    // again would stop the base short.
    const float slideStep = slide;
    if (all_small(change, 5) && std::fabs(slideStep) < kNoChange) return;
    NodeQueue queue(p.context, e, p.target.startTime, step_time(p.timePerMove, n), p.carried);
    const float a = -ClumpHeading(p.robot) * kDegToRad;
    for (int i = 0; i < static_cast<int>(n); ++i) {
        e.slidePosition += slideStep;
        // The base origin travels with the slide, because the next plan measures its target from
        // there.
        e.baseOrigin[0] += std::sin(a) * slideStep;
        e.baseOrigin[2] += std::cos(a) * slideStep;
        queue.add(change, slideStep);
    }
}

void plan_gantry(SimWindowContext& context, RwClump robot, CimRobotEntry& e, const RobotFrame& f,
                 const CimTarget& target, float n) {
    const koObjectData* record = ObjectRecord(robot);
    // Without a record both limits are 0, so the plan leads back to the zero position.
    const float half = record ? record->scale[0] / 2 : 0, height = record ? record->scale[1] : 0;
    const float along = std::clamp(f.along, -half, half), up = std::clamp(f.up, 0.0f, height);
    const float change[5] = {(along - e.joints[0]) / n, (up - e.joints[1]) / n, 0, 0, 0};
    if (all_small(change, 5)) return;
    NodeQueue(context, e, target.startTime, step_time(e.timePerMove, n)).repeat(static_cast<int>(n), change);
}

void plan_station(SimWindowContext& context, CimRobotEntry& e, const KinematicsEntry& row, const RobotFrame& f,
                  const CimTarget& target, float n) {
    const float change[5] = {(f.along - e.joints[0]) / n, (f.across - e.joints[1]) / n,
                             (row.ToolHeightOffset + f.up - e.joints[2]) / n, 0, 0};
    if (all_small(change, 5)) return;
    NodeQueue(context, e, target.startTime, step_time(e.timePerMove, n)).repeat(static_cast<int>(n), change);
}

void plan_linear(SimWindowContext& context, RwClump robot, CimRobotEntry& e, const KinematicsEntry& row,
                 const RobotFrame& f, const CimTarget& target, float n) {
    const std::string name(row.Name, strnlen(row.Name, sizeof row.Name));
    float first = f.along, second = f.across;
    // The type name decides the limits: KOXY is held on both axes by the two arm lengths, KO_X has
    // no second axis, and names starting with LSB are held to half the slide length either way.
    // Other names are not limited.
    if (name == "KOXY") {
        first = std::clamp(first, -row.UpperArm, row.UpperArm);
        second = std::clamp(second, -row.ForeArm, row.ForeArm);
    } else if (name == "KO_X") {
        first = std::clamp(first, -row.UpperArm, row.UpperArm);
        second = 0;
    } else if (name.rfind("LSB", 0) == 0) {
        const koObjectData* record = ObjectRecord(robot);
        const float half = record ? record->slideLength / 2 : 0;
        first = std::clamp(first, -half, half);
    }
    const float change[5] = {(first - e.joints[0]) / n, (second - e.joints[1]) / n, 0, 0, 0};
    if (all_small(change, 5)) return;
    NodeQueue(context, e, target.startTime, step_time(e.timePerMove, n)).repeat(static_cast<int>(n), change);
}

// Joint 1 travel, 2 turn, 3 lift, 4 fork.
void plan_tower(SimWindowContext& context, CimRobotEntry& e, const RobotFrame& f, const CimTarget& target, float n) {
    const float h = f.up, l = f.across;
    // Heights from 0.55 to 1.6 can be served; outside that nothing is queued and the joints stay.
    if (h > 1.6f || h < 0.55f || l < -0.655f) {
        SendLineMessage(&context, "Out of range for ASRS.");
        return;
    }
    const bool beside = l < 0.655f;
    float r = 0.095f, u = f.along < 0 ? 0.055f : -0.055f;
    if (!beside) {
        r = l - 0.655f + 0.11f - 0.055f - 0.17f - e.joints[3];
        // Chosen so that l - u is 0.545 whatever l is: for far targets the travel stops at one
        // fixed place and the fork covers the rest.
        u = l + 0.11f - 0.655f;
        if (r > 0.17f) {
            SendLineMessage(&context, "Out of range for ASRS.");
            // A fork change that is too long is reported, but the move goes on with 0.12 in its
            // place.
            r = 0.12f;
        }
    }
    const float w = (h - 1.042f - e.joints[2]) / n, c = (l - u - e.joints[0]) / n;
    const std::uint32_t q = static_cast<std::uint32_t>(static_cast<float>(e.timePerMove / 3) / n);
    NodeQueue queue(context, e, target.startTime, q);
    if (std::fabs(c) >= kNoChange) {
        // The fork comes in before the turn goes back, and both before the tower travels. The
        // quarter is worked out once, before the first node changes the joint, so four equal nodes
        // take it back to zero.
        if (e.joints[3] != 0) queue.repeat(4, {0, 0, 0, -e.joints[3] / 4, 0});
        if (e.joints[1] != 0) queue.repeat(4, {0, -e.joints[1] / 4, 0, 0, 0});
    }
    if (std::fabs(c) >= kNoChange || std::fabs(w) >= kNoChange) queue.repeat(static_cast<int>(n), {c, 0, w, 0, 0});
    if (beside) {
        const float s = f.along > 0 ? 22.5f : -22.5f;
        // Four nodes of 22.5 degrees make a quarter turn to the target's side, and only then does
        // the fork go out. If the tower is already turned and the lift rises, the fork comes back
        // first and the turn is undone after it.
        if (e.joints[1] == 0) {
            queue.repeat(4, {0, s, 0, 0, 0});
            queue.repeat(4, {0, 0, 0, r / 4, 0});
        } else if (w > 0) {
            queue.repeat(4, {0, 0, 0, -r / 4, 0});
            queue.repeat(4, {0, -s, 0, 0, 0});
        }
    } else if (std::fabs(r / 4) >= kNoChange) {
        queue.repeat(4, {0, 0, 0, r / 4, 0});
    }
}

// Joint 1 travel, 2 lift, 3 fork, 4 turn.
void plan_square_storage(SimWindowContext& context, CimRobotEntry& e, const RobotFrame& f, const CimTarget& target,
                         float steps) {
    const float along = std::clamp(f.along, -1.25f, 0.6f), up = std::clamp(f.up, 0.65f, 1.62f);
    const bool front = std::fabs(f.across) < 0.18f;
    // The carriage stops short of the target, by 0.33 when it lies in front and by 0.53 when it
    // lies to the side.
    const float g = front ? 0.33f : 0.53f;
    const int n = static_cast<int>(steps);
    int weights[64] = {1};
    int count = 1, divisor = 1, forkNodes = 1;
    float fork = 0.08f;
    if (n >= 9) {
        count = std::min(n, 64);
        SquareStorageWeights(count, weights);
        // The sum of the weights for 9 steps or more, so the weighted nodes add up to the whole
        // distance. For 9 they are 1, 2, 3, 3, 3, 3, 3, 2, 1, which makes 21. With 8 the rounded
        // weights add up to 16 and not 18, so shorter moves go in one node.
        divisor = 3 * count - 6;
        fork = 0.04f;
        forkNodes = 2;
    }
    const float travel = (along - g - e.joints[0]) / divisor, lift = (up - 1.58f - e.joints[1]) / divisor;
    if (std::fabs(travel) < kNoChange && std::fabs(lift) < kNoChange) return;
    NodeQueue queue(context, e, target.startTime, static_cast<std::uint32_t>(e.timePerMove / (3 * divisor + 8)));
    for (int k = 0; k < count; ++k) queue.add({weights[k] * travel, weights[k] * lift, 0, 0, 0});
    const float side = f.across > 0 ? 1.0f : -1.0f;
    // Joint 3 at zero means the fork is in: two nodes of 45 degrees turn it to the side, then it
    // goes out by 0.08 in all. With the fork out, a rising lift brings it in before turning back.
    if (!front && e.joints[2] == 0) {
        queue.repeat(2, {0, 0, 0, 45 * side, 0});
        queue.repeat(forkNodes, {0, 0, fork * side, 0, 0});
    } else if (!front && lift > 0) {
        queue.repeat(forkNodes, {0, 0, -fork * side, 0, 0});
        // Turning back must come after the fork is in, the reverse of the order on the way out.
        queue.repeat(2, {0, 0, 0, -45 * side, 0});
    } else if (front && std::fabs(travel) < kNoChange && lift > 0) {
        queue.repeat(forkNodes, {0, fork, 0, 0, 0});
    }
}

}  // namespace

void SquareStorageWeights(int n, int* weights) {
    // The exponent makes n to the power p equal 2, so each of the two terms stays below 2 and a
    // weight is at most 3. Cutting to whole numbers gives small steps at both ends and even ones
    // between.
    const double p = std::log(2.0) / std::log(static_cast<double>(n));
    for (int k = 0; k < n; ++k)
        weights[k] = static_cast<int>(std::pow(static_cast<double>(k), p) + std::pow(static_cast<double>(n - 1 - k), p));
}

int SolveCimIk(int row, const float request[5], float joints[5]) {
    // The solver works on one shared parameter set, so the row has to be loaded right before each
    // solve.
    LoadIkParameters(row);
    float angles[5] = {};
    std::uint8_t unreachable = 0;
    SolveRobotIk(request, angles, &unreachable, 1);
    // On a miss the caller's joints are left untouched; on success they are in degrees.
    if (unreachable) return 0;
    for (int j = 0; j < 5; ++j) joints[j] = angles[j] / kDegToRad;
    return 1;
}

// Tries evenly spaced places on the slide and takes the one horizontally nearest the target, then
// solves from there. The request and slide change are rewritten even when that solve fails. The
// approach angle comes from the entry, not from the target.
int FindBestSlidePosition(SimWindowContext&, RwClump robot, const RwV3d& target, CimRobotEntry& entry,
                          float request[5], float joints[5], float& slideChange, float steps) {
    const koObjectData* record = ObjectRecord(robot);
    const float length = record ? record->slideLength : 0;
    // Six intervals per metre, at least 1 and at most 40: a 2 m slide gives 12 intervals and 13
    // places.
    const int m = std::max(1, static_cast<int>(std::min(6 * length, 40.0f)));
    RwV3d origin;
    RwGetClumpOrigin(robot, &origin);
    origin.y += 0.05f;
    const float a = -GetClumpJointAngle(robot) * kDegToRad;
    float best = 0, bestDistance = 0;
    RwV3d point{};
    for (int i = 0; i <= m; ++i) {
        // Runs from -length to 0: with length 2 and 12 intervals, i = 6 gives -1.
        const float d = i * length / m - length;
        const RwV3d candidate{origin.x + d * std::sin(a), origin.y, origin.z + d * std::cos(a)};
        const float distance = std::hypot(candidate.x - target.x, candidate.z - target.z);
        if (i == 0 || distance < bestDistance) {
            best = d;
            bestDistance = distance;
            point = candidate;
        }
    }
    // The change is relative to where the base already stands, and per step.
    slideChange = (best - entry.slidePosition) / steps;
    request[0] = -(target.x - point.x);
    request[1] = target.z - point.z;
    request[2] = -(target.y - point.y);
    request[3] = entry.approachAngle;
    request[4] = 0;
    return SolveCimIk(entry.kinematicsRow, request, joints);
}

// The result is 1 in all cases, also for an unknown robot, a bad row or a target out of range, so
// it does not tell whether anything was queued.
int PlanCimRobotMove(SimWindowContext& context, RwClump robot, const RwV3d& robotOrigin, int row,
                     const CimTarget& target) {
    CimRobotEntry* entry = FindCimRobotEntry(context, robot);
    if (!entry || row < 0 || row >= kKinematicsRowCount) return 1;
    const KinematicsEntry& r = row_of(row);
    // All planners divide by this number, so it must not fall below 1.
    const float n = std::max(1.0f, line_state(context).renderSteps);
    const RobotFrame f = frame_of(robot, robotOrigin, target.point);
    switch (r.Kind) {
    case 101: case 102: case 103: case 104: case 105: return 1;  // user robots never move here
    case 1: plan_square_storage(context, *entry, f, target, n); return 1;
    case 30: plan_tower(context, *entry, f, target, n); return 1;
    case 41: plan_station(context, *entry, r, f, target, n); return 1;
    case 2: plan_linear(context, robot, *entry, r, f, target, n); return 1;
    case 20: plan_gantry(context, robot, *entry, f, target, n); return 1;
    default:
        plan_articulated({context, robot, *entry, r, row, target, entry->timePerMove, n, 0});
        return 1;
    }
}

int PlanCimRobotMoveCarrying(SimWindowContext& context, RwClump robot, RwClump carried, int row,
                             const CimTarget& target, std::int32_t timePerMove, float renderSteps) {
    CimRobotEntry* entry = FindCimRobotEntry(context, robot);
    if (!entry || row < 0 || row >= kKinematicsRowCount) return 1;
    const KinematicsEntry& r = row_of(row);
    // Carrying is planned for these two arm kinds only; other robots queue nothing here.
    if (r.Kind != 9 && r.Kind != 10) return 1;
    // Time and step count come from the caller instead of the entry and the line settings, and
    // each queued node takes the carried part along.
    plan_articulated({context, robot, *entry, r, row, target, timePerMove, std::max(1.0f, renderSteps), carried});
    return 1;
}

}  // namespace ko3d
