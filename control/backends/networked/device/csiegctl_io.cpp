// Inputs, outputs, timers and alarms of the networked device: images by
// function number derived from the controller's raw bits through the maps.
#include "control/backends/networked/device/csiegctl.h"

#include <algorithm>

#include "control/backends/shared/input_code.h"

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/control_flags.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace networked {

namespace {

bool raw_bit(const uint8_t raw[8], int bit) { return bit >= 0 && bit < 64 && (raw[bit / 8] >> (bit % 8)) & 1; }

// The lathe's spindle-turning input and the speed above which it is on.
constexpr int kSpindleTurningInput = 113;
constexpr uint32_t kSpindleTurningRpm = 10;
// How often input 118 brings the output image up to date with the controller.
constexpr int kOutputRefreshMs = 250;

bool context_enables(const ControlContext* ctx, int n) { return ctx && ctx->validInputs.Test(n); }

}  // namespace

BitSet512 CSiegCtl::Inputs() {
    std::lock_guard input(inputLock_);
    return inputs_;
}

BitSet512 CSiegCtl::Outputs() {
    std::lock_guard input(inputLock_);
    return outputs_;
}

bool CSiegCtl::InputOn(int n) {
    std::lock_guard input(inputLock_);
    return inputs_.Test(n);
}

bool CSiegCtl::OutputOn(int n) {
    std::lock_guard input(inputLock_);
    return outputs_.Test(n);
}

void CSiegCtl::InputPass() {
    if (!wrapper_) return;
    wrapper_->PollAxes(config_.axisCount);
    wrapper_->GetInputs(rawInputs_);
    // The lathe's spindle turns when the controller measures it above 10
    // revolutions per minute; read outside the lock, as every broker read.
    uint32_t rpm = 0;
    const bool turning = config_.latheBlocks && wrapper_->GetSpindleSpeed(rpm) && rpm > kSpindleTurningRpm;
    bool refreshDue = false;
    {
        std::lock_guard input(inputLock_);
        if (config_.latheBlocks) inputs_.Set(kSpindleTurningInput, turning);
        ServeTimers();
        DeriveInputs();
        refreshDue = InputHook();
    }
    // Outputs the PLC or the controller switched reach the image the
    // interlocks read; the refresh reads the broker and takes the input lock.
    if (refreshDue) RefreshOutputs();
    {
        std::lock_guard hook(hookLock_);
        if (changerHook_) changerHook_();
    }
    const uint32_t before = alarms_;
    Alarms();
    if (alarms_ == before) {
        // Limits that raised an alarm and have gone off again are released.
        alarmLatch_ &= limitBits_.load();
    }
}

CSiegCtl::ChangerHook CSiegCtl::ReplaceChangerHook(ChangerHook hook) {
    std::lock_guard lock(hookLock_);
    std::swap(changerHook_, hook);
    return hook;
}

int32_t CSiegCtl::InputValue(int32_t code, int function) {
    if (code >= 1 && code <= 64) return raw_bit(rawInputs_, code - 1) ? 1 : 0;
    // A followed output is written straight to the controller: the input
    // pass holds the input lock that SetOutput would take.
    const auto follow = [this](int out, bool on) {
        if (!wrapper_) return;
        const int32_t entry = config_.outMap[out];
        if (entry >= 1 && entry <= 32) wrapper_->SetOutput(entry - 1, on);
        outputs_.Set(out, on);
    };
    return input_code_value(code, function, {inputs_, outputs_}, OutputOperand::FirstByte, follow) ? 1 : 0;
}

void CSiegCtl::DeriveInputs() {
    for (int n = kIoMapEntries - 1; n >= 0; --n) {
        const int32_t code = config_.inMap[n];
        if (code == 0) continue;
        inputs_.Set(n, (InputValue(code, n) != 0) != config_.inputInvert.Test(n));
    }
}

bool CSiegCtl::InputHook() {
    // Stored whole: the status poll reads the bits while this pass forms them.
    uint16_t limits = 0;
    for (int d = 0; d < 3; ++d) {
        if (inputs_.Test(96 + d)) limits |= static_cast<uint16_t>(1u << d);
        if (inputs_.Test(104 + d)) limits |= static_cast<uint16_t>(0x100u << d);
    }
    limitBits_ = limits;
    inputs_.Set(108, (limits & 0x700) != 0);
    inputs_.Set(109, (limits & 0x7) != 0);
    inputs_.Set(3, inputs_.Test(121));
    inputs_.Set(511, broker_.Ready());
    changedInputs_.Clear();
    changedOutputs_.Clear();
    for (int n = 0; n < kIoMapEntries; ++n) {
        changedInputs_.Set(n, inputs_.Test(n) != previousInputs_.Test(n));
        changedOutputs_.Set(n, outputs_.Test(n) != previousOutputs_.Test(n));
    }
    if (changedOutputs_.Test(0)) {
        if (outputs_.Test(0)) {
            StartTimer(config_.spindleAtSpeedDelay, 120);
        } else {
            CancelTimer(120);
            inputs_.Set(120, false);
            inputs_.Set(119, false);
        }
    }
    if (changedInputs_.Test(113)) {
        if (inputs_.Test(113)) {
            inputs_.Set(222, true);
        } else if (config_.spindleStopDelay > 0) {
            inputs_.Set(223, false);
            StartTimer(config_.spindleStopDelay, 223);
        } else {
            inputs_.Set(222, false);
        }
    }
    if (changedInputs_.Test(223) && inputs_.Test(223)) inputs_.Set(222, inputs_.Test(113));
    const bool refreshDue = changedInputs_.Test(118) && inputs_.Test(118);
    if (refreshDue) {
        inputs_.Set(118, false);
        StartTimer(kOutputRefreshMs, 118);
    }
    if (changedInputs_.Test(120) || changedInputs_.Test(114))
        inputs_.Set(119, inputs_.Test(120) && (!(options_ & 0x1) || inputs_.Test(114)));
    if (changedInputs_.Test(33) && inputs_.Test(33) && (mode_ & SC_MODE_STREAMING) && !IsPaused() && !inputs_.Test(0)) {
        platform::log_message(platform::LOG_VERBOSE, "CycleStop detected - Feedhold being requested");
        pauseRequested_ = holdRequested_ = true;
    }
    if (changedInputs_.Test(32)) {
        if (!inputs_.Test(32)) {
            // Released before its second was up: a later timer must not
            // report the button as held.
            CancelTimer(124);
            inputs_.Set(124, false);
        } else if (inputs_.Test(511)) {
            StartTimer(1000, 124);
        }
    }
    for (auto& timer : timedInputs_) timer->Run(inputs_, changedInputs_);
    previousInputs_ = inputs_;
    previousOutputs_ = outputs_;
    return refreshDue;
}

void CSiegCtl::Alarms() {
    const uint16_t fresh = static_cast<uint16_t>(limitBits_.load() & ~alarmLatch_ & ~homeLatch_);
    if (fresh && !(alarms_ & (SC_ALARM_NEG_LIMIT | SC_ALARM_POS_LIMIT))) {
        alarmLatch_ |= fresh;
        RaiseAlarm((fresh & 0xFF) ? SC_ALARM_NEG_LIMIT : SC_ALARM_POS_LIMIT);
    }
    bool estop = false, doorOpen = false, readyChanged = false, ready = false, input31 = false;
    bool viseAirLost = false, tooHot = false, spindleFault = false;
    bool shieldChanged = false, shieldClosed = false, doorOutput = false;
    {
        std::lock_guard input(inputLock_);
        const auto rose = [this](int n) { return changedInputs_.Test(n) && inputs_.Test(n); };
        estop = rose(0);
        doorOpen = rose(1);
        shieldChanged = changedInputs_.Test(132);
        shieldClosed = inputs_.Test(132);
        doorOutput = outputs_.Test(101);
        input31 = rose(31);
        readyChanged = changedInputs_.Test(511);
        ready = inputs_.Test(511);
        if (estop) outputs_.Set(104, false);
        if (readyChanged) {
            CancelTimer(124);
            inputs_.Set(124, false);
        }
        if (ready) {
            viseAirLost = changedInputs_.Test(3) && !inputs_.Test(3) && (options_ & 0x8) && !outputs_.Test(3);
            tooHot = rose(125);
            spindleFault = rose(126);
        }
    }
    if (estop) {
        platform::log_message(platform::LOG_VERBOSE, "Estop Pressed");
        RaiseAlarm(SC_ALARM_ESTOP);
    }
    if (doorOpen && context_enables(ctx_, 1)) RaiseAlarm(SC_ALARM_DOOR);
    if (shieldChanged && context_enables(ctx_, 132)) ShieldAlarm(shieldClosed, doorOutput);
    if (input31) RaiseAlarm(SC_ALARM_INPUT_31);
    if (readyChanged) {
        if (ready) {
            RefreshOutputs();
        } else {
            platform::log_message(platform::LOG_WARNING, "Machine Power Lost");
            RaiseAlarm(SC_ALARM_POWER_LOST);
            // The ready byte is the bridge's link flag: it drops when the
            // controller stopped answering, and nothing it was given can be
            // followed to its end any more.
            platform::log_message(platform::LOG_ERROR, "The networked controller stopped answering");
            RaiseAlarm(SC_ALARM_LINK);
        }
    }
    if (viseAirLost) {
        platform::log_message(platform::LOG_WARNING, "Insufficient Vise Air Pressure Detected");
        RaiseAlarm(SC_ALARM_VISE_AIR);
    }
    if (tooHot) {
        platform::log_message(platform::LOG_ERROR, "Spindle Too Hot Error!");
        RaiseAlarm(SC_ALARM_SPINDLE_HOT);
    }
    if (spindleFault) {
        platform::log_message(platform::LOG_ERROR, "Spindle Fault Detected!");
        RaiseAlarm(SC_ALARM_SPINDLE_FAULT);
    }
    SpindleLoadAlarm();
}

// The shield may open only while the door output asks for it (the door
// procedure); opened otherwise, the run stops with the shield alarm.
void CSiegCtl::ShieldAlarm(bool closed, bool doorOutput) {
    if (closed) {
        platform::log_message(platform::LOG_VERBOSE, "Shield Closed");
        mode_ &= ~SC_MODE_SHIELD_OPENED;
        return;
    }
    platform::log_message(platform::LOG_VERBOSE, "Shield Opened");
    if (mode_ & SC_MODE_SHIELD_OPENED) return;
    if (doorOutput)
        mode_ |= SC_MODE_SHIELD_OPENED;
    else
        RaiseAlarm(SC_ALARM_DOOR);
}

// The spindle may run in its overload range for five seconds at a time.
void CSiegCtl::SpindleLoadAlarm() {
    bool on = false, rose = false;
    {
        std::lock_guard input(inputLock_);
        on = inputs_.Test(115);
        rose = on && changedInputs_.Test(115);
    }
    const uint64_t now = platform::now_ms();
    if (!on) {
        loadDeadline_ = 0;
        return;
    }
    if (rose) loadDeadline_ = now + 5000;
    if (loadDeadline_ == 0 || now < loadDeadline_) return;
    loadDeadline_ = 0;
    platform::log_message(platform::LOG_ERROR, "Spindle Load Exceeded");
    RaiseAlarm(SC_ALARM_SPINDLE_LOAD);
}

void CSiegCtl::ServeTimers() {
    const uint64_t now = platform::now_ms();
    for (Timer& t : timers_) {
        if (t.due == 0 || now < t.due) continue;
        inputs_.Set(t.input, true);
        if (t.input == 223) inputs_.Set(222, inputs_.Test(113));
        t.due = 0;
    }
}

bool CSiegCtl::StartTimer(int ms, int n) {
    if (inputs_.Test(n)) return true;
    Timer* slot = nullptr;
    for (Timer& t : timers_) {
        if (t.due != 0 && t.input == n) slot = &t;
    }
    for (int i = 3; !slot && i >= 0; --i) {
        if (timers_[i].due == 0) slot = &timers_[i];
    }
    if (!slot) return false;
    slot->input = n;
    slot->due = platform::now_ms() + static_cast<uint64_t>(ms);
    return true;
}

void CSiegCtl::CancelTimer(int n) {
    for (Timer& t : timers_) {
        if (t.due != 0 && t.input == n) t.due = 0;
    }
}

bool CSiegCtl::IsFunctionAllowed(int n, bool on) {
    std::lock_guard input(inputLock_);
    if (on && !inputs_.Test(511)) return false;
    switch (n) {
    case 0: return !outputs_.Test(100) && !inputs_.Test(125);
    case 3: return (options_ & 0x8) != 0;
    case 100: return inputs_.Test(3) && !inputs_.Test(222);
    case 101: return (options_ & 0x10) != 0;
    case 102: return on || (!outputs_.Test(0) && !inputs_.Test(222));
    default: return true;
    }
}

bool CSiegCtl::SetOutput(int n, bool on) {
    if (n < 0 || n >= kIoMapEntries || !wrapper_) return false;
    const bool level = on != config_.outputInvert.Test(n);
    const int32_t entry = config_.outMap[n];
    platform::log_printf(platform::LOG_VERBOSE, "Setting Output %d %s", n, on ? "On" : "Off");
    if (n == 0 || n == 8) {
        if (ctx_ && ctx_->HasRunFlags(RUN_HOLD_BUTTON)) return true;
        bool spindle = OutputOn(0), reverse = OutputOn(8);
        if (n == 0 && on) {
            const bool doorOpen = OutputOn(101) || OutputOn(100) || (context_enables(ctx_, 1) && InputOn(1)) ||
                                  (context_enables(ctx_, 132) && !InputOn(132));
            if (doorOpen) return false;
        }
        (n == 0 ? spindle : reverse) = on;
        if (!wrapper_->SetSpindle(spindle, reverse)) return false;
        SetImageOutput(n, on);
        if (n == 0 && on) {
            SetSpindleOverride(spindleOverride_.load());
            const int rpm = spindleSpeed_;
            spindleSpeed_ = -1;
            SetSpindleSpeed(rpm == 0xFFFF ? 0 : rpm);
        } else if (n == 0 && spindleSpeed_ != 0) {
            SetSpindleSpeed(0);
        }
        return true;
    }
    if (n == 100 && on && (OutputOn(0) || InputOn(222))) return true;
    if (entry >= 1 && entry <= 32) {
        if (!wrapper_->SetOutput(entry - 1, level)) return false;
    } else if (entry != 0) {
        return true;
    }
    SetImageOutput(n, on);
    return true;
}

void CSiegCtl::SetImageOutput(int n, bool on) {
    std::lock_guard input(inputLock_);
    outputs_.Set(n, on);
    ++outputSwitches_;
}

void CSiegCtl::RefreshOutputs() {
    if (const auto reading = ReadControllerOutputs()) ApplyControllerOutputs(*reading);
}

// The count is taken before the controller is read, so a switch whose image
// update lands between the read and the apply shows in it.
std::optional<CSiegCtl::OutputReading> CSiegCtl::ReadControllerOutputs() {
    if (!wrapper_) return std::nullopt;
    OutputReading reading;
    reading.switches = outputSwitches_.load();
    if (!wrapper_->GetOutputs(reading.raw)) return std::nullopt;
    reading.spindle = wrapper_->GetSpindleOn();
    return reading;
}

// Dropped readings are taken again with the next refresh tick.
void CSiegCtl::ApplyControllerOutputs(const OutputReading& reading) {
    std::lock_guard input(inputLock_);
    if (outputSwitches_.load() != reading.switches) return;
    for (int n = 0; n < kIoMapEntries; ++n) {
        const int32_t entry = config_.outMap[n];
        if (entry == 0) continue;
        const bool bit = entry >= 1 && entry <= 32 && raw_bit(reading.raw, entry - 1);
        outputs_.Set(n, bit != config_.outputInvert.Test(n));
    }
    outputs_.Set(0, reading.spindle);
}

bool CSiegCtl::SetAmpsPower(bool on) {
    // Switching off always reaches the controller: the E-stop edge clears
    // 104 in the image before its abort powers the drives off.
    if (on && OutputOn(104)) return true;
    if (!on) {
        EnableDrives(false);
        SetOutput(0, false);
    }
    if (!SetOutput(104, on)) return false;
    // Only power the image took has its power-up time ahead: a map entry
    // that switches nothing leaves nothing to wait for.
    if (on && OutputOn(104)) ampsPowerOnAt_ = platform::now_ms();
    return true;
}

bool CSiegCtl::EnableDrives(bool on) {
    if (on && !IsFunctionAllowed(104, true)) return false;
    if (on) {
        if (!SetAmpsPower(true)) return false;
        // The amplifiers take their power-up time before they accept the
        // enable; once powered, later enables go straight on.
        const uint64_t ready = ampsPowerOnAt_ + static_cast<uint64_t>(std::max(config_.powerDelayAmps, 0));
        for (uint64_t now = platform::now_ms(); now < ready; now = platform::now_ms())
            platform::sleep_ms(static_cast<uint32_t>(ready - now));
        if (wrapper_) wrapper_->ResetChannel();
    }
    SetOutput(105, on);
    SetOutput(103, on);
    return true;
}

void CSiegCtl::OutputsOff(bool powerOff) {
    for (int n = 0; n < kIoMapEntries; ++n) {
        if (config_.outputReset.Test(n) && OutputOn(n)) SetOutput(n, false);
    }
    if (powerOff) SetAmpsPower(false);
}

}  // namespace networked
