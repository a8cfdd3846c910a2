#include "control/backends/nextmove/device/nm_spindle_xt.h"

namespace nextmove {

namespace {
constexpr int kRunForward = 107, kRunReverse = 8, kSpindleOutput = 0;
constexpr int kOpenLoopChannel = 3;
}  // namespace

int CXT45KSpindle::Initialize(const NMConfig& config) {
    minOutput_ = config.minSpindleOutput;
    if (closedLoop_) ConfigureClosedLoopAxis();
    return 1;
}

// The high-speed drive has one output per direction: the other direction's
// output goes off before the wanted one comes on, and both go off to stop.
int CXT45KSpindle::SetSpeed(int value, int forward) {
    CNM& d = *owner;
    const bool stopping = (closedLoop_ ? value == minOutput_ : value == 0) || !d.IsOutputOn(kSpindleOutput);
    if (d.IsOutputOn(kRunForward) && (!forward || stopping)) d.SetOutput(kRunForward, false);
    if (d.IsOutputOn(kRunReverse) && (forward || stopping)) d.SetOutput(kRunReverse, false);
    if (!stopping) {
        const int wanted = forward ? kRunForward : kRunReverse;
        if (!d.IsOutputOn(wanted)) d.SetOutput(wanted, true);
    }
    if (closedLoop_) d.CheckResultIfError(d.Wrapper().SetParam322(kClosedLoopSpindleAxis, forward ? -value : value));
    else d.CheckResultIfError(d.Wrapper().SetDacOutput(kOpenLoopChannel, value));
    return 1;
}

}  // namespace nextmove
