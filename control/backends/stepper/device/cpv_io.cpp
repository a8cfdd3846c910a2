// The stepper device's inputs and outputs by function number: the input
// pass (card inputs through the input codes, virtual inputs and edges),
// the faults it raises once each, output switching with its interlocks,
// the drive power sequence and the delayed inputs.
#include <cstdio>

#include "control/backends/shared/input_code.h"
#include "control/backends/stepper/device/cpv.h"
#include "control/backends/stepper/device/pv_api.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace stepper {

namespace {

constexpr int kOptionSpindleSensor = 0x1;
constexpr int kOptionVise = 0x8;
constexpr int kOptionDoor = 0x10;

}  // namespace

// Input lock held.
bool CPV::EvaluateCode(int32_t code, int function) {
    // Codes 1 to 64 name raw card bits directly, so code 5 reads bit 4. The remaining codes go to
    // input_code_value, which can switch outputs through the callback.
    if (code >= 1 && code <= 64) return (rawInputs_ >> (code - 1)) & 1;
    return input_code_value(code, function, {inputs_, outputs_}, OutputOperand::LowWord,
                            [this](int out, bool on) { SetOutput(out, on); });
}

// Returns true when CheckFaults added a fault flag in this pass. The card is read under the device
// lock and the image rebuilt under the input lock, which is released again before CheckFaults
// runs.
bool CPV::InputPass() {
    {
        std::lock_guard device(deviceLock_);
        uint64_t raw = 0;
        pv_check(Card().getInputs(&raw), "getInputs");
        rawInputs_ = raw;
    }
    {
        std::lock_guard input(inputLock_);
        // Expired timers are served first, so the inputs they turn on count as edges in this same
        // pass.
        ServeTimers();
        for (int n = 511; n >= 0; --n) {
            const int32_t code = config_.inMap[n];
            // A function with code 0 keeps its bit, which leaves it to the timers and the derived
            // inputs.
            if (code == 0) continue;
            inputs_.Set(n, EvaluateCode(code, n) != config_.inputInvert.Test(n));
        }
        DeriveInputs();
    }
    const bool raised = CheckFaults();
    if (!raised && limitLatches_) ReleaseLimitLatches();
    ++inputPasses_;
    return raised;
}

// The caller holds the input lock. StartTimer and CancelTimer take it again, so it has to be
// recursive.
void CPV::DeriveInputs() {
    uint16_t limits = 0;
    for (int i = 0; i < 3; ++i) {
        // Inputs 96 to 98 fill bits 0 to 2 and inputs 104 to 106 fill bits 8 to 10. With 97 and
        // 104 on, limits is 0x102.
        if (inputs_.Test(96 + i)) limits |= static_cast<uint16_t>(1u << i);
        if (inputs_.Test(104 + i)) limits |= static_cast<uint16_t>(0x100u << i);
    }
    limitBits_ = limits;
    inputs_.Set(108, (limits & 0x700) != 0);
    inputs_.Set(109, (limits & 0x7) != 0);
    inputs_.Set(3, inputs_.Test(121));
    inputs_.Set(117, limits != 0x707);  // all six on: the switches read active without power
    // The comparison comes after the bits above are derived, so that they produce edges too.
    changedInputs_.Xor(inputs_, previousInputs_);
    changedOutputs_.Xor(outputs_, previousOutputs_);
    if (changedOutputs_.Test(0)) {
        if (outputs_.Test(0)) {
            StartTimer(static_cast<uint32_t>(config_.spinUpMs), 120);
        } else {
            CancelTimer(120);
            inputs_.Set(120, false);
            // Input 119 is cleared directly, because clearing 120 here comes after the edges were
            // taken and may not show up as a change.
            inputs_.Set(119, false);
        }
    }
    if (!changedInputs_.IsEmpty()) {
        // Input 222 copies 113 only when 113 changes or 223 rises. The edges are then taken again
        // so that a change of 222 is seen in this pass.
        if (changedInputs_.Test(113) || (changedInputs_.Test(223) && inputs_.Test(223)))
            inputs_.Set(222, inputs_.Test(113));
        changedInputs_.Xor(inputs_, previousInputs_);
    }
    if (!changedInputs_.IsEmpty()) {
        const auto rose = [&](int n) { return changedInputs_.Test(n) && inputs_.Test(n); };
        // Only the request flags are set here. StepLocked acts on them right after its input pass,
        // in the same step, unless the manual queue is active.
        if (rose(33) && (mode_.load() & PV_MODE_RUN) && !IsPaused() && !inputs_.Test(0)) {
            platform::log_message(platform::LOG_VERBOSE, "CycleStop detected - Feedhold being requested");
            pauseRequested_ = true;
            holdRequested_ = true;
        }
        if (rose(118)) {
            // The input must go off before the timer starts, since StartTimer does nothing for an
            // input that is already on. When the 250 ms are over, ServeTimers turns it on again.
            inputs_.Set(118, false);
            StartTimer(250, 118);
        }
        // Input 119 needs the spin-up delay to be over (120) and, with the sensor option, input
        // 114 as well.
        if (changedInputs_.Test(120) || changedInputs_.Test(114))
            inputs_.Set(119, inputs_.Test(120) && (!(options_ & kOptionSpindleSensor) || inputs_.Test(114)));
        // Input 124 comes on once 32 has been on for 1000 ms. Letting go of 32 earlier cancels the
        // delay.
        if (changedInputs_.Test(32)) {
            if (!inputs_.Test(32)) {
                CancelTimer(124);
                inputs_.Set(124, false);
            } else if (inputs_.Test(117)) {
                StartTimer(1000, 124);
            }
        }
        if (rose(31)) RaiseFault(PV_FAULT_OPERATOR);
    }
}

