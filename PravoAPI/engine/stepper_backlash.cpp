// Backlash compensation: when an axis starts a move in the other direction
// than it last travelled, its drive runs alone through the play first.

#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/engine/stepper.h"

namespace pravo {

HRESULT CStepper::setBacklash(std::uint32_t axes, const CPVFloat* dist, const CPVFloat* feed) {
    CSLock lock(engineLock);
    axes &= axisMask;
    std::int32_t steps[8] = {}, feedSteps[8] = {};
    for (std::uint32_t i = 0; i < 8; ++i) {
        backlashDist[i] = CPVFloat();
        backlashFeed[i] = CPVFloat();
        if (!hasAxis(axes, i)) continue;
        const std::int32_t s = (dist[i] * spu[i]).toInt32(CPVFloat::RoundNearest);
        steps[i] = s < 0 ? -s : s;
        feedSteps[i] = getAxisFeedStepsForFeed(i, feed[i]).toInt32(CPVFloat::RoundNearest);
        backlashDist[i] = dist[i];
        backlashFeed[i] = feed[i];
    }
    configureBacklash(axes, steps, feedSteps);
    return kOk;
}

void CStepper::configureBacklash(std::uint32_t axes, const std::int32_t* steps, const std::int32_t* feedSteps) {
    // Every enabled axis up to the highest one, gaps in the enabled set included.
    for (std::uint32_t i = 0; i < axisSpan && i < 8; ++i) {
        const bool wasOn = hasAxis(backlashAxes, i);
        if (hasAxis(axes, i) && steps[i] != 0) {
            if (steps[i] != backlashSteps[i] || !wasOn) {
                backlashSteps[i] = steps[i];
                backlashState[i] = BacklashUnknown;
                if (feedSteps[i] == 0) CPVTrace::AssertFailed(kModule, __LINE__);
            }
        } else if (wasOn) {
            backlashSteps[i] = 0;
            backlashState[i] = BacklashUnknown;
        }
        backlashFeedSteps[i] = feedSteps[i];
    }
    backlashAxes = axes;
}

std::uint32_t CStepper::backlashPending(std::uint32_t axes, std::uint32_t dirMask) {
    std::uint32_t pending = 0;
    axes &= backlashAxes;
    for (std::uint32_t i = 0; i < 8; ++i) {
        if (!hasAxis(axes, i)) continue;
        const std::int32_t wanted = hasAxis(dirMask, i) ? BacklashNegative : BacklashPositive;
        if (backlashState[i] != wanted) pending |= 1u << i;
    }
    return pending;
}

bool CStepper::doBacklash(std::uint32_t axes, std::uint32_t dirMask) {
    axes &= backlashAxes;
    std::int32_t steps[8] = {};
    for (std::uint32_t i = 0; i < 8; ++i) {
        if (!hasAxis(axes, i)) continue;
        const bool neg = hasAxis(dirMask, i);
        const std::int32_t state = backlashState[i];
        if (state == BacklashInterruptedPositive || state == BacklashInterruptedNegative) {
            const bool sameWay = (state == BacklashInterruptedNegative) == neg;
            steps[i] = sameWay ? backlashRemaining[i] : backlashSteps[i] - backlashRemaining[i];
        } else {
            steps[i] = backlashSteps[i];
        }
    }
    StartMotion(steps, dirMask, axes, MOTION_MODE_BACKLASH);
    CPVTrace::Trace(TRACE_DEBUG, "Starting Backlash on axes 0x%02x...", static_cast<unsigned>(axes));
    UpdateFeedSteps(backlashFeedSteps, 0, axes);
    bool interrupted = false;
    while (StillMoving(axes)) {
        if (IsMotionInterrupted(axes)) {
            interrupted = true;
            break;
        }
    }
    std::uint32_t moving = 0;
    if (interrupted) {
        CPVTrace::Trace(TRACE_DEBUG, " ... Interrupted!");
        const std::int32_t still[8] = {};
        UpdateFeedSteps(still, 0, axes);
        std::int32_t scratch[8] = {};
        moving = GetAxesStatus(axes, scratch, backlashRemaining, nullptr, nullptr);
    } else {
        CPVTrace::Trace(TRACE_DEBUG, " ... Complete!");
    }
    for (std::uint32_t i = 0; i < 8; ++i) {
        if (!hasAxis(axes, i)) continue;
        const bool neg = hasAxis(dirMask, i);
        if (interrupted && hasAxis(moving, i)) {
            backlashState[i] = neg ? BacklashInterruptedNegative : BacklashInterruptedPositive;
        } else {
            backlashState[i] = neg ? BacklashNegative : BacklashPositive;
        }
    }
    return !interrupted;
}

}  // namespace pravo
