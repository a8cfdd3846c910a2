// The input side of the polling cycle: reading the card, mapping the
// inputs into the status image, and the standard input handler.
#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/shared/input_code.h"
#include "platform/log/logger.h"

namespace nextmove {

namespace {

// Runs one polling cycle: the card's digital word, analog channels and CAN inputs are read into
// raw copies, mapped into status_, and then worked on by the input handler. The standard handler
// derives further status bits, compares the image with the one saved in the cycle before, and acts
// on the differences. Its order matters: derived bits come first, then the change sets, then the
// reactions, and the saved images are replaced last. Timed steps are tied to status bits, so the
// end of a delay shows up as a change like that of an input.
constexpr int kDprInputWord = 280;
constexpr int kDprAdcBase = 272;
constexpr uint32_t kReadBackMs = 250;

}  // namespace

bool CNM::InputValue(int n, int32_t entry) {
    // Entries count from 1 while bits count from 0, so entry 1 is bit 0 and entry 24 is bit 23.
    if (entry >= 1 && entry <= 24) return (rawInputs_.load() >> (entry - 1)) & 1u;
    // Bits 5 and 6 of the entry pick the node slot and the low five bits the input. Entry 170
    // gives slot 1 (170 >> 5 is 5, and 5 & 3 is 1) and bit 10.
    if (entry >= 128 && entry <= 255) return (canIn_[(entry >> 5) & 3] >> (entry & 31)) & 1u;
    return input_code_value(entry, n, {status_, output_}, OutputOperand::FirstByte,
                            [this](int out, bool on) { SetOutput(out, on); });
}

bool CNM::PollInputs() {
    // The card is read before the image lock is taken for the rest of the cycle, so users of the
    // image do not wait for the whole card read.
    ReadCardInputs();
    {
        std::lock_guard image(inputLock_);
        // Pulses come before the mapping and the handler, so a status bit set by one is seen in
        // this same cycle.
        FirePulses();
        MapInputs();
        for (auto& channel : config_.adc) channel->Update(analog_, analogBits_, status_);
        if (inputHandler_) inputHandler_(*this);
    }
    const bool fault = DetectFaults();
    // Holds are released only in a cycle that finds no fault.
    if (!fault) ReleaseFaultHolds();
    return fault;
}

void CNM::ReadCardInputs() {
    std::lock_guard card(cardLock_);
    uint32_t word = 0;
    // On a failed read the last good word stays in use.
    if (CheckResultIfError(wrapper_.ReadDpr(kDprInputWord, &word)) == 0) rawInputs_ = word;
    for (int channel = 0; channel < 8; ++channel) {
        const int32_t mode = config_.adcModes[channel];
        // Mode 4 takes the channel out of the polling, and its analog_ value is left as it is.
        if (mode == 4) continue;
        uint16_t value = 0;
        if (CheckResultIfError(wrapper_.ReadDprShort(kDprAdcBase + channel, &value)) != 0) continue;
        std::lock_guard image(inputLock_);
        // Modes whose low three bits are 2 or more are shifted up by 2048, and the cast wraps at
        // 16 bits. A raw 0xF800, which is -2048 as a signed value, becomes 0, and a raw 0 becomes
        // 2048.
        analog_[channel] = static_cast<uint16_t>(value + ((mode & 7) >= 2 ? 2048 : 0));
    }
    for (int node = 0; node < 4; ++node) {
        if (!config_.canInNodes[node]) continue;
        int32_t inputs = 0;
        const int32_t status = wrapper_.ReadCanInputs(config_.canInNodes[node], &inputs);
        // Status 22 is passed over without a report, and like other failures it leaves the node's
        // last word in place.
        if (status == 0)
            canIn_[node] = static_cast<uint32_t>(inputs);
        else if (status != 22)
            CheckResult(status);
    }
    // The hook runs with the card lock held and before the mapping, so raw values it changes are
    // used in this cycle.
    if (preInputHook_) preInputHook_(*this);
}

void CNM::MapInputs() {
    // The order shows when an entry reads status_ back: it sees higher numbers as mapped in this
    // pass and lower ones as they were before it.
    for (int n = 511; n >= 0; --n) {
        const int32_t entry = config_.inMap[n];
        // Unmapped bits are not touched, which lets bits kept by the handler and the pulses, such
        // as 222, last from cycle to cycle.
        if (entry == 0) continue;
        bool value = InputValue(n, entry);
        if (config_.inputInvert.Test(n)) value = !value;
        status_.Set(n, value);
    }
}

bool CNM::IsCanInputOn(int bit) const {
    if (bit < 128 || bit > 255) return false;
    return (canIn_[(bit >> 5) & 3] >> (bit & 31)) & 1u;
}

// Asks the card now instead of using the last poll, and only for inputs mapped to entries 1 to 24.
// The result is the raw level, without inputInvert, and status_ is not updated. False also stands
// for an unmapped input or a failed read.
bool CNM::ReadInput(int input) {
    if (input < 0 || input >= 512) return false;
    const int32_t entry = config_.inMap[input];
    if (entry < 1 || entry > 24) return false;
    std::lock_guard card(cardLock_);
    uint32_t word = 0;
    if (CheckResultIfError(wrapper_.ReadDpr(kDprInputWord, &word)) != 0) return false;
    rawInputs_ = word;
    return (word >> (entry - 1)) & 1u;
}

void CNM::RecomputeChanges() {
    statusChanges_.Xor(prevStatus_, status_);
    outputChanges_.Xor(prevOutput_, output_);
}

void CNM::StandardInputHandler(CNM& d) {
    BitSet512& s = d.status_;
    uint16_t word = 0;
    for (int i = 0; i < 16; ++i) word |= static_cast<uint16_t>(s.Test(96 + i) ? 1u << i : 0u);
    // The mask keeps bits 0 to 2 (status 96 to 98) and 8 to 10 (status 104 to 106). The same two
    // groups feed the summary bits 109 and 108.
    d.limitWord_ = word & 0x707;
    s.Set(108, s.Test(104) || s.Test(105) || s.Test(106));
    s.Set(109, s.Test(96) || s.Test(97) || s.Test(98));
    const bool airSpindle = (d.options_ & 0x4) && !(d.config_.flags & 0x2) && (d.output_.Test(0) || s.Test(222));
    s.Set(4, s.Test(123) || airSpindle);
    // The slot's bit is cleared once the value is used, so an override set from elsewhere is not
    // overwritten until the channel flags a new value. A reading of 5000 gives an override of 50.
    if (d.analogBits_.Test(kAnalogFeedSlot)) {
        d.SetFeedOverride(d.analog_[kAnalogFeedSlot] / 100.0);
        d.analogBits_.Set(kAnalogFeedSlot, false);
    }
    if (d.analogBits_.Test(kAnalogSpindleSlot)) {
        d.SetSpindleOverride(d.analog_[kAnalogSpindleSlot] / 100.0);
        d.analogBits_.Set(kAnalogSpindleSlot, false);
    }
    // Bit 511 goes off only when all six masked bits are on at once; CanSetOutput then refuses to
    // switch anything on.
    s.Set(511, d.limitWord_ != 0x707);
    // Must follow the derived bits above, or their changes would not be in the change sets.
    d.RecomputeChanges();
    d.SpindleOutputChanged();
    if (!d.statusChanges_.IsEmpty()) d.StatusChanges();
    for (auto& timer : d.inputTimers_) timer->Run(s, d.statusChanges_);
    d.prevStatus_ = s;
    d.prevOutput_ = d.output_;
}

void CNM::SpindleOutputChanged() {
    if (!outputChanges_.Test(0)) return;
    if (output_.Test(0)) {
        // A spindle that starts again withdraws an unlock still waiting for the stop.
        doorUnlockPending_ = 0;
        StartPulse(static_cast<uint32_t>(config_.spinUpTime), 122);
        if (options_ & 0x4) SetOutput(4, true);
    } else {
        // Without the cancel, a spin-up still being timed could set bit 122 after the spindle was
        // switched off.
        CancelPulse(122);
        status_.Set(122, false);
        status_.Set(121, false);
        if (!RunActive()) UnlockDoor();
    }
}

// Steps that act only on changes of the status image.
void CNM::StatusChanges() {
    BitSet512& s = status_;
    if (statusChanges_.Test(113)) {
        if (s.Test(113)) {
            // Bit 222 follows 113 on at once but may lag behind it going off, by spindleStopDelay.
            // With no delay configured it drops together with 113.
            s.Set(222, true);
        } else if (config_.spindleStopDelay) {
            s.Set(222, true);
            s.Set(223, false);
            StartPulse(static_cast<uint32_t>(config_.spindleStopDelay), 223);
        } else {
            s.Set(222, false);
        }
    }
    // When the delay is over, 222 takes the present state of 113, so a 113 that came back on in
    // the meantime keeps it on.
    if (statusChanges_.Test(223) && s.Test(223)) s.Set(222, s.Test(113));
    // Bit 222 may have changed just above; comparing again lets the steps below act on it in this
    // cycle.
    RecomputeChanges();
    if (statusChanges_.IsEmpty()) return;
    // A run whose queue is not held still moves (pausing or in feed hold
    // included): the door stays locked until it is held or ends.
    const bool runMoving = RunActive() && !IsHeld();
    if (statusChanges_.Test(222) && !s.Test(222)) {
        // Completes what UnlockDoor put off while 222 was on. If the run still moves, the request
        // stays pending.
        if (doorUnlockPending_ && !runMoving) {
            doorUnlockPending_ = 0;
            SetOutput(102, false);
        }
        if (options_ & 0x4) SetOutput(4, false);
    }
    // A pause still under way waits for the move in the card to end: Cycle
    // Stop holds the feed at once.
    if (statusChanges_.Test(33) && s.Test(33) && runMoving && !s.Test(0)) {
        platform::log_message(platform::LOG_VERBOSE, "CycleStop detected - Feedhold being requested");
        // Both requests are set under one lock, so whoever takes pauseLock_ cannot find one
        // without the other.
        std::lock_guard pause(pauseLock_);
        pauseRequested_ = 1;
        feedHoldRequested_ = 1;
    }
    if (statusChanges_.Test(120) && s.Test(120)) {
        // Bit 120 drives the periodic read-back: it is cleared here and timed again for 250 ms, so
        // each time it comes on leads to the next one.
        PollOutputs(false);
        s.Set(120, false);
        StartPulse(kReadBackMs, 120);
    }
    if (statusChanges_.Test(122) || statusChanges_.Test(114)) {
        // Bit 121 needs 122, and also 114 when option 0x1 is set. Without that option 114 is
        // ignored.
        s.Set(121, s.Test(122) && (!(options_ & 0x1) || s.Test(114)));
    }
    if (statusChanges_.Test(32)) {
        if (!s.Test(32)) {
            CancelPulse(124);
            s.Set(124, false);
        } else if (s.Test(511) && !s.Test(117)) {
            StartPulse(1000, 124);
        }
    }
    // Latched on the rising edge: the bit going off again does not clear the fault here.
    if (statusChanges_.Test(31) && s.Test(31)) faults_ |= NM_FAULT_STATUS31;
}

}  // namespace nextmove