bool CPV::CheckFaults() {
    const uint32_t before = faults_.load();
    // Switches masked by a home search or already latched are ignored. With limitBits_ at 0x102
    // and homingLatches_ at 0x002, fresh is 0x100 and the positive limit fault is raised.
    const uint16_t fresh = static_cast<uint16_t>(limitBits_.load() & ~homingLatches_ & ~limitLatches_);
    if (fresh) {
        limitLatches_ |= fresh;
        if (!(faults_ & (PV_FAULT_NEG_LIMIT | PV_FAULT_POS_LIMIT)))
            RaiseFault((fresh & 0x7) ? PV_FAULT_NEG_LIMIT : PV_FAULT_POS_LIMIT);
    }
    const auto changed = [&](int n) { return changedInputs_.Test(n); };
    const auto on = [&](int n) { return inputs_.Test(n); };
    if (!changedInputs_.IsEmpty()) {
        if (changed(0) && on(0)) {
            platform::log_message(platform::LOG_VERBOSE, "Estop Pressed");
            RaiseFault(PV_FAULT_ESTOP);
            // SetOutput leaves the output image alone for map entries outside 0 to 32, so the bit
            // for 104 is cleared directly.
            std::lock_guard input(inputLock_);
            outputs_.Set(104, false);
        }
        if (changed(1)) {
            std::lock_guard device(deviceLock_);
            if (on(1)) {
                platform::log_message(platform::LOG_VERBOSE, "Door Opened");
                // With output 101 on, an open door only sets the request flag; otherwise it is a
                // fault. Closing the door withdraws the request.
                if (!(mode_.load() & PV_MODE_DOOR_REQUESTED)) {
                    if (outputs_.Test(101))
                        mode_ |= PV_MODE_DOOR_REQUESTED;
                    else
                        RaiseFault(PV_FAULT_DOOR);
                }
            } else {
                platform::log_message(platform::LOG_VERBOSE, "Door Closed");
                mode_ &= ~PV_MODE_DOOR_REQUESTED;
            }
        }
        if (changed(117)) {
            if (!on(117)) {
                platform::log_message(platform::LOG_WARNING, "Machine Power Lost");
                RaiseFault(PV_FAULT_POWER);
            }
            CancelTimer(124);
            std::lock_guard input(inputLock_);
            inputs_.Set(124, false);
        }
        if (on(117)) {
            if (changed(3) && !on(3) && (options_ & kOptionVise) && !outputs_.Test(3)) {
                platform::log_message(platform::LOG_WARNING, "Insufficient Vise Air Pressure Detected");
                RaiseFault(PV_FAULT_VISE_AIR);
            }
            // Inputs 125 and 126 are tested by level, not by edge. RaiseFault ignores a flag that
            // is already set, so a lasting signal does not abort again.
            if (on(125)) {
                platform::log_message(platform::LOG_ERROR, "Spindle Too Hot Error!");
                RaiseFault(PV_FAULT_SPINDLE_HOT);
            }
            if (on(126)) {
                platform::log_message(platform::LOG_ERROR, "Spindle Fault Detected!");
                RaiseFault(PV_FAULT_SPINDLE);
            }
        }
    }
    if (on(115)) {
        const uint64_t now = platform::now_ms();
        if (changed(115)) {
            // The rise of 115 arms a deadline. With spindleOverloadMs at 2000 and a rise at 10000,
            // the first pass at or after 12000 raises the fault, and -1 then disarms it until the
            // next rise.
            loadDeadline_ = static_cast<int64_t>(now + static_cast<uint64_t>(config_.spindleOverloadMs));
        } else if (loadDeadline_ >= 0 && now >= static_cast<uint64_t>(loadDeadline_)) {
            platform::log_message(platform::LOG_ERROR, "Spindle Load Exceeded");
            RaiseFault(PV_FAULT_SPINDLE_LOAD);
            loadDeadline_ = -1;
        }
    }
    {
        // The snapshots come last, because the edge tests above still need the state of the pass
        // before.
        std::lock_guard input(inputLock_);
        previousInputs_ = inputs_;
        previousOutputs_ = outputs_;
    }
    return faults_.load() != before;
}

