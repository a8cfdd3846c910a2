// Fault detection of the polling cycle: limit switches, E-stop, door,
// power, encoder, amplifiers, air pressure, spindle, and the card's own
// error words in its system block.
#include <cstring>

#include "control/backends/nextmove/device/cnm.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

constexpr uint32_t kSystemCheckMs = 1000;
constexpr uint32_t kUnknownAxisErrors = 0x20418;
constexpr uint32_t kFollowingError = 0x20;
// Marks the spindle load deadline as not running; it is also the member's initial value.
constexpr uint32_t kDisarmed = 0xFFFFFFFFu;

using platform::LOG_ERROR;
using platform::LOG_VERBOSE;
using platform::LOG_WARNING;

}  // namespace

// Returns true if this cycle found a fault, while faults_ keeps its flags until ClearFaults. Most
// checks need a status bit that has just changed; the limit, spindle load and system block checks
// run even when no status bit changed.
bool CNM::DetectFaults() {
    bool fault = false;
    // Drops limits already held for the first three axes, so a standing limit is reported once.
    // With limitWord_ 0x0101 and heldFault_ 0x0001, only 0x0100 is new.
    const uint16_t newLimits = limitWord_ & static_cast<uint16_t>(~(heldFault_ & 0x707));
    if (newLimits) {
        HoldFaultedAxes();
        // Only the first limit is classified, and the low byte wins: new limits of 0x0101 raise
        // NM_FAULT_LIMIT alone.
        if (!(faults_.load() & (NM_FAULT_LIMIT | NM_FAULT_LIMIT_HIGH))) {
            faults_ |= (newLimits & 0xFF) ? NM_FAULT_LIMIT : NM_FAULT_LIMIT_HIGH;
        }
        fault = true;
    }
    const BitSet512& s = status_;
    const BitSet512& c = statusChanges_;
    const auto raise = [&](uint32_t flag, platform::LogLevel level, const char* text) {
        platform::log_message(level, text);
        faults_ |= flag;
        fault = true;
    };
    if (!c.IsEmpty()) {
        if (c.Test(0) && s.Test(0)) raise(NM_FAULT_ESTOP, LOG_VERBOSE, "Estop Pressed");
        if (c.Test(1) && s.Test(1)) {
            platform::log_message(LOG_VERBOSE, "Door Opened");
            std::lock_guard card(cardLock_);
            if (!(mode_.load() & NM_MODE_DOOR_ALLOWED)) {
                // With output 101 or 112 on, the opening is accepted and the mode bit remembers
                // that until the door closes. Otherwise it is a fault, and unless drives are kept,
                // the stop input of the first axis moves to errorInput_.
                if (output_.Test(101) || output_.Test(112)) {
                    mode_ |= NM_MODE_DOOR_ALLOWED;
                } else {
                    faults_ |= NM_FAULT_DOOR;
                    if (!KeepDrives()) CheckResultIfError(wrapper_.SetStopInput(CardAxis(0), errorInput_));
                    fault = true;
                }
            }
        } else if (c.Test(1)) {
            platform::log_message(LOG_VERBOSE, "Door Closed");
            mode_ &= ~NM_MODE_DOOR_ALLOWED;
            if (!(options_ & 0x210) && !KeepDrives()) {
                std::lock_guard card(cardLock_);
                CheckResultIfError(wrapper_.SetStopInput(CardAxis(0), config_.inMap[1] - 1));
            }
        }
        if (c.Test(511)) {
            if (!s.Test(511)) {
                raise(NM_FAULT_POWER, LOG_WARNING, "Machine Power Lost");
                SetHomed(false);
            } else {
                PollOutputs(false);
            }
            // Done on both edges of the power bit, so neither a pending pulse nor a set bit 124
            // carries over.
            CancelPulse(124);
            status_.Set(124, false);
        }
        if (c.Test(117) && s.Test(117)) {
            raise(NM_FAULT_SHUTDOWN, LOG_WARNING, "Machine Shutdown Detected");
            SetHomed(false);
        }
        // Gates the checks below, so that a loss of power is not also reported as encoder,
        // amplifier, air or spindle faults.
        const bool power = s.Test(511);
        if (power && c.Test(116) && s.Test(116)) {
            raise(NM_FAULT_ENCODER, LOG_ERROR, "Encoder Error Detected");
            SetHomed(false);
        }
        // This and the two spindle checks below test the state, not its change, so a standing
        // condition is raised again in any cycle where some status bit changes.
        if (power && !s.Test(3) && output_.Test(110))
            raise(NM_FAULT_AMP_ENABLE, LOG_ERROR, "Amp Enable Error Detected");
        // Bit 4 going off means the air pressure was lost. The option bits select which of the two
        // air checks apply, and each also depends on the state of its output.
        if (power && c.Test(4) && !s.Test(4)) {
            if ((options_ & 0x8) && !output_.Test(3)) {
                raise(NM_FAULT_VISE_AIR, LOG_WARNING, "Insufficient Vise Air Pressure Detected");
            }
            if ((options_ & 0x4) && output_.Test(0) && !(config_.flags & 0x1)) {
                raise(NM_FAULT_HSS_AIR, LOG_WARNING, "Insufficient HSS/Air Curtain Air Pressure Detected");
            }
        }
        if (power && s.Test(125)) raise(NM_FAULT_SPINDLE_HOT, LOG_ERROR, "Spindle Too Hot Error!");
        if (power && s.Test(126)) raise(NM_FAULT_SPINDLE, LOG_ERROR, "Spindle Fault Detected!");
    }
    // Outside the change block because the deadline usually passes in a cycle without changes.
    // With an overload time of 2000, a rise at tick 10000 faults from tick 12000 on. If the bit
    // drops earlier nothing is raised, and the next rise sets a new deadline.
    if (s.Test(115)) {
        const uint32_t now = platform::tick_count();
        if (c.Test(115)) spindleLoadDeadline_ = now + static_cast<uint32_t>(config_.spindleOverloadTime);
        if (spindleLoadDeadline_ != kDisarmed && now >= spindleLoadDeadline_) {
            raise(NM_FAULT_SPINDLE_LOAD, LOG_ERROR, "Spindle Load Exceeded");
            spindleLoadDeadline_ = kDisarmed;
        }
    }
    // Called even when a fault was already found, so the card's error words are still read and
    // cleared.
    if (CheckSystemBlock()) fault = true;
    return fault;
}

