// Backlash compensation: when an axis starts a move in the other direction
// than it last travelled, its drive runs alone through the play first.

#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/engine/stepper.h"

namespace pravo {
namespace {

// A take-up needs a step period: a feed that is not above 0 (written as
// 0 < feed, so that NaN fails too) or so fast that its period rounds to none
// gives a take-up whose wait never ends. An axis with no play needs none.
bool takeUpsHaveAPeriod(std::uint32_t axes, const std::int32_t* steps, const CPVFloat* feed,
                        const std::int32_t* feedSteps) {
    for (std::uint32_t i = 0; i < 8; ++i) {
        if (hasAxis(axes, i) && steps[i] != 0 && (!(CPVFloat() < feed[i]) || feedSteps[i] <= 0)) return false;
    }
    return true;
}

// The steps of a take-up toward neg: an interrupted one goes on, or undoes
// what it did when the move turned back; otherwise the whole play.
std::int32_t takeUpSteps(std::int32_t state, std::int32_t play, std::int32_t remaining, bool neg) {
    if (state != BacklashInterruptedPositive && state != BacklashInterruptedNegative) return play;
    const bool sameWay = (state == BacklashInterruptedNegative) == neg;
    return sameWay ? remaining : play - remaining;
}

}  // namespace

HRESULT CStepper::setBacklash(std::uint32_t axes, const CPVFloat* dist, const CPVFloat* feed) {
    CSLock lock(engineLock);
    axes &= axisMask;
    std::int32_t steps[8] = {}, feedSteps[8] = {};
    for (std::uint32_t i = 0; i < 8; ++i) {
        if (!hasAxis(axes, i)) continue;
        const std::int32_t s = (dist[i] * spu[i]).toInt32(CPVFloat::RoundNearest);
        steps[i] = s < 0 ? -s : s;
        if (CPVFloat() < feed[i]) feedSteps[i] = getAxisFeedStepsForFeed(i, feed[i]).toInt32(CPVFloat::RoundNearest);
    }
    if (!takeUpsHaveAPeriod(axes, steps, feed, feedSteps)) {
        CPVTrace::AssertFailed(kModule, __LINE__);  // the setting in force stays
        return kOk;
    }
    for (std::uint32_t i = 0; i < 8; ++i) {
        backlashDist[i] = hasAxis(axes, i) ? dist[i] : CPVFloat();
        backlashFeed[i] = hasAxis(axes, i) ? feed[i] : CPVFloat();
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
    std::uint32_t stepping = 0;
    for (std::uint32_t i = 0; i < 8; ++i) {
        if (!hasAxis(axes, i)) continue;
        steps[i] = takeUpSteps(backlashState[i], backlashSteps[i], backlashRemaining[i], hasAxis(dirMask, i));
        if (steps[i] != 0) stepping |= 1u << i;
    }
    // An axis with no step to take up (its play rounds to none) stays out of the
    // motion and counts as taken up: the card reads a count of 0 as its
    // counter's whole range.
    bool interrupted = false;
    std::uint32_t moving = 0;
    if (stepping != 0) {
        StartMotion(steps, dirMask, stepping, MOTION_MODE_BACKLASH);
        CPVTrace::Trace(TRACE_DEBUG, "Starting Backlash on axes 0x%02x...", static_cast<unsigned>(stepping));
        UpdateFeedSteps(backlashFeedSteps, 0, stepping);
        while (StillMoving(stepping)) {
            if (IsMotionInterrupted(stepping)) {
                interrupted = true;
                break;
            }
        }
        if (interrupted) {
            CPVTrace::Trace(TRACE_DEBUG, " ... Interrupted!");
            const std::int32_t still[8] = {};
            UpdateFeedSteps(still, 0, stepping);
            std::int32_t scratch[8] = {};
            moving = GetAxesStatus(stepping, scratch, backlashRemaining, nullptr, nullptr);
        } else {
            CPVTrace::Trace(TRACE_DEBUG, " ... Complete!");
        }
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