// Drops the latch of each switch that has gone off, so touching it again counts as fresh.
// InputPass calls this only when CheckFaults raised nothing.
void CPV::ReleaseLimitLatches() { limitLatches_ &= limitBits_.load(); }

// The flag is set before the abort, so a repeated call with the same flag returns at once while it
// stays set.
void CPV::RaiseFault(uint32_t flag) {
    if (faults_.load() & flag) return;
    faults_ |= flag;
    Abort(true);
}

// Outputs and interlocks.

bool CPV::IsFunctionAllowed(int n, bool on) const {
    std::lock_guard input(inputLock_);
    if (on && !inputs_.Test(117)) return false;
    switch (n) {
    case 0: return !outputs_.Test(100) && !inputs_.Test(125);
    case 3: return (options_ & kOptionVise) != 0;
    case 100: return inputs_.Test(3) && !inputs_.Test(222);
    case 101: return (options_ & kOptionDoor) != 0;
    // Output 102 may go off only while output 0 and input 222 are both off.
    case 102: return on || (!outputs_.Test(0) && !inputs_.Test(222));
    default: return true;
    }
}

// Returns 1 even when the number is out of range or an interlock refuses, so the result does not
// tell whether the output switched.
int CPV::SetOutput(int n, bool on) {
    if (n < 0 || n >= kIoMapEntries) return 1;
    std::lock_guard device(deviceLock_);
    if (n == 0 && on && (outputs_.Test(100) || inputs_.Test(1) || outputs_.Test(101))) return 1;
    const int32_t entry = config_.outMap[n];
    if (n == 100 && on && entry >= 1 && entry <= 32 && (outputs_.Test(0) || inputs_.Test(222))) return 1;
    if (entry >= 1 && entry <= 32) {
        // Map entries count from 1 and card outputs from 0, so entry 8 drives card output 7. A
        // failed call throws before the image changes; entry 0 changes only the image.
        pv_check(Card().setOutput(entry - 1, on ? pravo::VARIANT_TRUE : pravo::VARIANT_FALSE), "setOutput");
    }
    if (entry >= 0 && entry <= 32) {
        std::lock_guard input(inputLock_);
        outputs_.Set(n, on);
    }
    if (n == 0) {
        if (on)
            ApplySpindle((mode_.load() & PV_MODE_SPINDLE_100) ? 1.0 : spindleOverride_.load());
        else
            SendSpindleValue(static_cast<int>(SpeedToValue(0)));
    }
    if (n == 0 || entry != 0) platform::log_printf(platform::LOG_VERBOSE, "Setting Output %d %s", n, on ? "On" : "Off");
    return 1;
}

