/*
 * Runs the card through byte registers: a 24-bit value is loaded in three bytes, then strobed into
 * a channel's rate, distance or control target. StartMotion stops the clock and loads distances
 * and directions; UpdateFeedSteps must follow to load the rates and start the clock, and the
 * status calls read the steps still to go. Shadows of the control words suppress repeated writes
 * and supply the old bits. Axis numbers pass through channelOf, because a fixed ATC axis uses
 * channel 3.
 */
#include "PravoAPI/newcard/new_pci_stepper.h"

#include "platform/bytes/little_endian.h"
#include "platform/time/clock.h"
#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/newcard/new_card_registers.h"

namespace pravo {

namespace {

using namespace new_card;
constexpr std::uint64_t kEstopInput = 1ull << 24;
constexpr std::uint64_t kEstopSwitch = 1ull << 12;
// The input bits this card's scan owns.
constexpr BitMap64 kCardInputs = (1ull << 3) | (1ull << 4) | (1ull << 5) | (1ull << 6) | (1ull << 7) | (1ull << 8) |
                                 (1ull << 9) | (1ull << 12) | (1ull << 14) | (1ull << 18) | (1ull << 19) |
                                 (1ull << 23) | (1ull << 24) | (1ull << 27) | (0xFFull << 32);

}  // namespace

CNewPCIStepper::CNewPCIStepper(CStepDevice* owner) : CStepper(owner) {
    CPVTrace::Trace(TRACE_VERBOSE, "Creating NEW Stepper Device\n");
    baseInit(5, 6, 6, 1, 0);
    stepClock = 8250000;
    clockDivisor = 4;
    minMoveSteps = 1;
    // Distances are loaded, and counts read back, in 24 bits, which bounds a single move.
    maxMoveSteps = 0xFFFFFF;
    threadClock *= CPVFloat(15);
    latchAxisControl(0, 0x102);
    latchAxisControl(1, 0x102);
    latchAxisControl(2, 0x142);
    latchAxisControl(3, 0x142);
    // Shadow only: the card first gets this word, as 0x122, when the loop below sets the
    // low-current bit.
    controlShadows[4] = 0x102;
    platform::sleep_ms(50);
    latchAxisControl(0, 0x142);
    for (std::uint32_t c = 0; c < 8; ++c) setMotorCurrent(c, false);
    doWriteByte(kResetEstop, 0);
    cardInputs = kCardInputs;
}

// Registers.

void CNewPCIStepper::setClock(bool on) { doWriteByte(kClockEnable, on ? 1 : 0); }

void CNewPCIStepper::setLDAT(std::uint32_t value) {
    // Lowest byte first: 0x123456 goes out as 0x56, 0x34, 0x12 to registers 112 to 114. Bits above
    // 23 are dropped.
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16)};
    for (std::uint32_t i = 0; i < 3; ++i) doWriteByte(kLoadData + i, bytes[i]);
}

void CNewPCIStepper::latchLDAT(std::uint32_t value, std::uint32_t target) {
    // The data registers serve all targets, so nothing else may load them between these two steps.
    setLDAT(value);
    doWriteByte(target, 0);
}

std::uint32_t CNewPCIStepper::getClockCtlValue(bool thread) {
    if (thread) return kThreadClockWord;
    static std::uint32_t s_dwCached = 0;
    static std::int32_t s_dwDivisor = 0;
    if (s_dwDivisor != clockDivisor) {
        // The field is the exponent of the largest power of two not above the divisor, capped at
        // 7: a divisor of 4 gives 2, which repeated in eight 3-bit fields makes 0x492492. The
        // cache is shared by all instances.
        std::uint32_t field = 0;
        while ((1 << (field + 1)) <= clockDivisor && field < 7) ++field;
        std::uint32_t word = 0;
        for (int c = 0; c < 8; ++c) word |= field << (3 * c);
        s_dwCached = word;
        s_dwDivisor = clockDivisor;
    }
    return s_dwCached;
}

void CNewPCIStepper::latchClockControl(std::uint32_t word) {
    if (word == clockShadow) return;
    clockShadow = word;
    latchLDAT(word, kClockControlStrobe);
    CPVTrace::Trace(TRACE_VERBOSE, "ClockControl -> 0x%lx", static_cast<unsigned long>(word));
}

// Axis 3 is parked while an enabled fixed ATC on another axis uses its channel. The motion and
// status methods then pass over it.
bool CNewPCIStepper::parked(std::uint32_t channel) const {
    return channel == 3 && atcEnabled != 0 && (atcFlags & ATCF_IS_FIXED_AXIS) && atcAxis != 3;
}

