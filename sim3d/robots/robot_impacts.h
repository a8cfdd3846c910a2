#pragma once
// Collision tests of a robot after a move: ray casts along short segments
// of its fingers, wrist and held part through the window's probe camera, and
// the check that wraps them with the settle test of a part set down.

#include <cstdint>
#include <string>

#include "sim3d/machines/cell_state.h"

namespace ko3d {

// The camera stands 0.05 behind `from`, looking at `to`, its near clip at
// 0.051 and far clip at L + 0.0485: the ray covers 0.001 past the start to
// 0.0015 before the end. 1 when what it meets counts (after ImpactWith).
short ImpactSegment(SimWindowContext& context, const RwV3d& from, const RwV3d& to, const RobotEntry& entry);
short ImpactTestRobot(SimWindowContext& context, RobotEntry& entry, bool testHeldPart);
short ImpactTestHeldPart(SimWindowContext& context, RobotEntry& entry, RwClump part);
// A held group of welded parts: every part of it is tested with the held
// part's box in its own frame; `hit` is set by the first impact.
struct WeldedGroupTest {
    SimWindowContext* context;
    RobotEntry* entry;
    RwClump heldPart;
    bool hit;
};
void WeldedPartSegments(RwClump clump, WeldedGroupTest& test);
// 1, 2 or 3 for the user parts PART1_0.. PART3_0, whose cell file chooses
// their test; 0 for every other type.
int UserPartKind(const std::string& type);

struct RobotImpact {
    bool hit = false;
    int reply = 0;  // SendImpact's result when hit
};
// Hides the robot's hand and the path markers, tests, and reports a hit to
// the host with `type` (kImpactNone: no reply).
RobotImpact RunRobotImpactCheck(SimWindowContext& context, RobotEntry& entry, int slot, bool testHeldPart, int type);
int RobotImpactCheck(SimWindowContext& context, RobotEntry& entry, int slot, bool testHeldPart, int type);
// Moves the part under test along its own vertical by `amount`; a negative
// amount clears the part-touches flag.
void LiftTestedPart(SimWindowContext& context, float amount);
// World position of the tool-point vertex of slot 1's robot; 0 without one.
short GetRobotToolPoint(SimWindowContext& context, RwV3d& out);

}  // namespace ko3d
