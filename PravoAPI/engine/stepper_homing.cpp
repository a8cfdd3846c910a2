// Homing: one buffered command of move segments (fast approach, back off,
// slow approach, retract), each ending when the axis' home switch changes.

#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/engine/stepper.h"

namespace pravo {

namespace {
constexpr std::uint8_t kHomingSegments = 1;
}  // namespace

HRESULT CStepper::configureAxisHoming(std::int32_t axis, CPVFloat feedIn1, CPVFloat feedIn2, CPVFloat feedOut,
                                      CPVFloat retractDist, bool negDir) {
    if (const HRESULT hr = checkAxis(static_cast<std::uint32_t>(axis), __LINE__); hr != kOk) return hr;
    CSLock lock(engineLock);
    homeFeedIn1[axis] = feedIn1;
    homeFeedIn2[axis] = feedIn2;
    homeFeedOut[axis] = feedOut;
    homeRetractDist[axis] = retractDist;
    homeNegDir[axis] = negDir;
    return kOk;
}

bool CStepper::doBufferHomeAxis(unsigned cmdId, std::int32_t axis) {
    CSLock lock(engineLock);
    BUFCMD* cmd = queue.GetNextCommand();
    if (!cmd) return false;
    cmd->type = BUFCMD_HOME_AXIS;
    cmd->segmentKind = kHomingSegments;
    cmd->segmentCounter = 0;
    cmd->axis = axis;
    cmd->cmdId = cmdId;
    return true;
}

void CStepper::setHomingAxis(std::int32_t axis, bool homing) {
    CSLock lock(engineLock);
    const std::uint32_t bit = 1u << (axis & 31);
    homingAxes = homing ? (homingAxes | bit) : (homingAxes & ~bit);
}

// How far a home search may run: the axis' stroke and the retract its home
// position stands off the switch, so that the switch is found from anywhere
// in the travel; the card's longest move where no stroke was configured.
std::int64_t CStepper::searchTravel(std::int32_t a) {
    if (travelSteps[a] <= 0) return maxMoveSteps;
    const std::int64_t retract = (homeRetractDist[a] * spu[a]).Abs().toInt32(CPVFloat::RoundNearest);
    const std::int64_t travel = static_cast<std::int64_t>(travelSteps[a]) + retract;
    return travel < maxMoveSteps ? travel : maxMoveSteps;
}

bool CStepper::NextSegment(BUFCMD* cmd, bool ok) {
    return cmd->segmentKind == kHomingSegments ? doHomeSegment(cmd, ok) : true;
}

bool CStepper::doHomeSegment(BUFCMD* cmd, bool ok) {
    const std::int32_t a = cmd->axis;
    if (a < 0 || a > 7) {
        CPVTrace::AssertFailed(kModule, __LINE__);
        return true;
    }
    if (!ok) {
        if (cmd->segmentCounter >= 1) setHomingAxis(a, false);
        return true;
    }
    const std::uint32_t bit = 1u << a;
    const std::int32_t homeInput = homeNegDir[a] ? negLimitInput[a] : posLimitInput[a];
    if (homeInput == 0) CPVTrace::AssertFailed(kModule, __LINE__);
    std::int32_t dir = homeNegDir[a] ? -1 : 1;
    if ((reversedAxes >> a) & 1) dir = -dir;
    const std::int64_t from = parsePositions[a];
    const std::int64_t travel = searchTravel(a);
    std::int32_t target[8] = {};
    auto segment = [&](std::int64_t to, CPVFloat feed, std::int32_t stopInput) {
        target[a] = static_cast<std::int32_t>(to);
        stopInputSeen = false;
        doBufferLinearProfile(cmd->cmdId, bit, target, feed, MOTION_MODE_LINEAR, stopInput, cmd);
        return false;
    };
    // Segments 0 to 2 end on the switch; one that ran its whole travel
    // without it means the switch is not there (or stuck): the search ends
    // where it is rather than driving on past the axis' stroke.
    if (cmd->segmentCounter >= 1 && cmd->segmentCounter <= 3 && !stopInputSeen) {
        CPVTrace::Trace(TRACE_WARNING, "Home switch of axis %d not found within %ld steps", static_cast<int>(a),
                        static_cast<long>(travel));
        homeNotFoundAxes |= bit;
        setHomingAxis(a, false);
        cmd->segmentCounter = 5;
        cmd->profile.Axes = 0;
        return false;
    }
    switch (cmd->segmentCounter++) {
    case 0:
        PV_ASSERT(kModule, cmd->type == BUFCMD_HOME_AXIS);
        homeNotFoundAxes &= ~bit;
        setHomingAxis(a, true);
        return segment(from + dir * travel, homeFeedIn1[a], homeInput);
    case 1: return segment(from - dir * travel, homeFeedOut[a], -homeInput);
    case 2: return segment(from + dir * travel, homeFeedIn2[a], homeInput);
    case 3: {
        const std::int64_t r = (homeRetractDist[a] * spu[a]).toInt32(CPVFloat::RoundNearest);
        return segment(from - r * dir, homeFeedOut[a], 0);
    }
    case 4:
        setHomingAxis(a, false);
        cmd->profile.Axes = 0;  // the record is now an empty move that completes when reached
        return false;
    default: return true;
    }
}

}  // namespace pravo