// The mapping holds whether or not the ATC is enabled: a fixed ATC on axis 5 reaches channel 3, so
// its targets are 48 to 50.
std::uint32_t CNewPCIStepper::channelOf(std::uint32_t axis) const {
    return static_cast<std::int32_t>(axis) == atcAxis && (atcFlags & ATCF_IS_FIXED_AXIS) ? 3 : axis;
}

void CNewPCIStepper::latchAxisRate(std::uint32_t axis, std::uint32_t value) {
    latchLDAT(value, 16 * channelOf(axis) + 0);
}

void CNewPCIStepper::latchAxisDist(std::uint32_t axis, std::uint32_t value) {
    latchLDAT(value, 16 * channelOf(axis) + 1);
}

void CNewPCIStepper::latchAxisControl(std::uint32_t axis, std::uint32_t value) {
    if (controlShadows[axis & 7] == value) return;
    controlShadows[axis & 7] = value;
    if (parked(axis)) return;  // the channel carries the ATC axis: only the shadow changes
    latchLDAT(value, 16 * channelOf(axis) + 2);
}

void CNewPCIStepper::setControlBit(std::uint32_t axis, std::uint32_t bit, bool on) {
    // The old word comes from the shadow, not the card, so the shadow has to stay in step with
    // what was sent.
    const std::uint32_t old = controlShadows[axis & 7];
    latchAxisControl(axis, on ? (old | bit) : (old & ~bit));
}

void CNewPCIStepper::setAxisDirNeg(std::uint32_t axis, bool on) { setControlBit(axis, 0x10, on); }

void CNewPCIStepper::setMotorCurrent(std::uint32_t axis, bool high) {
    // Bit 0x20 set means low current, the reverse of the parameter.
    const bool low = controlShadows[axis & 7] & 0x20;
    if (low == !high) return;
    CPVTrace::Trace(TRACE_VERBOSE, "Axis %d: Changing to %s Current", static_cast<int>(axis), high ? "HIGH" : "LOW");
    setControlBit(axis, 0x20, !high);
}

std::uint32_t CNewPCIStepper::readWord(std::uint32_t index) {
    std::uint8_t b[4] = {};
    doReadMultiByte(index, 4, b);
    return platform::load_le32(b);
}

void CNewPCIStepper::waitSteps(std::uint32_t ms) {
    // Waits in whole slices of 100 ms, so 250 takes 300 ms and 0 does not wait at all.
    for (std::uint32_t waited = 0; waited < ms; waited += 100) {
        platform::sleep_ms(100);
        doReadByte(kPause);
    }
}

// Spindle, modes and self test.

void CNewPCIStepper::SetSpindleSpeed(std::int32_t value) {
    const std::uint8_t v = static_cast<std::uint8_t>(value < 0 ? -value : value);
    if (v == spindleShadow) return;
    spindleShadow = v;
    doWriteByte(kSpindle, v);
}

std::int32_t CNewPCIStepper::_doConfigureForMode(DRIVERMODE m) {
    abandonDriveStart();
    if (m != 3) {
        SetMotors(false);
        SetOutput(4, false);
    }
    return 0;
}

std::uint32_t CNewPCIStepper::_doSelfTest(unsigned long) {
    PV_ASSERT(kModule, getMode() == 2);
    return 2;
}

// Motion.

std::int32_t CNewPCIStepper::StartMotion(const std::int32_t* absSteps, std::uint32_t dirMask, std::uint32_t axes,
                                         std::uint32_t moveMode) {
    CPVTrace::Trace(TRACE_VERBOSE, "Starting Motion");
    // The clock stands still while distances and directions are loaded, so no axis steps on
    // half-loaded values.
    setClock(false);
    SetMotors(true);
    latchClockControl(getClockCtlValue((moveMode & MOTION_MODE_TYPE_MASK) == MOTION_MODE_THREAD));
    for (std::uint32_t a = 0; a < 8; ++a) {
        if (!hasAxis(axes, a) || parked(a)) continue;
        // The status calls read a count of zero as finished, so a zero distance must not be
        // loaded. The sign travels separately, in control bit 0x10.
        PV_ASSERT(kModule, absSteps[a] != 0);
        latchAxisDist(a, static_cast<std::uint32_t>(absSteps[a]));
        setAxisDirNeg(a, hasAxis(dirMask, a));
    }
    return 0;
}

