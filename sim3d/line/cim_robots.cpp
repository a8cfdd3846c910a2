/*
 * Keeps a queue of timed nodes for each robot of a production-line window and plays them back from
 * a timer. Registration fills the next table slot with links, start joints and a move time; the
 * Add functions append nodes, and StepCim removes and runs the due ones from the front. Motions go
 * to ApplyCimMoveNode, while gripper, tool and weld work goes through the callbacks in
 * cim_node_actions. Nodes must be queued in the order they should run, because a waiting node
 * holds back those behind it.
 */
#include "sim3d/line/cim_robots.h"

#include <cstring>
#include <string>

#include "platform/profile/profile.h"
#include "platform/time/clock.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/objects/kinematics_table.h"
#include "sim3d/objects/object_records.h"
#include "sim3d/scene/object_transforms.h"

namespace ko3d {
namespace {

constexpr std::int32_t kDefaultTimePerMove = 2000;

struct StartPose {
    const char* type;
    float joints[3];  // joints 2..4
};
// A type without a row here keeps the joints that set_links leaves.
constexpr StartPose kStartPoses[] = {
    {"KO9", {-90, 75, 90}},    {"KO4", {-120, 95, 88}},   {"BRC", {-90, 76.66f, 13.34f}},
    {"HP3", {-90, 76.66f, 13.34f}}, {"LR200iC", {-90, 79.6f, 10}}, {"IRB140", {-90, 90, 0}},
};

// Tag 0 gives clump 0 without a search, so a link the row does not name stays empty.
RwClump tagged(RwClump robot, std::int32_t tag) { return tag ? RwFindTaggedClump(robot, tag) : 0; }

RwV3d world_origin(RwClump clump) {
    RwV3d origin;
    RwGetClumpOrigin(clump, &origin);
    return origin;
}

void set_links(CimRobotEntry& e, RwClump robot, const KinematicsEntry& row) {
    const std::int32_t* tag = row.PartTag;  // entry n is tag[n - 1]
    // Kind 10 takes its fourth link from tag[5] and the other kinds from tag[4]; the fifth link is
    // tag[6] for both.
    const std::int32_t tags[5] = {tag[1], tag[2], tag[3], row.Kind == 10 ? tag[5] : tag[4], tag[6]};
    for (int i = 0; i < 5; ++i) e.links[i] = tagged(robot, tags[i]);
    e.basePart = tagged(robot, tag[0]);
    // These kinds start joint 3 at the world height of the part under tag[6] instead of 0; without
    // that part it stays 0.
    if (row.Kind == 14 || row.Kind == 41) {
        if (const RwClump last = tagged(robot, tag[6])) e.joints[2] = world_origin(last).y;
    }
    if (e.basePart) {
        const RwV3d base = world_origin(e.basePart);
        e.baseOrigin[0] = base.x;
        e.baseOrigin[1] = base.y - row.BaseHeightOffset;
        e.baseOrigin[2] = base.z;
    }
}

// A failed push leaves the list as it was, so the caller gets 0 and the nodes queued earlier still
// run.
int queue(SimWindowContext& context, CimRobotEntry& entry, const CimMoveNode& node, const char* outOfMemory) {
    try {
        entry.moves.push_back(node);
        return 1;
    } catch (const std::bad_alloc&) {
        SendLineMessage(&context, outOfMemory);
        return 0;
    }
}

constexpr const char* kNoMotionMemory = "Out of memory. Cannot add movement to list.";
constexpr const char* kNoGripperMemory = "Out of memory. Cannot add gripper to list.";

int run_node(SimWindowContext& context, CimRobotEntry& entry, CimMoveNode& node) {
    const CimNodeActions& actions = cim_node_actions();
    // Calling an empty std::function would throw, so an action that is not installed counts as no
    // visible change.
    auto call = [&](const auto& action) { return action ? action(context, entry, node) : 0; };
    switch (node.kind) {
    case kCimMotion:
    case kCimMotionCarrying: return ApplyCimMoveNode(entry, node);
    case kCimGrip: return call(actions.grip);
    case kCimPlace: return call(actions.place);
    case kCimTakeTool: return call(actions.takeTool);
    case kCimReturnTool: return call(actions.returnTool);
    case kCimShowPart:
    case kCimHidePart: return RwSetClumpState(node.object, node.kind == kCimShowPart ? rwON : rwOFF) ? 1 : 0;
    case kCimWeldStationLink: LinkWeldStation(context, node.object); return 1;
    default: return 0;
    }
}

// Shared by every robot and window: the welding process steps on every
// fourth call.
std::uint16_t& weld_counter() {
    // The wrap from 65535 to 0 keeps the rhythm, since 65536 is a multiple of 4.
    static std::uint16_t counter = 0;
    return counter;
}

bool run_due_nodes(SimWindowContext& context, CimRobotEntry& entry, std::uint32_t now) {
    bool changed = false;
    while (!entry.moves.empty()) {
        // Returning here also skips the welding below, which steps only once the list has run
        // empty.
        if (!CimNodeDue(entry.moves.front().timeKey, now)) return changed;
        // The node is copied and removed before it runs, so the reference given to an action stays
        // valid even if that action changes the list.
        CimMoveNode node = entry.moves.front();
        entry.moves.pop_front();
        // run_node stands left of the || so that it still runs when changed is already true.
        changed = run_node(context, entry, node) != 0 || changed;
    }
    if (entry.continuousProcess != 1) return changed;
    if (weld_counter()++ % 4 != 0) return changed;
    const auto& weld = cim_node_actions().stepContinuousWeld;
    // A missing weld action and one that moved nothing both end in the beep.
    if (weld && weld(context, entry)) return true;
    scene_views().beep();
    return changed;
}

}  // namespace

CimNodeActions& cim_node_actions() {
    static CimNodeActions actions;
    return actions;
}

int RegisterCimRobot(SimWindowContext& context, RwClump robot, const koObjectData& record) {
    CimRobotTable& table = line_state(context).robots;
    // The type field may fill its whole array without a terminator, so the length is bounded by
    // its size.
    const std::string type(record.type, strnlen(record.type, sizeof record.type));
    const int row = FindKinematicsIndex(type);
    if (row < 0 || table.count >= kMaxLineRobots) return 0;
    // The scene file can set the time per robot type; a missing key and a written 0 both give 2000
    // ms.
    std::int32_t t = platform::get_private_profile_int("Robots", type, 0, context.sceneFile);
    if (t == 0) t = kDefaultTimePerMove;
    CimRobotEntry& e = table.entries[static_cast<std::size_t>(table.count)];
    // The slot is reset first so that no joints or queued nodes of an earlier robot remain in it.
    e = CimRobotEntry{};
    e.robot = robot;
    e.timePerMove = e.baseTimePerMove = t;
    e.kinematicsRow = static_cast<std::int16_t>(row);
    e.approachAngle = line_state(context).generalApproachAngle;
    set_links(e, robot, KinematicsTable()[static_cast<std::size_t>(row)]);
    // This must follow set_links, because a listed pose replaces joints 2 to 4, including a joint
    // 3 set there.
    for (const StartPose& pose : kStartPoses) {
        if (type == pose.type) std::memcpy(&e.joints[1], pose.joints, sizeof pose.joints);
    }
    ++table.count;
    return 1;
}

// Clump 0 never matches. The pointer leads into the window's table, so registering more robots
// leaves it valid, but a reset empties the entry behind it.
CimRobotEntry* FindCimRobotEntry(SimWindowContext& context, RwClump robot) {
    CimRobotTable& table = line_state(context).robots;
    for (int i = 0; i < table.count; ++i) {
        if (robot && table.entries[static_cast<std::size_t>(i)].robot == robot)
            return &table.entries[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

int AddCimMove(SimWindowContext& context, CimRobotEntry& entry, const float values[5], float amount,
               std::uint32_t timeKey) {
    return AddCimMoveCarrying(context, entry, values, amount, timeKey, 0);
}

// The carried clump alone decides the kind: 0 makes a plain motion, which is how AddCimMove uses
// this.
int AddCimMoveCarrying(SimWindowContext& context, CimRobotEntry& entry, const float values[5], float amount,
                       std::uint32_t timeKey, RwClump carried) {
    CimMoveNode node;
    node.kind = carried ? kCimMotionCarrying : kCimMotion;
    std::memcpy(node.values, values, sizeof node.values);
    node.amount = amount;
    node.timeKey = timeKey;
    node.carried = carried;
    return queue(context, entry, node, kNoMotionMemory);
}

int AddCimGripperAction(SimWindowContext& context, CimRobotEntry& entry, int kind, float angle,
                        const float position[3], RwClump object, RwClump newParent, std::uint32_t timeKey) {
    CimMoveNode node;
    node.kind = kind;
    node.angle = angle;
    // Without a position the node keeps its zeros.
    if (position) std::memcpy(node.position, position, sizeof node.position);
    node.object = object;
    node.newParent = newParent;
    node.timeKey = timeKey;
    return queue(context, entry, node, kNoGripperMemory);
}

int AddCimPartAction(SimWindowContext& context, CimRobotEntry& entry, int kind, RwClump object,
                     std::uint32_t timeKey) {
    CimMoveNode node;
    node.kind = kind;
    node.object = object;
    node.timeKey = timeKey;
    return queue(context, entry, node, kNoGripperMemory);
}

int AddCimMoveForClump(RwClump robot, const float values[5], float amount, std::uint32_t timeKey) {
    SimWindowContext* context = CurrentContext();
    CimRobotEntry* entry = context ? FindCimRobotEntry(*context, robot) : nullptr;
    return entry ? AddCimMove(*context, *entry, values, amount, timeKey) : 0;
}

bool CimNodeDue(std::uint32_t timeKey, std::uint32_t now) {
    // The signed difference survives the tick counter's wrap: key 0xFFFFFFF0 at now 5 gives -21,
    // so it is due. A key equal to now is not yet due. Key and now must lie less than 2^31 ticks
    // apart.
    return timeKey == 0 || static_cast<std::int32_t>(timeKey - now) < 0;
}

int StepCim(SimWindowContext& context) {
    CimRobotTable& table = line_state(context).robots;
    if (table.count == 0) return 0;
    // One reading serves the whole pass, so every robot is judged against the same time.
    const std::uint32_t now = platform::tick_count();
    bool changed = false;
    for (int i = 0; i < table.count; ++i)
        changed = run_due_nodes(context, table.entries[static_cast<std::size_t>(i)], now) || changed;
    return changed ? 1 : 0;
}

}  // namespace ko3d
