// Feed planning of a move: feed override, axis limits, resonance bands, the
// acceleration ramp of the throttle axis, the final deceleration, and the
// step period of every axis, which the card class receives.

#include <cmath>

#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/engine/stepper.h"

// The driver's build reports the steps of its feed planning in its trace.
#if PRAVO_KERNEL_BUILD
#define DRIVER_FEED_TRACE(...) CPVTrace::Trace(TRACE_DEBUG, __VA_ARGS__)
#else
#define DRIVER_FEED_TRACE(...) ((void)0)
#endif

namespace pravo {

namespace {

constexpr std::uint32_t kMaxAccelTimeMs = 100;

int signOf(CPVFloat a, CPVFloat b) { return a > b ? 1 : (a < b ? -1 : 0); }

// A ramp step that can reach its setpoint: an unconfigured axis (acceleration
// 0) or an undefined value would otherwise keep the feed where it is forever.
bool usableStep(CPVFloat dv) {
    const double d = dv.toDouble();
    return std::isfinite(d) && d > 0.0;
}

}  // namespace

CPVFloat CStepper::getAxisFeedStepsForFeed(std::uint32_t axis, CPVFloat feed) {
    return CPVFloat(static_cast<std::int32_t>(stepClock)) / CPVFloat(clockDivisor) / spu[axis] / feed;
}

void CStepper::setProfileTargetFeed(Profile* profile, CPVFloat feed) {
    profile->Flags &= ~PROFILE_SETPOINT_VALID;
    if (profile->Phase != PHASE_FINAL_DECEL) {
        profile->TargetFeed = feed;
    } else if (profile->Flags & PROFILE_RAMP_NEEDED) {
        profile->TargetFeed = profile->BaseFeed;
    } else {
        profile->Flags |= PROFILE_SETPOINT_VALID;
    }
}

bool CStepper::profileInCompletionRange(const Profile* profile) {
    return (profile->Flags & PROFILE_STARTED) && remainingSteps[profile->ThrottleAxis] <= profile->DecelSteps;
}

void CStepper::tweakFeedForResonance(CPVFloat& feed, const Profile* profile, bool accelerating) {
    CPVFloat f = feed;
    const std::uint32_t axes = profile->Axes & avoidResonanceAxes;
    for (int pass = 0; pass < 64; ++pass) {  // bands that push each other back and forth end here
        bool changed = false;
        for (std::uint32_t i = 0; i < 8; ++i) {
            if (!hasAxis(axes, i)) continue;
            const CPVFloat v = f * profile->Ratio[i];
            if (minResFeed[i] <= v && v <= maxResFeed[i]) {
                f = (accelerating ? minResFeed[i] : maxResFeed[i]) / profile->Ratio[i];
                changed = true;
            }
        }
        if (!changed) break;
    }
    feed = f;
}

void CStepper::recalcForNewFeed(Profile* p) {
    if ((p->Mode & MOTION_MODE_TYPE_MASK) == MOTION_MODE_THREAD) {
        p->SetpointFeed = p->TargetFeed;
        p->Phase = PHASE_ACCEL;
        p->Flags &= ~PROFILE_RAMP_NEEDED;
        p->Flags |= PROFILE_SETPOINT_VALID;
        return;
    }
    CPVFloat f = p->TargetFeed;
#if PRAVO_KERNEL_BUILD  // the driver's engine overrides every linear move
    if ((p->Mode & MOTION_MODE_TYPE_MASK) == MOTION_MODE_LINEAR) f *= froFactor;
#else
    if (p->Mode & MOTION_MODE_ENABLE_FRO) f *= froFactor;
#endif
    if (f.isZero()) {
        p->Phase = PHASE_DECEL;
    } else {
        if (p->Phase != PHASE_FINAL_DECEL) {
            p->Flags = f > p->BaseFeed ? (p->Flags | PROFILE_RAMP_NEEDED) : (p->Flags & ~PROFILE_RAMP_NEEDED);
        }
        bool capped = false;
        for (std::uint32_t i = 0; i < 8; ++i) {
            if (hasAxis(p->Axes, i) && f * p->Ratio[i] > maxFeed[i]) {
                f = maxFeed[i] / p->Ratio[i];
                capped = true;
            }
        }
        const int s = signOf(f, p->CurrentFeed);
        if (capped && s < 0) CPVTrace::AssertFailed(kModule, __LINE__);
        tweakFeedForResonance(f, p, s > 0 || (s == 0 && p->Phase == PHASE_ACCEL));
        if (p->Phase != PHASE_FINAL_DECEL) {
            const int after = signOf(f, p->CurrentFeed);
            p->Phase = after < 0 ? PHASE_DECEL : (after == 0 ? PHASE_SLEW : PHASE_ACCEL);
        }
    }
    p->SetpointFeed = f;
    p->Flags |= PROFILE_SETPOINT_VALID;
}

bool CStepper::stopInputHit(Profile* p) {
    if (p != currentProfile || p->StopInput == 0) return false;
    const std::int32_t n = p->StopInput > 0 ? p->StopInput : -p->StopInput;
    const bool active = n < 64 && ((scannedInputs >> n) & 1);
    if (active != (p->StopInput > 0)) return false;
    stopInputSeen = true;
    const std::int32_t still[8] = {};
    UpdateFeedSteps(still, 0, p->Axes);
    InvalidateProfile(true);
    return true;
}

bool CStepper::calcProfileUpdate(Profile* p) {
    if (stopInputHit(p)) return false;
    if (p->Phase != PHASE_FINAL_DECEL && (p->Flags & PROFILE_STARTED) && (p->Flags & PROFILE_RAMP_NEEDED) &&
        profileInCompletionRange(p)) {
        DRIVER_FEED_TRACE("Profile in Completion range.  Initiating DECEL");
        p->Phase = PHASE_FINAL_DECEL;
        setProfileTargetFeed(p, CPVFloat());
    }
    if (!(p->Flags & PROFILE_SETPOINT_VALID)) {
        DRIVER_FEED_TRACE("Recalculating Feedrate Update");
        recalcForNewFeed(p);
    }
    if (p->Phase == PHASE_SLEW || (p->Flags & PROFILE_FINAL_DECEL_DONE)) return false;
    CPVFloat newFeed;
    if (!(p->Flags & PROFILE_RAMP_NEEDED)) {
        newFeed = p->SetpointFeed;
        p->Phase = PHASE_SLEW;
    } else if (const std::optional<CPVFloat> ramped = rampFeed(p)) {
        newFeed = *ramped;
    } else {
        return calcProfileUpdate(p);  // the final deceleration starts now
    }
    p->CurrentFeed = newFeed;
    if ((p->Mode & MOTION_MODE_TYPE_MASK) == MOTION_MODE_THREAD) {
        CalcThreadStepFeeds(p);
    } else {
        CalcStepFeeds(newFeed, p->Ratio, p->Axes, p->FeedSteps, p->RangeMask);
    }
    return true;
}

std::optional<CPVFloat> CStepper::rampFeed(Profile* p) {
    const std::uint32_t t = p->ThrottleAxis;
    const bool accelerating = p->Phase == PHASE_ACCEL;
    const bool started = p->Flags & PROFILE_STARTED;
    CPVFloat newFeed, axisFeed;
    if (started) {
        DRIVER_FEED_TRACE("calcProfileUpdate(): ProcessTime = %ld", static_cast<long>(beatElapsed));
        std::uint32_t dt = static_cast<std::uint32_t>(beatElapsed);
        if (dt > kMaxAccelTimeMs) {
            dt = kMaxAccelTimeMs;
            CPVTrace::Trace(TRACE_DEBUG, " --> Capping time for accel at %ld", static_cast<long>(dt));
        }
        axisFeed = p->CurrentFeed * p->Ratio[t];
        const CPVFloat dv = accel[t] * (CPVFloat(static_cast<std::int32_t>(dt)) / CPVFloat(1000));
        axisFeed = accelerating ? axisFeed + dv : axisFeed - dv;
        newFeed = axisFeed / p->Ratio[t];
        const bool reached =
            !usableStep(dv) || (accelerating ? newFeed >= p->SetpointFeed : newFeed <= p->SetpointFeed);
        if (reached) {
            newFeed = p->SetpointFeed;
            axisFeed = p->SetpointFeed * p->Ratio[t];
            if (p->Phase == PHASE_FINAL_DECEL) {
                p->Flags |= PROFILE_FINAL_DECEL_DONE;
            } else {
                DRIVER_FEED_TRACE(" >> Setpoint reached - SLEW starting");
                p->Phase = PHASE_SLEW;
            }
        }
    } else {
        newFeed = p->BaseFeed;
        axisFeed = p->BaseFeed * p->Ratio[t];
    }
    if (!(p->Flags & PROFILE_FINAL_DECEL_DONE)) {
        p->DecelSteps = ((axisFeed / accel[t]) * axisFeed / CPVFloat(2) * spu[t]).toInt32(CPVFloat::RoundUp);
        if (accelerating && started && profileInCompletionRange(p)) {
            DRIVER_FEED_TRACE("> Profile in Completion range during ACCEL!  Initiating DECEL");
            p->Phase = PHASE_FINAL_DECEL;
            setProfileTargetFeed(p, CPVFloat());
            return std::nullopt;
        }
    }
    return newFeed;
}

void CStepper::effectProfileUpdate(Profile* p) {
    if (p->Flags & PROFILE_FINAL_FEED_SENT) return;
    UpdateFeedSteps(p->FeedSteps, p->RangeMask, p->Axes);
    if (p->Flags & PROFILE_FINAL_DECEL_DONE) p->Flags |= PROFILE_FINAL_FEED_SENT;
}

void CStepper::CalcStepFeeds(CPVFloat feed, const CPVFloat* ratio, std::uint32_t axes, std::int32_t* feedSteps,
                             std::uint32_t& rangeMask) {
#if PRAVO_KERNEL_BUILD
    // The driver's engine builds the mask the other way round: an axis that
    // does not avoid resonance is in the range while its step period, in timer
    // ticks, is at least its minResFeed value.
    rangeMask = 0;
#else
    rangeMask = 0xFFFFFFFFu;
#endif
    if (feed < CPVFloat("0.00001")) {
        for (int i = 0; i < 8; ++i) feedSteps[i] = 0;
        return;
    }
    for (std::uint32_t i = 0; i < 8; ++i) {
        if (!hasAxis(axes, i)) continue;
        const CPVFloat v = ratio ? feed * ratio[i] : feed;
        feedSteps[i] = getAxisFeedStepsForFeed(i, v).toInt32(CPVFloat::RoundNearest);
#if PRAVO_KERNEL_BUILD
        if (!hasAxis(avoidResonanceAxes, i) && CPVFloat(feedSteps[i]) >= minResFeed[i]) rangeMask |= 1u << i;
#else
        if (!hasAxis(avoidResonanceAxes, i) && v >= minResFeed[i]) rangeMask &= ~(1u << i);
#endif
    }
}

void CStepper::CalcThreadStepFeeds(Profile* p) {
    const std::uint32_t m = p->MasterAxis;
    if (threadClock.isZero()) CPVTrace::AssertFailed(kModule, __LINE__);
    const std::int32_t f = (threadClock / (spu[m] * p->TargetFeed)).toInt32(CPVFloat::RoundNearest) / 2;
    CPVTrace::Trace(TRACE_DEBUG, "CalcThreadStepFeeds: FeedSteps = %ld, DistSteps = %ld", static_cast<long>(f),
                    static_cast<long>(p->AbsSteps[m]));
    for (std::uint32_t i = 0; i < 8; ++i) {
        if (!hasAxis(p->Axes, i)) continue;
        if (i == m || p->AbsSteps[i] == 0) {
            p->FeedSteps[i] = f;
            continue;
        }
        const std::int64_t product = static_cast<std::int64_t>(f) * p->AbsSteps[m];
        const std::int64_t d = p->AbsSteps[i];
        const std::int64_t q = (product + (product >= 0 ? d / 2 : -d / 2)) / d;
        p->FeedSteps[i] = static_cast<std::int32_t>(q > INT32_MAX ? INT32_MAX : (q < INT32_MIN ? INT32_MIN : q));
    }
    p->RangeMask = 0;
}

}  // namespace pravo
