#include "control/backends/nextmove/device/nm_spindle_xt.h"

namespace nextmove {

namespace {
constexpr int kRunForward = 107, kRunReverse = 8, kSpindleOutput = 0;
constexpr int kOpenLoopChannel = 3;
}  // namespace

int CXT45KSpindle::Initialize(const NMConfig& config) {
    minOutput_ = config.minSpindleOutput;
    if (closedLoop_) ConfigureClosedLoopAxis();
    ReadWarmupSettings();
    return 1;
}

// The high-speed drive has one output per direction: the other direction's
// output goes off before the wanted one comes on, and both go off to stop.
// A cold spindle runs no faster than its safe cold speed.
int CXT45KSpindle::SetSpeed(int value, int forward) {
    CNM& d = *owner;
    if (tracking_) {
        const int cold = MaxSafeColdValue();
        if (!d.IsStatusBitSet(BIT_WARMED) && AtOrBeyond(value, cold)) value = cold;
        d.SetStatusBit(BIT_AT_WARMING_SPEED, AtOrBeyond(value, static_cast<int>(d.SpeedToOutput(minWarming_))));
    }
    const bool stopping = (closedLoop_ ? value == minOutput_ : value == 0) || !d.IsOutputOn(kSpindleOutput);
    if (d.IsOutputOn(kRunForward) && (!forward || stopping)) d.SetOutput(kRunForward, false);
    if (d.IsOutputOn(kRunReverse) && (forward || stopping)) d.SetOutput(kRunReverse, false);
    if (!stopping) {
        const int wanted = forward ? kRunForward : kRunReverse;
        if (!d.IsOutputOn(wanted)) d.SetOutput(wanted, true);
    }
    if (closedLoop_)
        d.CheckResultIfError(d.Wrapper().SetParam322(kClosedLoopSpindleAxis, forward ? -value : value));
    else
        d.CheckResultIfError(d.Wrapper().SetDacOutput(kOpenLoopChannel, value));
    return 1;
}

// Drive values compare in the direction of higher speed, which is downwards
// on a drive whose value at the lowest speed is above that at the highest.
bool CXT45KSpindle::AtOrBeyond(int value, int limit) const {
    if (value == limit) return true;
    const NMConfig& c = owner->Config();
    const bool upwards = owner->SpeedToOutput(static_cast<uint32_t>(std::max(0, c.minSpindleSpeed))) <
                         owner->SpeedToOutput(static_cast<uint32_t>(std::max(0, c.maxSpindleSpeed)));
    return upwards ? value > limit : value < limit;
}

}  // namespace nextmove
