// Axis positions on the card, backlash, the probe move and the card's
// shared values that report axis readings and versions.
#include <cmath>

#include "control/backends/nextmove/device/cnm.h"

#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {
// Moves axis positions between the program's logical axes and the card, which numbers and signs
// its axes differently: CardAxis gives the card's number and CardSign the factor applied on the
// way in and again on the way out. Calls to the wrapper are made under cardLock_. ReadPositions
// keeps its latest good readings in lastPositions_, and both position readers fall back on them
// when the card does not answer. The probe flag, the axis readings and one of the versions come
// from the card's numbered shared values.
constexpr double kEpsilon = 1e-9;
constexpr uint32_t kProbeWaitMs = 1000;
}  // namespace

void CNM::SetPositions(const double values[4]) {
    std::lock_guard card(cardLock_);
    for (int i = 0; i < motionAxes_ && i < 4; ++i) {
        const int c = CardAxis(i);
        CheckResultIfError(wrapper_.SetPosition(c, values[i] * CardSign(c)));
    }
}

void CNM::SetAxisPosition(int axis, double value) {
    if (axis < 0 || axis >= motionAxes_ || axis >= 4) return;
    std::lock_guard card(cardLock_);
    const int c = CardAxis(axis);
    CheckResultIfError(wrapper_.SetPosition(c, value * CardSign(c)));
}

// Shared value 1 is the probe flag, which ClearSharedValue1 resets to zero. A failed read counts
// as not triggered.
bool CNM::IsProbeTriggered() {
    std::lock_guard card(cardLock_);
    double flag = 0.0;
    return wrapper_.ReadSharedValue(1, &flag) == 0 && flag != 0.0;
}

uint8_t CNM::ReadPositions(double out[4]) {
    uint8_t changed = 0;
    for (int i = 0; i < motionAxes_ && i < 4; ++i) {
        // The lock is taken anew for each axis, so another thread can use the card between two
        // readings and the four values are not one snapshot.
        std::lock_guard card(cardLock_);
        const int c = CardAxis(i);
        double value = 0.0;
        if (wrapper_.GetPosition(c, &value) != 0) {
            out[i] = lastPositions_[i].load();
            continue;
        }
        out[i] = value * CardSign(c);
        // Bit i reports that axis i differs from its cached reading: changes on axes 0 and 2 give
        // 1 + 4 = 5. A failed read leaves both the cache and the bit alone.
        if (lastPositions_[i].exchange(out[i]) != out[i]) changed |= static_cast<uint8_t>(1u << i);
    }
    return changed;
}

double CNM::ReadAxisPosition(int axis) {
    if (axis < 0 || axis >= motionAxes_ || axis >= 4) return 0.0;
    std::lock_guard card(cardLock_);
    const int c = CardAxis(axis);
    double value = 0.0;
    if (wrapper_.GetPosition(c, &value) != 0) return lastPositions_[axis].load();
    return value * CardSign(c);
}

// The axes are checked before the deadline is, so a timeout of 0 still makes one full check. A
// failed read ends the wait with false and without the log line.
bool CNM::WaitInPosition(uint32_t timeout_ms) {
    const uint64_t deadline = platform::now_ms() + timeout_ms;
    for (;;) {
        int moving = -1;
        {
            // The card lock is left between the checks: the polling thread
            // keeps feeding and retiring meanwhile.
            std::lock_guard card(cardLock_);
            for (int i = 0; i < motionAxes_ && i < 4 && moving < 0; ++i) {
                int32_t idle = 0;
                if (wrapper_.GetIdle(CardAxis(i), &idle) != 0) return false;
                if (!idle) moving = i;
            }
        }
        if (moving < 0) return true;
        if (platform::now_ms() >= deadline) {
            platform::log_printf(platform::LOG_ERROR,
                                 "Axis %d not in position after %u ms: its position is read moving", moving,
                                 timeout_ms);
            return false;
        }
        platform::sleep_ms(2);
    }
}

void CNM::SetBacklash(const double distances[4]) {
    std::lock_guard card(cardLock_);
    for (int i = 0; i < motionAxes_ && i < 4; ++i) {
        const int c = CardAxis(i);
        // The distance serves here as a switch, compared by magnitude so that a negative one also
        // counts as on. A card axis whose parameter 313 reads 2 is kept off whatever the distance.
        bool on = std::fabs(distances[i]) > kEpsilon;
        int32_t comp = 0;
        if (wrapper_.GetParam313(c, &comp) == 0 && comp == 2) on = false;
        CheckResultIfError(wrapper_.SetParam38(c, on ? 1 : 0));
        if (on) CheckResultIfError(wrapper_.SetParam36(c, 30));
    }
}

// Both locks are held for the whole wait, up to about a second. The move carries buffer id 1, so
// an id of 0 on the same axis ends the wait. The result tells whether the last id read succeeded,
// not whether the probe touched; IsProbeTriggered reads the flag.
bool CNM::ProbeMove(double distance, double feed) {
    std::lock_guard card(cardLock_);
    std::lock_guard queue(queueLock_);
    const int c = CardAxis(2);
    CheckResultIfError(wrapper_.SetLatchInput(c, errorInput_));
    CheckResultIfError(wrapper_.SetLatchMode(c, 0));
    CheckResultIfError(wrapper_.SetMoveBufferID(c, 1));
    CheckResultIfError(wrapper_.SetFeedrate(c, feed / 60.0));
    CheckResultIfError(wrapper_.MoveRelative(c, distance * CardSign(c)));
    CheckResultIfError(wrapper_.SetParam152(c, false));
    CheckResultIfError(wrapper_.Go(c));
    platform::sleep_ms(10);
    const uint64_t deadline = platform::now_ms() + kProbeWaitMs;
    int32_t status = 0;
    for (;;) {
        int32_t id = 0;
        status = wrapper_.GetMoveBufferID(c, &id);
        if (status != 0 || id == 0 || platform::now_ms() >= deadline) break;
        platform::sleep_ms(1);
    }
    return status == 0;
}

double CNM::ReadAxisValue(int axis, bool clear) {
    std::lock_guard card(cardLock_);
    double value = 0.0;
    if (wrapper_.ReadSharedValue(CardAxis(axis) + 2, &value) != 0) return 0.0;
    // ClearSharedValue1 takes cardLock_ again on this thread, so the lock has to be recursive. If
    // the clearing fails, the value already read is dropped and 0.0 returned.
    if (clear && ClearSharedValue1() != 0) return 0.0;
    return value;
}

int32_t CNM::ClearSharedValue1() {
    std::lock_guard card(cardLock_);
    return wrapper_.WriteSharedValue(1, 0.0);
}

double CNM::ReadVersion(int which) {
    std::lock_guard card(cardLock_);
    if (which == 0) {
        int32_t version = 0;
        return wrapper_.GetFirmwareVersion(&version) == 0 ? version : 0;
    }
    if (which == 4) {
        double value = 0.0;
        return wrapper_.ReadSharedValue(kSharedResidentVersion, &value) == 0 ? static_cast<int>(value) : 0;
    }
    return 0;
}

}  // namespace nextmove