int CPV::SetAmpsPower(bool on) {
    std::lock_guard device(deviceLock_);
    if (outputs_.Test(104) == on) return 1;
    if (!on) {
        // Drives and spindle are switched off before the power output 104 goes.
        EnableDrives(false);
        SetOutput(0, false);
    }
    SetOutput(104, on);
    if (on) drivesOnTime_ = platform::now_ms();
    return 1;
}

// Returns 0 when input 117 forbids switching on. The device lock taken here is released before the
// wait, so the delay itself does not hold it.
int CPV::EnableDrives(bool on) {
    if (!IsFunctionAllowed(104, on)) return 0;
    if (on) {
        uint64_t since = 0;
        {
            std::lock_guard device(deviceLock_);
            SetAmpsPower(true);
            since = drivesOnTime_;
        }
        // The delay counts from the moment power came on. If powerDelayAmpsMs is 500 and power has
        // been on for 200 ms, about 300 ms remain.
        const uint64_t ready = since + static_cast<uint64_t>(config_.powerDelayAmpsMs);
        while (platform::now_ms() < ready) platform::sleep_ms(static_cast<uint32_t>(ready - platform::now_ms()));
    }
    std::lock_guard device(deviceLock_);
    SetOutput(105, on);
    SetOutput(103, on);
    return 1;
}

// powerOff also drops outputs 105 and 103 through EnableDrives, but leaves 104 as it is unless
// resetOutputs names it.
int CPV::OutputsOff(bool powerOff) {
    std::lock_guard device(deviceLock_);
    for (int n = 0; n < kIoMapEntries; ++n) {
        if (config_.resetOutputs.Test(n)) SetOutput(n, false);
    }
    if (powerOff) EnableDrives(false);
    return 1;
}

bool CPV::InputOn(int n) const {
    std::lock_guard input(inputLock_);
    return inputs_.Test(n);
}

bool CPV::OutputOn(int n) const {
    std::lock_guard input(inputLock_);
    return outputs_.Test(n);
}

BitSet512 CPV::Inputs() const {
    std::lock_guard input(inputLock_);
    return inputs_;
}

// The input lock guards the output image too, since SetOutput writes it under that lock. The copy
// is therefore one consistent state.
BitSet512 CPV::Outputs() const {
    std::lock_guard input(inputLock_);
    return outputs_;
}

void CPV::SetInputLocked(int n, bool on) {
    std::lock_guard input(inputLock_);
    inputs_.Set(n, on);
}

// Delayed inputs.

int CPV::StartTimer(uint32_t ms, int n) {
    std::lock_guard input(inputLock_);
    if (inputs_.Test(n)) return 1;
    Timer* slot = nullptr;
    for (Timer& t : timers_) {
        if (t.due != 0 && t.input == n) slot = &t;
    }
    if (!slot) {
        for (Timer& t : timers_) {
            if (t.due == 0) slot = &t;
        }
    }
    if (!slot) return 0;
    slot->input = n;
    slot->due = platform::now_ms() + ms;
    // A due time of 0 marks a free slot, so a real due time must never be 0.
    if (slot->due == 0) slot->due = 1;
    return 1;
}

int CPV::CancelTimer(int n) {
    std::lock_guard input(inputLock_);
    for (Timer& t : timers_) {
        if (t.due != 0 && t.input == n) {
            t.due = 0;
            return 1;
        }
    }
    return 0;
}

// The caller holds the input lock. Each timer fires once and frees its slot.
void CPV::ServeTimers() {
    const uint64_t now = platform::now_ms();
    for (Timer& t : timers_) {
        if (t.due == 0 || now < t.due) continue;
        inputs_.Set(t.input, true);
        t.due = 0;
    }
}

}  // namespace stepper