// Once a second (every cycle while an amplifier enable error stands): the
// card's miscellaneous and per-axis error words.
bool CNM::CheckSystemBlock() {
    const uint32_t now = platform::tick_count();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 is
    // 512 ms. systemChecked_ lets the first call through whatever the tick value.
    if (systemChecked_ && now - lastSystemCheck_ < kSystemCheckMs && !(faults_.load() & NM_FAULT_AMP_ENABLE))
        return false;
    systemChecked_ = true;
    lastSystemCheck_ = now;
    std::lock_guard card(cardLock_);
    uint8_t block[104] = {};
    if (CheckResultIfError(wrapper_.ReadSystemBlock(block)) != 0) return false;
    uint32_t words[26];
    std::memcpy(words, block, sizeof(words));
    // A zero first word means there is nothing to evaluate, and the block is not written back.
    if (words[0] == 0) return false;
    bool fault = false;
    // Only bits not in the last logged word count as new: 0x1 seen and 0x5 read gives 0x4. These
    // errors are logged but do not make the function return true.
    const uint32_t fresh = words[1] & ~seenMiscErrors_;
    if (fresh) {
        platform::log_printf(platform::LOG_ERROR, "Misc. Error: 0x%lx (new = 0x%lx)",
                             static_cast<unsigned long>(words[1]), static_cast<unsigned long>(fresh));
        seenMiscErrors_ = words[1];
    }
    for (int card = 0; card < kCardAxes; ++card) {
        const uint32_t error = words[2 + card];
        // The words are in card axis order but the fault flags are in logical order: a following
        // error on logical axis 2 sets 0x40000.
        const int axis = LogicalAxis(card);
        if (error & kFollowingError) {
            faults_ |= NM_FAULT_FOLLOWING << axis;
            fault = true;
        }
        if (error & kUnknownAxisErrors) {
            faults_ |= NM_FAULT_AXIS_OTHER;
            platform::log_printf(platform::LOG_ERROR, "Unknown Axis Error (%ld) on Axis %d ", static_cast<long>(error),
                                 axis);
            fault = true;
        }
    }
    // Zeroing the block on the card keeps the same errors from being reported again at the next
    // check. The card lock is held from the read to this write.
    std::memset(block, 0, sizeof(block));
    CheckResultIfError(wrapper_.WriteSystemBlock(block));
    return fault;
}

// The word must be heldFault_ or heldHoming_, passed by reference, and axis must be 0 to 7 to fit
// its 16 bits. For axis 1, which 1 selects 0x200 and any other value 0x002. The card is told only
// when the axis goes from no hold to some hold or back, so releasing a homing hold leaves an axis
// stopped that a fault still holds.
void CNM::ChangeHold(uint16_t& word, int axis, int which, bool hold) {
    const uint16_t bit = static_cast<uint16_t>(which == 1 ? 0x100u << axis : 1u << axis);
    const uint16_t axisBits = static_cast<uint16_t>(0x101u << axis);
    const bool wasHeld = ((heldFault_ | heldHoming_) & axisBits) != 0;
    word = hold ? (word | bit) : (word & ~bit);
    const bool isHeld = ((heldFault_ | heldHoming_) & axisBits) != 0;
    std::lock_guard card(cardLock_);
    if (!wasHeld && isHeld) CheckResultIfError(wrapper_.SetParam250(CardAxis(axis), 0));
    if (wasHeld && !isHeld) CheckResultIfError(wrapper_.SetParam250(CardAxis(axis), 2));
}

void CNM::HoldAxisForFault(int axis, int which, bool hold) { ChangeHold(heldFault_, axis, which, hold); }

void CNM::HoldAxisForHoming(int axis, int which, bool hold) { ChangeHold(heldHoming_, axis, which, hold); }

// Adds a hold for each active limit not yet held; DetectFaults relies on this to stop seeing that
// limit as new.
void CNM::HoldFaultedAxes() {
    for (int axis = 0; axis < 3; ++axis) {
        if ((limitWord_ & (0x100u << axis)) && !(heldFault_ & (0x100u << axis))) HoldAxisForFault(axis, 1, true);
        if ((limitWord_ & (1u << axis)) && !(heldFault_ & (1u << axis))) HoldAxisForFault(axis, 2, true);
    }
}

// Releases only holds whose limit has cleared. DetectFaults just adds holds, so an axis stays held
// after leaving its switch until a release is called for.
void CNM::ReleaseFaultHolds() {
    for (int axis = 0; axis < 3; ++axis) {
        if ((heldFault_ & (0x100u << axis)) && !(limitWord_ & (0x100u << axis))) HoldAxisForFault(axis, 1, false);
        if ((heldFault_ & (1u << axis)) && !(limitWord_ & (1u << axis))) HoldAxisForFault(axis, 2, false);
    }
}

}  // namespace nextmove
