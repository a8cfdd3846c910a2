// Axis enabling and configuration, feed override and feed hold, and the
// feed-planning hooks of a move.

#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/engine/stepper.h"

namespace pravo {

// Keeps the set of enabled axes with their settings, and turns feed override and feed hold into
// the same asynchronous feed command. enableAxis flips an axis's bit in axisMask; configureAxis
// and getAxisStatus then accept that axis through checkAxis, which refuses a disabled one. Where
// both locks are held, engineLock is taken before statusLock; keep that order, or two threads can
// block each other.
HRESULT CStepper::checkAxis(std::uint32_t axis, int line) {
    CSLock lock(statusLock);
    if (axis < 8 && ((axisMask >> axis) & 1)) return kOk;
    CPVTrace::AssertFailed("CStepperEngine", line);
    return kInvalidArg;
}

HRESULT CStepper::enableAxis(std::uint32_t axis, bool enable) {
    if (axis >= numAxes || axis >= 8) {
        CPVTrace::AssertFailed("CStepperEngine", __LINE__);
        return kInvalidArg;
    }
    CSLock lock(engineLock);
    // Asking for the state the axis already has returns 1 and changes nothing. onAxisEnabled
    // relies on this, because it toggles the bit instead of setting it.
    if (((axisMask >> axis) & 1) == static_cast<std::uint32_t>(enable)) return 1;
    CPVTrace::Trace(TRACE_VERBOSE, "%sabling axis %ld\n", enable ? "En" : "Dis", static_cast<long>(axis));
    onAxisEnabled(axis, enable);
    return kOk;
}

void CStepper::onAxisEnabled(std::uint32_t axis, bool enable) {
    CSLock lock(statusLock);
    axisMask ^= 1u << axis;
    if (enable) {
        ++axisCount;
    } else {
        --axisCount;
    }
    // The span is the highest enabled axis plus one, not the count: with axes 0 and 2 on, the mask
    // 0b101 takes three shifts to empty, so axisSpan is 3 while axisCount is 2.
    axisSpan = 0;
    for (std::uint32_t m = axisMask; m != 0; m >>= 1) ++axisSpan;
}

HRESULT CStepper::configureAxis(std::uint32_t axis, CPVFloat axisSpu, CPVFloat axisAccel, CPVFloat axisBaseFeed,
                                std::int32_t minDist, std::int32_t maxDist, CPVFloat axisMaxFeed, bool avoidResonance,
                                CPVFloat axisMinResFeed, CPVFloat axisMaxResFeed) {
    if (const HRESULT hr = checkAxis(axis, __LINE__); hr != kOk) return hr;
    CPVTrace::Trace(TRACE_VERBOSE,
                    "configureAxis %d: Min = %ld, Max = %ld, MaxFeed = ###, AvoidRes = %d, MinRes = ###, "
                    "MaxRes = ###",
                    static_cast<int>(axis), static_cast<long>(minDist), static_cast<long>(maxDist),
                    static_cast<int>(avoidResonance));
    CSLock engine(engineLock);
    CSLock status(statusLock);
    const std::uint32_t bit = 1u << axis;
    // The sign of the scale carries the direction: -200 is stored as 200 with the axis's bit set
    // in reversedAxes.
    if (axisSpu.getSign() < 0) {
        spu[axis] = axisSpu.Abs();
        reversedAxes |= bit;
    } else {
        spu[axis] = axisSpu;
        reversedAxes &= ~bit;
    }
    avoidResonanceAxes = avoidResonance ? (avoidResonanceAxes | bit) : (avoidResonanceAxes & ~bit);
    accel[axis] = axisAccel;
    baseFeed[axis] = axisBaseFeed;
    maxFeed[axis] = axisMaxFeed;
    travelSteps[axis] = maxDist > 0 ? maxDist : 0;
    minResFeed[axis] = axisMinResFeed;
    maxResFeed[axis] = axisMaxResFeed;
    return kOk;
}

HRESULT CStepper::getAxisStatus(std::uint32_t axis, std::uint32_t& status) {
    if (const HRESULT hr = checkAxis(axis, __LINE__); hr != kOk) return hr;
    CSLock lock(statusLock);
    status = publishedStatus[axis];
    return kOk;
}

void CStepper::setFeedrateOverride(std::int32_t percent) {
    CSLock lock(engineLock);
    if (percent == froPercent) return;
    froPercent = percent;
    // During a hold the new percentage is only stored, as sending it would replace the hold's 0.
    // setFeedhold sends it on release.
    if (!feedhold) processAsyncCmd(ASYNC_FRO, static_cast<unsigned long>(percent));
}

void CStepper::setFeedhold(bool hold) {
    CSLock lock(engineLock);
    if (hold == feedhold) return;
    feedhold = hold;
    processAsyncCmd(ASYNC_FRO, hold ? 0 : static_cast<unsigned long>(froPercent));
}

bool CStepper::getFeedhold() {
    CSLock lock(engineLock);
    return feedhold;
}

}  // namespace pravo