std::int32_t CNewPCIStepper::UpdateFeedSteps(const std::int32_t* feedSteps, std::uint32_t rangeMask,
                                             std::uint32_t axes) {
    PV_ASSERT(kModule, axes != 0);
    const bool thread = currentProfile && (currentProfile->Mode & MOTION_MODE_TYPE_MASK) == MOTION_MODE_THREAD;
    if (thread) CPVTrace::Trace(TRACE_VERBOSE, "Updating FeedSteps for Thread:");
    std::int32_t last = 0;
    for (std::uint32_t a = 0; a < 8; ++a) {
        if (!hasAxis(axes, a) || parked(a)) continue;
        last = feedSteps[a];
        latchAxisRate(a, static_cast<std::uint32_t>(last));
        if (thread) CPVTrace::Trace(TRACE_VERBOSE, "Axis %d = %d", static_cast<int>(a), static_cast<int>(last));
        setMotorCurrent(a, !hasAxis(rangeMask, a));
    }
    // The last axis served decides: a zero rate there, or no axis left after parking, stops the
    // clock.
    setClock(last != 0);
    if (thread && last != 0) {
        CPVTrace::Trace(TRACE_VERBOSE, "Arming Index Pulse");
        // The read itself does the arming, and its value is dropped.
        doReadByte(kArmIndex);
    }
    return 0;
}

// Reads the card afresh instead of using the filtered image from ScanInputs, so the bit is seen
// without waiting for a scan.
bool CNewPCIStepper::IsMotionInterrupted(std::uint32_t) { return readWord(kInputWord) & kEstopInput; }

void CNewPCIStepper::InvalidateProfile(bool ok) {
    setClock(false);
    // Taken before the base call, so the list does not depend on what that leaves in
    // currentProfile. Zeroing the distances afterwards keeps leftover steps from reading as
    // motion.
    const std::uint32_t axes = currentProfile ? currentProfile->Axes : 0;
    CStepper::InvalidateProfile(ok);
    for (std::uint32_t a = 0; a < 8; ++a) {
        if (hasAxis(axes, a)) latchAxisDist(a, 0);
    }
}

void CNewPCIStepper::readCounts(std::uint32_t* words) {
    doWriteByte(kFreezeStatus, 0);
    // Every enabled axis up to the highest one, gaps in the enabled set included.
    for (std::uint32_t a = 0; a < axisSpan && a < 8; ++a) {
        // The low 24 bits hold the steps to go and the top byte the status. A parked axis gets 0
        // and so counts as standing still.
        words[a] = hasAxis(axisMask, a) && !parked(a) ? readWord(kLoadData + 4 * channelOf(a)) : 0;
    }
}

std::uint32_t CNewPCIStepper::GetAxesStatus(std::uint32_t axes, std::int32_t* positions, std::int32_t* remaining,
                                            std::int32_t*, std::uint32_t* status) {
    // Positions are filled for enabled axes even if not asked for, while entries of other axes
    // stay untouched. The returned mask holds only requested axes with steps to go; status and
    // remaining may be null.
    axes &= axisMask;
    std::uint32_t words[8] = {};
    readCounts(words);
    std::uint32_t moving = axes;
    for (std::uint32_t a = 0; a < axisSpan && a < 8; ++a) {
        if (!hasAxis(axisMask, a)) continue;
        if (status) status[a] = 0;
        if (remaining) remaining[a] = 0;
        const std::int32_t target = currentProfile ? currentProfile->TargetSteps[a] : actualPositions[a];
        const std::int32_t count = static_cast<std::int32_t>(words[a] & 0xFFFFFF);
        const std::uint8_t statusByte = static_cast<std::uint8_t>(words[a] >> 24);
        if (status && static_cast<std::int32_t>(a) != atcAxis) {
            if (statusByte & 0x80) status[a] |= 0x100;
            if (statusByte & 0x40) status[a] |= 0x200;
        }
        if (!hasAxis(axes, a) || parked(a)) {
            positions[a] = actualPositions[a];
            if (parked(a)) moving &= ~(1u << a);
        } else if (count == 0) {
            positions[a] = target;
            moving &= ~(1u << a);
        } else {
            if (status) status[a] |= 4;
            if (remaining) remaining[a] = count;
            const bool neg = currentProfile && hasAxis(currentProfile->DirMask, a);
            // The target less the signed steps to go: 1000 with 300 left gives 700, and -1000
            // approached in the negative direction gives -700.
            positions[a] = target - (neg ? -count : count);
        }
    }
    return moving;
}

bool CNewPCIStepper::StillMoving(std::uint32_t axes) {
    std::uint32_t words[8] = {};
    readCounts(words);
    for (std::uint32_t a = 0; a < axisSpan && a < 8; ++a) {
        // The mask keeps the status byte from counting as steps to go.
        if (hasAxis(axes & axisMask, a) && (words[a] & 0xFFFFFF) != 0) return true;
    }
    return false;
}

}  // namespace pravo
