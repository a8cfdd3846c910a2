// Buffered moves, outputs and markers, and the positions hosts read.

#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/engine/stepper.h"

namespace pravo {

namespace {

// The widest step count an axis may be sent to, either way, so that
// reversing the axis never overflows.
const CPVFloat kStepLimit(2147483647);

}  // namespace

bool CStepper::unitsToSteps(std::uint32_t axis, CPVFloat units, std::int32_t& steps) const {
    const CPVFloat raw = units * spu[axis & 7];
    // A NaN or an infinity would saturate to the end of the step range and
    // send the axis there; so would a position too far to count.
    if (!raw.isFinite() || raw.Abs() > kStepLimit) return false;
    steps = raw.toInt32(CPVFloat::RoundNearest);
    // The scale is stored without its sign, so the direction is put back here: at 200 steps per
    // unit, 1.5 units give 300 steps, or -300 on a reversed axis.
    if ((reversedAxes >> (axis & 7)) & 1) steps = -steps;
    return true;
}

// Converts every target before it touches the queue, so one bad axis refuses the whole move and no
// part of it is stored. Returns 0 when the move is stored, 1 when no queue entry was free and
// kInvalidArg for a bad number.
std::int32_t CStepper::bufferLinearTo(unsigned cmdId, std::uint32_t axes, const double* positions, double feed,
                                      unsigned long moveMode) {
    axes &= axisMask;
    std::int32_t targetSteps[8] = {};
    const CPVFloat pathFeed = CPVFloat::fromDouble(feed);
    bool valid = pathFeed.isFinite();
    for (std::uint32_t i = 0; i < 8 && valid; ++i) {
        if ((axes >> i) & 1) valid = unitsToSteps(i, CPVFloat::fromDouble(positions[i]), targetSteps[i]);
    }
    if (!valid) {
        CPVTrace::Trace(TRACE_WARNING, "Move %u refused: a target or the feed is no step count", cmdId);
        return kInvalidArg;
    }
    CPVTrace::Trace(TRACE_DEBUG, "SIPTo(0)=%ld", static_cast<long>(targetSteps[0]));
    CSLock lock(engineLock);
    return doBufferLinearProfile(cmdId, axes, targetSteps, pathFeed, moveMode, 0, nullptr) ? 0 : 1;
}

// Plans a straight move into the caller's record, or into the next queue entry when record is
// null. It reads and advances parsePositions, so moves must be planned in the order they will run.
bool CStepper::doBufferLinearProfile(unsigned cmdId, std::uint32_t axes, const std::int32_t* targetSteps, CPVFloat feed,
                                     unsigned long moveMode, std::int32_t stopInput, BUFCMD* record) {
    BUFCMD* cmd = record ? record : queue.GetNextCommand();
    if (!cmd) return false;
    cmd->type = BUFCMD_MOVE;
    cmd->cmdId = cmdId;
    Profile& p = cmd->profile;
    p.Reset();
    p.StopInput = stopInput;
    // This call also removes axes with too short a way to go from axes, so it must come before
    // Init and the ratios, which use the reduced set. If none is left, the entry is still stored
    // under its cmdId.
    CalcStepFromDist(parsePositions, targetSteps, axes, p.AbsSteps, p.DirMask);
    p.Init(targetSteps, axes, static_cast<std::uint32_t>(moveMode), feed);
    if (axes != 0) {
        CalcRatios(p.AbsSteps, axes, p.Ratio);
        p.DetermineMasterAxis();
        if ((moveMode & MOTION_MODE_TYPE_MASK) != MOTION_MODE_THREAD) {
            p.DetermineThrottleAxis(accel, baseFeed);
            CPVFloat b = p.BaseFeed;
            tweakFeedForResonance(b, &p, false);  // a start/stop feed inside a band is raised above it
            p.BaseFeed = b;
        } else {
            // A threading move skips the throttle axis and the resonance adjustment: its base feed
            // is the requested feed itself.
            p.BaseFeed = feed;
        }
        // The next move is measured from this target. Axes dropped above keep their old parse
        // position, so their small distances add up over several moves until they reach
        // minMoveSteps.
        SetParsePositionSteps(p.TargetSteps, axes);
    }
    return true;
}

void CStepper::CalcStepFromDist(const std::int32_t* from, const std::int32_t* target, std::uint32_t& axes,
                                std::int32_t* absSteps, std::uint32_t& dirMask) {
    dirMask = 0;
    for (std::uint32_t i = 0; i < 8; ++i) {
        if (!((axes >> i) & 1)) continue;
        // The difference is taken in 64 bits because two 32-bit positions can lie further apart
        // than 32 bits hold: from -2000000000 to 2000000000 is 4000000000, which is then capped at
        // INT32_MAX.
        std::int64_t d = static_cast<std::int64_t>(target[i]) - from[i];
        if (d < 0) {
            d = -d;
            dirMask |= 1u << i;
        }
        absSteps[i] = static_cast<std::int32_t>(d > INT32_MAX ? INT32_MAX : d);
        if (d < minMoveSteps) {
            absSteps[i] = 0;
            axes &= ~(1u << i);
            dirMask &= ~(1u << i);
        } else if (d > maxMoveSteps) {
            PV_ASSERT(kModule, false);
        }
    }
}

// Gives each axis its share of the path length, measured in units so that axes with different
// scales compare. At 100 steps per unit, 300 and 400 steps are 3 and 4 units, the length is 5 and
// the ratios are 0.6 and 0.8. At least one axis must have steps, since the length is the divisor.
void CStepper::CalcRatios(const std::int32_t* absSteps, std::uint32_t axes, CPVFloat* ratio) {
    CPVFloat dist[8];
    CPVFloat sum;
    for (std::uint32_t i = 0; i < 8; ++i) {
        if (!((axes >> i) & 1)) continue;
        dist[i] = CPVFloat(absSteps[i]) / spu[i];
        sum += dist[i] * dist[i];
    }
    const CPVFloat len = sum.Sqrt();
    PV_ASSERT(kModule, len > CPVFloat("0.00001"));
    for (std::uint32_t i = 0; i < 8; ++i) {
        if ((axes >> i) & 1) ratio[i] = (dist[i] / len).Abs();
    }
}

void CStepper::SetParsePositionSteps(const std::int32_t* steps, std::uint32_t axes) {
    axes &= axisMask;
    for (std::uint32_t i = 0; i < 8; ++i) {
        if ((axes >> i) & 1) parsePositions[i] = steps[i];
    }
}

std::int32_t* CStepper::GetParsePositionSteps(std::int32_t* out) {
    // Without a buffer the caller gets the live array, not a copy. With one, entries from axisSpan
    // upwards are left as they were.
    if (!out) return parsePositions;
    for (std::uint32_t i = 0; i < axisSpan && i < 8; ++i) out[i] = parsePositions[i];
    return out;
}

bool CStepper::DoProfile(Profile* profile) {
    PV_ASSERT(kModule, currentProfile == nullptr);
    bool skip = false;
    // The play of axes reversing their direction is taken up before the move loads.
    if (const std::uint32_t pending = backlashPending(profile->Axes, profile->DirMask); pending != 0) {
        // An interrupted take-up does not drop the move: it is still loaded and made current
        // below, but its feed update is left out.
        skip = !doBacklash(pending, profile->DirMask);
    }
    PV_ASSERT(kModule, profile->Flags & PROFILE_SETPOINT_VALID);
    StartMotion(profile->AbsSteps, profile->DirMask, profile->Axes, profile->Mode);
    profile->Flags |= PROFILE_STARTED;
    currentProfile = profile;
    if (const std::int32_t input = profile->StopInput; input != 0) {
        // The sign selects the level that stops the move: 5 stops when input 5 is active, -5 when
        // it is inactive. If that level is already there, the stop is recorded at once and the
        // move gets no feed.
        const std::int32_t n = input > 0 ? input : -input;
        const bool active = n < 64 && ((scannedInputs >> n) & 1);
        const bool already = input > 0 ? active : !active;
        if (already) stopInputSeen = true;
        skip = skip || already;
    }
    if (!skip) effectProfileUpdate(profile);
    return true;
}

HRESULT CStepper::bufferOutput(unsigned cmdId, std::int32_t which, bool on) {
    CSLock lock(engineLock);
    return doBufferOutput(cmdId, which, on ? 1 : 0, nullptr) ? kOk : kFail;
}

bool CStepper::doBufferOutput(unsigned cmdId, std::int32_t which, std::int32_t on, BUFCMD* record) {
    BUFCMD* cmd = record ? record : queue.GetNextCommand();
    if (!cmd) return false;
    cmd->type = BUFCMD_OUTPUT;
    cmd->cmdId = cmdId;
    cmd->output.which = which;
    cmd->output.on = on != 0;
    return true;
}

bool CStepper::doBufferMarker(unsigned cmdId) {
    BUFCMD* cmd = queue.GetNextCommand();
    if (!cmd) return false;
    cmd->type = BUFCMD_MARKER;
    cmd->cmdId = cmdId;
    return true;
}

HRESULT CStepper::resetAxisPositions(std::uint32_t axes) {
    CSLock lock(engineLock);
    PV_ASSERT(kModule, currentProfile == nullptr);
    axes &= axisMask;
    for (std::uint32_t i = 0; i < 8; ++i) {
        // Both counts are cleared together, so that the next move is planned from the same zero
        // the axis stands at.
        if ((axes >> i) & 1) parsePositions[i] = actualPositions[i] = 0;
    }
    return kOk;
}

HRESULT CStepper::getAxisPosition(std::uint32_t axis, double& position) {
    if (const HRESULT hr = checkAxis(axis, __LINE__); hr != kOk) return hr;
    CSLock lock(statusLock);
    std::int32_t s = publishedPositions[axis];
    if ((reversedAxes >> axis) & 1) s = -s;
    position = (CPVFloat(s) / spu[axis]).toDouble();
    return kOk;
}

HRESULT CStepper::getAxisPositions(std::uint32_t count, double* positions) {
    if (count == 0) {
        CPVTrace::AssertFailed(kModule, __LINE__);
        return kInvalidArg;
    }
    std::int32_t s[8] = {};
    CPVFloat scale[8];
    std::uint32_t axes = 0;
    {
        // Counts, scales and directions are copied under one lock so that they belong together;
        // the divisions run after it is released. Entries of disabled axes are left as the caller
        // passed them.
        CSLock lock(statusLock);
        axes = axisMask;
        for (std::uint32_t i = 0; i < count && i < 8; ++i) {
            if (!((axes >> i) & 1)) continue;
            s[i] = (reversedAxes >> i) & 1 ? -publishedPositions[i] : publishedPositions[i];
            scale[i] = spu[i];
        }
    }
    for (std::uint32_t i = 0; i < count && i < 8; ++i) {
        if ((axes >> i) & 1) positions[i] = (CPVFloat(s[i]) / scale[i]).toDouble();
    }
    return kOk;
}

bool CStepper::queueHasMove() {
    CSLock lock(engineLock);
    for (unsigned pos = queue.GetFirstPos(); pos != CCmdQueue::kNoPos;) {
        BUFCMD* cmd = queue.GetNext(pos);
        // Outputs and markers do not count, so a queue holding nothing else is idle to isIdle.
        if (cmd && cmd->type == BUFCMD_MOVE) return true;
    }
    return false;
}

bool CStepper::isIdle() { return !queueHasMove(); }

}  // namespace pravo
