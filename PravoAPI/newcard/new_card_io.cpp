// The new card's power outputs, motor enables, output banks and input scan
// with its E-stop latching.

#include "platform/time/clock.h"
#include "PravoAPI/engine/pv_timing.h"
#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/newcard/new_card_registers.h"
#include "PravoAPI/newcard/new_pci_stepper.h"

namespace pravo {

namespace {

using namespace new_card;
constexpr int kEstopInputBit = 24;
constexpr int kEstopSwitchBit = 12;

bool bit(std::uint64_t image, int n) { return n >= 0 && n < 64 && ((image >> n) & 1); }

}  // namespace

void CNewPCIStepper::setPowerOutputs(std::uint8_t mask, bool on) {
    if (on && IsMotionInterrupted(0)) on = false;  // the hardware E-stop is active
    const std::uint8_t next = on ? (powerShadow | mask) : (powerShadow & ~mask);
    if (next == powerShadow) {
        CPVTrace::Trace(TRACE_VERBOSE, "Power Outputs Already %s", on ? "Powered" : "Off");
        return;
    }
    powerShadow = next;
    doWriteByte(kPower, next);
    if (!on) return;
    std::uint32_t delay = 0;
    {
        CSLock lock(statusLock);
        delay = ampPowerDelay;
    }
    if (delay == 0) {
        CPVTrace::Trace(TRACE_VERBOSE, "Amps Powered - no wait");
    } else {
        CPVTrace::Trace(TRACE_VERBOSE, "Waiting for Amps...");
        waitSteps(delay);
    }
    motorEnablePending = true;
}

void CNewPCIStepper::SetMotors(bool on) {
    if (on) {
        estopLatched = false;
    } else if (!estopLatched) {
        return;
    }
    if (!on && (powerShadow & kAmpPower)) CPVTrace::Trace(TRACE_VERBOSE, "Powering OFF Amps...");
    if (on && !(powerShadow & kAmpPower)) setPowerOutputs(kAmpPower, true);
    for (std::uint32_t c = 0; c <= 4; ++c) {
        if (c > 0 && (!((axisMask >> c) & 1) || parked(c))) continue;
        // Unless the pulse already ran over the beats before this move.
        if (c == 0 && on && !(controlShadows[0] & 0x80) && driveStart != DriveStart::Done) {
            setControlBit(0, 0x40, false);
            platform::sleep_ms(kDriveStartHoldMs);
            setControlBit(0, 0x40, true);
            platform::sleep_ms(kDriveStartHoldMs);
        }
        setControlBit(c, 0x80, on);
    }
    if (on) {
        driveStart = DriveStart::None;  // a pulse that ran ahead is used up
    } else {
        abandonDriveStart();
    }
    if (on && motorEnablePending) {
        motorEnablePending = false;
        std::uint32_t delay = 0;
        {
            CSLock lock(statusLock);
            delay = motorEnableDelay;
        }
        if (delay != 0) {
            CPVTrace::Trace(TRACE_VERBOSE, "Waiting for MotorEnable...");
            waitSteps(delay);
        }
    }
}

// The drive start pulse of SetMotors(true), run a step per beat ahead of
// the first move after the drives were off: in one piece it would hold the
// engine thread for 100 ms and make that beat late. The amplifiers are
// powered first, as SetMotors(true) does; the move starts once the line has
// been low and high again for 50 ms each, when the blocking pulse would have
// ended, and SetMotors(true) then skips its own pulse.
bool CNewPCIStepper::ReadyForMotion() {
    if (controlShadows[0] & 0x80) return true;  // the drives run: no pulse is due
    const std::uint32_t now = currentTickCount();
    const bool held = TickCountDiff(now, driveStartTick) >= kDriveStartHoldMs;
    switch (driveStart) {
    case DriveStart::None:
        if (!(powerShadow & kAmpPower)) setPowerOutputs(kAmpPower, true);
        setControlBit(0, 0x40, false);
        driveStart = DriveStart::LineLow;
        driveStartTick = now;
        return false;
    case DriveStart::LineLow:
        if (!held) return false;
        setControlBit(0, 0x40, true);
        driveStart = DriveStart::LineHigh;
        driveStartTick = now;
        return false;
    case DriveStart::LineHigh:
        if (!held) return false;
        driveStart = DriveStart::Done;
        return true;
    case DriveStart::Done: break;
    }
    return true;
}

// Switching the drives off or changing the mode ends a pulse under way, with
// the line high as a whole pulse leaves it.
void CNewPCIStepper::abandonDriveStart() {
    if (driveStart == DriveStart::LineLow) setControlBit(0, 0x40, true);
    driveStart = DriveStart::None;
}

void CNewPCIStepper::setBank(std::uint32_t reg, std::uint8_t& shadow, std::uint8_t mask, bool on) {
    const std::uint8_t next = on ? (shadow | mask) : (shadow & ~mask);
    if (next == shadow) return;
    shadow = next;
    doWriteByte(reg, next);
}

bool CNewPCIStepper::SetOutput(std::int32_t n, bool on) {
    const bool result = CStepper::SetOutput(n, on);
    switch (n) {
    case 0:
    case 3: setPowerOutputs(0x09, on); break;
    case 1: setPowerOutputs(kAmpPower, on); break;
    case 4:
        // In run mode the amplifiers stay powered while a limit is still free.
        if (!on && getMode() == 3 && (filteredInputs & limitInputs) != limitInputs) break;
        setPowerOutputs(kAmpPower, on);
        break;
    case 5: SetMotors(on); break;
    case 2:
    case 6:
    case 7: break;
    default:
        if (n >= 8 && n <= 15) {
            setBank(kBank224, bank224, static_cast<std::uint8_t>(1u << (n - 8)), on);
        } else if (n >= 16 && n <= 19) {
            setBank(kBank144, bank144, static_cast<std::uint8_t>(1u << (n - 16)), on);
        } else {
            CPVTrace::AssertFailed(kModule, __LINE__);
        }
        break;
    }
    return result;
}

void CNewPCIStepper::ScanInputs(BitMap64& map) {
    std::uint8_t word[4] = {};
    doReadMultiByte(kInputWord, 4, word);
    const std::uint64_t raw = (word[0] | word[1] << 8 | word[2] << 16 | static_cast<std::uint64_t>(word[3]) << 24) |
                              static_cast<std::uint64_t>(doReadByte(kBank224)) << 32;
    const std::uint64_t changed = raw ^ rawInputs;
    const std::uint64_t filtered = (filteredInputs & changed) | (raw & ~changed);
    const std::uint64_t delta = filteredInputs ^ filtered;
    const std::uint64_t previousRaw = rawInputs;
    rawInputs = raw;
    filteredInputs = filtered;
    if (atcAxis >= 0 && (atcFlags & ATCF_HAS_ENCODER)) {
        doWriteByte(kEncoderFreeze, 0);
        latchWord = readWord(kEncoderLatch);
    } else {
        latchWord = 0;
    }
    BitMap64 logical = 0;
    {
        CSLock lock(statusLock);
        logical = filtered ^ inputInvert;
        const bool indexBefore = bit(map, 63);
        map = (map & ~cardInputs) | (logical & cardInputs);
        const bool index = latchWord & kIndexLatched;
        map = index ? (map | 1ull << 63) : (map & ~(1ull << 63));
        if (index && !indexBefore) CPVTrace::Trace(TRACE_VERBOSE, "Latched ATC Index Detected.");
    }
    checkLatchedEstop(raw ^ previousRaw, filtered, delta, logical);
}

void CNewPCIStepper::checkLatchedEstop(std::uint64_t rawChanged, std::uint64_t filtered, std::uint64_t delta,
                                       BitMap64 logical) {
    const bool limitsChanged = (delta & limitInputs) != 0 && (filtered & limitInputs) == limitInputs;
    if (limitsChanged) {
        estopLatched = true;
        SetOutput(0, false);
    }
    const std::uint64_t raw = rawInputs;
    if (controlShadows[0] & kHardEstopMode) {
        if (bit(logical, kEstopSwitchBit)) {
            if (bit(delta, kEstopSwitchBit)) {
                if (currentProfile) estopLatched = true;
                SetOutput(0, false);
                CPVTrace::Trace(TRACE_VERBOSE, "HARD ESTOP Detected.");
            }
        } else if (bit(raw, kEstopInputBit)) {
            doWriteByte(kResetEstop, 0);
            CPVTrace::Trace(TRACE_VERBOSE, "Latched Estop Reset.");
        }
        if (limitsChanged && currentProfile) {
            for (std::uint32_t a = 0; a < 3; ++a) {
                if (!((axisMask >> a) & 1) || ((homingAxes >> a) & 1)) continue;
                if (bit(logical, posLimitInput[a]) || bit(logical, negLimitInput[a])) {
                    estopLatched = true;
                    break;
                }
            }
        }
        return;
    }
    if (!bit(raw, kEstopInputBit)) return;
    if (bit(rawChanged, kEstopInputBit)) {
        if (currentProfile) estopLatched = true;
        CPVTrace::Trace(TRACE_VERBOSE, "Latched Estop Detected.  EStop Input %s",
                        bit(raw, kEstopSwitchBit) ? "On" : "Off");
    }
    if (!bit(raw, kEstopSwitchBit)) {
        doWriteByte(kResetEstop, 0);
        CPVTrace::Trace(TRACE_VERBOSE, "Latched Estop Reset.");
    }
}

}  // namespace pravo
