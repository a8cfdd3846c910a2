/*
 * Drives three step axes, outputs, inputs and a spindle value through byte registers. Port changes
 * go to shadow bytes first; the Update methods send a shadow to the card only when it differs from
 * the byte last written, and BufferData holds those writes back so several bit changes leave as
 * one. A move takes two calls in order: StartMotion stops the clock and loads distances and
 * directions, then UpdateFeedSteps loads the rates and starts the clock. GetAxesStatus and
 * StillMoving follow progress through InputAxisInfo, which latches the counters before reading
 * them.
 */
#include "PravoAPI/oldcard/old_pci_stepper.h"

#include "PravoAPI/engine/pv_trace.h"

namespace pravo {

namespace {

constexpr std::uint8_t kDirectionBits[3] = {0x20, 0x10, 0x08};

struct PortBit {
    int port;  // 'B' or 'C'
    std::uint8_t bit;
};
// Indexed by output number. Entry 0, bit 0x08 of port B, is also the bit UpdatePortB watches to
// gate the spindle value, so moving it means changing both places.
constexpr PortBit kOutputBits[8] = {{'B', 0x08}, {'B', 0x04}, {'B', 0x20}, {'B', 0x10},
                                    {'C', 0x10}, {'B', 0x02}, {'C', 0x80}, {'C', 0x40}};
constexpr std::uint8_t kInputBits[6] = {0x02, 0x04, 0x08, 0x40, 0x20, 0x80};

}  // namespace

COldPCIStepper::COldPCIStepper(CStepDevice* owner) : CStepper(owner) {
    CPVTrace::Trace(TRACE_VERBOSE, "Creating OLD Stepper Device\n");
    baseInit(3, 6, 6, 1, 0);
    stepClock = 5000000;
    clockDivisor = 16;
    // A distance counter is loaded with steps minus 1, so a 1-step move would load 0, which an
    // 8254 counts as 65536.
    minMoveSteps = 2;
    maxMoveSteps = 0xFFFF;
    SetCardAddress(0);
    cardInputs = 0x3F;
}

void COldPCIStepper::SetCardAddress(std::uint32_t base) {
    for (std::uint32_t i = 0; i < 3; ++i) {
        rateReg[i] = base + i;
        distReg[i] = base + 4 + i;
    }
    rateControl = base + 3;
    distControl = base + 7;
    portBReg = base + 8;
    portCReg = base + 10;
    portAReg = base + 12;
    spindleReg = base + 15;
}

std::uint8_t COldPCIStepper::divisorCode(std::int32_t divisor) {
    switch (divisor) {
    case 16: return 3;
    case 32: return 2;
    case 64: return 1;
    default: return 0;
    }
}

// Ports and buffering.

bool COldPCIStepper::BufferData(bool on) {
    // Calls nest, and only the outermost BufferData(false) brings the count back to 0. It sends
    // nothing itself, so UpdateAll must follow to flush the shadows.
    const std::int32_t count = on ? ++buffering : --buffering;
    PV_ASSERT(kModule, count >= 0);
    return count > 0;
}

std::uint8_t COldPCIStepper::SetPortA(std::uint8_t value) {
    portA = value;
    if (buffering.load() <= 0) UpdatePortA();
    return value;
}

std::uint8_t COldPCIStepper::SetPortB(std::uint8_t value) {
    portB = value;
    if (buffering.load() <= 0) UpdatePortB();
    return value;
}

std::uint8_t COldPCIStepper::SetPortC(std::uint8_t value) {
    portC = value;
    if (buffering.load() <= 0) UpdatePortC();
    return value;
}

void COldPCIStepper::UpdatePortA() {
    if (portA == portAWritten) return;
    doWriteByte(portAReg, portA);
    portAWritten = portA;
}

void COldPCIStepper::UpdatePortC() {
    if (portC == portCWritten) return;
    doWriteByte(portCReg, portC);
    portCWritten = portC;
}

void COldPCIStepper::UpdatePortB() {
    if (portB == portBWritten) return;
    // Compared before portBWritten is overwritten, or the change would be lost. Switching output 0
    // off zeroes the spindle register; switching it on puts the remembered spindleValue back.
    const bool spindleChanged = ((portB ^ portBWritten) & 0x08) != 0;
    doWriteByte(portBReg, portB);
    portBWritten = portB;
#if PRAVO_KERNEL_BUILD  // the driver's build never writes the spindle register
    (void)spindleChanged;
#else
    if (spindleChanged) SetPortS((portB & 0x08) ? spindleValue : 0);
#endif
}

void COldPCIStepper::SetPortS(std::uint8_t value) {
    if (value == spindleWritten) return;
    CPVTrace::Trace(TRACE_VERBOSE, "STEP: Setting spindle output to: 0x%02X\n", value);
    spindleWritten = value;
    doWriteByte(spindleReg, value);
}

bool COldPCIStepper::UpdateAll() {
    UpdatePortA();
    UpdatePortB();
    UpdatePortC();
    return true;
}

void COldPCIStepper::InvalidateBuffer() {
    PV_ASSERT(kModule, buffering.load() <= 0);
    // Drops changes that were buffered but not sent by returning each shadow to the byte last
    // written.
    portA = portAWritten;
    portB = portBWritten;
    portC = portCWritten;
}

void COldPCIStepper::SetDir(std::uint32_t axis, bool on) {
    if (axis > 2) return;
    SetPortA(on ? (portA | kDirectionBits[axis]) : (portA & ~kDirectionBits[axis]));
}

void COldPCIStepper::SetClock(bool on) { SetPortA(on ? (portA | 0x01) : (portA & ~0x01)); }

// Outputs, spindle and motors.

bool COldPCIStepper::SetOutput(std::int32_t n, bool on) {
    const bool result = CStepper::SetOutput(n, on);
    if (n < 0 || n > 7) return result;
    const PortBit pb = kOutputBits[n];
    if (pb.port == 'B') {
        SetPortB(on ? (portB | pb.bit) : (portB & ~pb.bit));
    } else {
        SetPortC(on ? (portC | pb.bit) : (portC & ~pb.bit));
    }
    return result;
}

void COldPCIStepper::SetSpindleSpeed(std::int32_t value) {
    const std::uint8_t v = value > 255 ? 255 : static_cast<std::uint8_t>(value);
    if (v == spindleValue) return;
    spindleValue = v;
    SetPortS(v);
}

void COldPCIStepper::SetMotors(bool on) {
#if !PRAVO_KERNEL_BUILD  // the driver's build has no E-stop latch: switching off always acts
    if (on) {
        estopLatched = false;
    } else if (!estopLatched) {
        return;
    }
#endif
    SetOutput(5, on);
    if (!on && avoidResonanceAxes == 0) {
        SetOutput(6, false);
        SetOutput(7, false);
    }
}

void COldPCIStepper::SelectResonanceRange(std::uint32_t axis, bool on) {
    if (avoidResonanceAxes != 0) return;
    PV_ASSERT(kModule, axis <= 2);
    SetOutput(axis == 1 ? 5 : 7, on);
}

std::int32_t COldPCIStepper::_doConfigureForMode(DRIVERMODE m) {
    if (m == 3) {
        // Replaces only the two divisor bits, so the outputs on the same port keep their state. A
        // divisor of 16 gives code 3.
        SetPortC(static_cast<std::uint8_t>((portC & ~0x03) | divisorCode(clockDivisor)));
        // 8254 control words: the top two bits pick the counter, 0x30 asks for low byte then high
        // byte, and 0x04 selects mode 2. So 0x74 is counter 1 in mode 2, and 0x70 below is counter
        // 1 in mode 0.
        for (std::uint8_t control : {0x34, 0x74, 0xB4}) doWriteByte(rateControl, control);
        for (std::uint8_t control : {0x30, 0x70, 0xB0}) doWriteByte(distControl, control);
        SetPortA(6);
        doWriteByte(spindleReg, 0);
        spindleWritten = 0;
        doReadByte(spindleReg);
    } else {
        SetPortA(0);
#if !PRAVO_KERNEL_BUILD  // the driver's build leaves output 5 as it is
        SetOutput(5, false);
#endif
    }
    return 0;
}

// Motion.

void COldPCIStepper::loadCounter(std::uint32_t reg, std::uint16_t count) {
    // Low byte first, as the control words demand: 0x1234 goes out as 0x34, then 0x12. Dropping or
    // swapping a byte would corrupt the count.
    doWriteByte(reg, count & 0xFF);
    doWriteByte(reg, count >> 8);
}

std::int32_t COldPCIStepper::StartMotion(const std::int32_t* absSteps, std::uint32_t dirMask, std::uint32_t axes,
                                         std::uint32_t mode) {
    // The clock stops before any counter is touched, so no axis can start on its new distance
    // ahead of the others. It stays off until UpdateFeedSteps.
    SetClock(false);
    BufferData(true);
    for (std::uint32_t a = 0; a < 3; ++a) {
        if (!((axes >> a) & 1)) continue;
        PV_ASSERT(kModule, absSteps[a] != 1);
        // An 8254 in mode 0 raises its output N + 1 clocks after N is loaded, so 500 steps load as
        // 499.
        loadCounter(distReg[a], static_cast<std::uint16_t>(absSteps[a] - 1));
        SetDir(a, (dirMask >> a) & 1);
    }
    BufferData(false);
    UpdateAll();
    return 0;
}

std::int32_t COldPCIStepper::UpdateFeedSteps(const std::int32_t* feedSteps, std::uint32_t rangeMask,
                                             std::uint32_t axes) {
    PV_ASSERT(kModule, axes != 0);
    BufferData(true);
    std::uint16_t last = 0;
    for (std::uint32_t a = 0; a < 3; ++a) {
        if (!((axes >> a) & 1)) continue;
        last = static_cast<std::uint16_t>(feedSteps[a]);
        loadCounter(rateReg[a], last);
        SelectResonanceRange(a, (rangeMask >> a) & 1);
    }
    BufferData(false);
    UpdateAll();
    // Comes last, once rates and port bits are on the card. `last` is the rate of the highest axis
    // in the mask, and a zero there leaves the clock off.
    SetClock(last != 0);
    return 0;
}

void COldPCIStepper::InvalidateProfile(bool ok) {
    SetClock(false);
    // Taken before the base call, so the loop below does not depend on what that call leaves in
    // currentProfile.
    const std::uint32_t axes = currentProfile ? currentProfile->Axes : 0;
    CStepper::InvalidateProfile(ok);
    for (std::uint32_t a = 0; a < 3; ++a) {
        // Rewriting the mode 2 control word halts that rate counter until a new count is loaded;
        // for axis 2 the word is 2 * 64 + 0x34 = 0xB4.
        if ((axes >> a) & 1) doWriteByte(rateControl, a * 64 + 0x34);
    }
}

#if PRAVO_KERNEL_BUILD
// The driver's build reads the outputs back from the port shadows.
void COldPCIStepper::ScanOutputs(BitMap64& map) {
    BitMap64 bits = 0;
    for (int n = 0; n < 6; ++n) {
        const std::uint8_t shadow = kOutputBits[n].port == 'B' ? portB : portC;
        if (shadow & kOutputBits[n].bit) bits |= 1ull << n;
    }
    CSLock lock(statusLock);
    map = (outputInvert ^ bits) & 0xFFFFFFFFull;
}
#endif

// Reading the counters and the inputs.

void COldPCIStepper::InputAxisInfo(std::uint32_t axes, std::uint32_t what, std::int32_t* distanceCounts,
                                   std::int32_t* rateCounts, std::uint8_t* statusBytes) {
    axes &= 7;
    if (axes == 0) return;
    // 8254 read-back command, whose count (0x20) and status (0x10) bits are active low, hence the
    // inversion of `what`. With what = 0x30 and axes = 7 this sends 0xCE and latches both for all
    // three counters.
    doWriteByte(distControl, ((what & 0xF0) ^ 0xF0) | (axes << 1));
    if (what & 0x10) {
        PV_ASSERT(kModule, statusBytes != nullptr);
        // Status has to be read first: with both latched, the chip returns the status byte ahead
        // of the two count bytes.
        for (std::uint32_t a = 0; a < 3 && statusBytes; ++a) {
            if ((axes >> a) & 1) statusBytes[a] = static_cast<std::uint8_t>(doReadByte(distReg[a]));
        }
    }
    if (what & 0x20) {
        PV_ASSERT(kModule, distanceCounts != nullptr);
        for (std::uint32_t a = 0; a < 3 && distanceCounts; ++a) {
            if (!((axes >> a) & 1)) continue;
            const std::uint32_t low = doReadByte(distReg[a]);
            distanceCounts[a] = static_cast<std::int32_t>(low | doReadByte(distReg[a]) << 8);
        }
    }
    if (rateCounts) {
        doWriteByte(rateControl, (axes << 1) | 0xD0);
        for (std::uint32_t a = 0; a < 3; ++a) {
            if (!((axes >> a) & 1)) continue;
            const std::uint32_t low = doReadByte(rateReg[a]);
            rateCounts[a] = static_cast<std::int32_t>(low | doReadByte(rateReg[a]) << 8);
        }
    }
}

void COldPCIStepper::ScanInputs(BitMap64& map) {
    const std::uint8_t raw = static_cast<std::uint8_t>(doReadByte(portAReg) ^ 0x9F);
    const std::uint8_t changed = raw ^ inputPrevious;
    // A bit is accepted once two scans in a row agree; until then it keeps its old debounced
    // value. If input 0 rises from 0 to 0x02, the first scan has changed = 0x02 and keeps 0, the
    // second has changed = 0 and takes 0x02.
    inputDebounced = static_cast<std::uint8_t>((inputDebounced & changed) | (raw & ~changed));
    inputPrevious = raw;
    BitMap64 result = 0;
    for (int n = 0; n < 6; ++n) {
        if (inputDebounced & kInputBits[n]) result |= 1ull << n;
    }
    CSLock lock(statusLock);
#if PRAVO_KERNEL_BUILD  // 32 inputs: the bits above the card's six are the inversion alone
    map = (inputInvert ^ result) & 0xFFFFFFFFull;
#else
    result ^= inputInvert & cardInputs;
    map = (map & ~cardInputs) | result;
#endif
}

std::uint32_t COldPCIStepper::GetAxesStatus(std::uint32_t axes, std::int32_t* positions, std::int32_t* remaining,
                                            std::int32_t* rateCounts, std::uint32_t* status) {
    axes &= axisMask;
    std::uint8_t statusBytes[3] = {};
    std::int32_t counts[3] = {};
    InputAxisInfo(axes, 0x30, counts, rateCounts, statusBytes);
    std::uint32_t moving = axes;
    // Every enabled axis up to the highest one, gaps in the enabled set included.
    for (std::uint32_t a = 0; a < axisSpan && a < 3; ++a) {
        if (!((axisMask >> a) & 1)) continue;
        if (status) status[a] = 0;
        if (remaining) remaining[a] = 0;
        if (!((axes >> a) & 1)) {
            positions[a] = actualPositions[a];
        } else if (statusBytes[a] & 0x80) {
            // Status bit 0x80 is the counter's output pin, high once the distance has run out, so
            // the axis stands on its target.
            positions[a] = currentProfile ? currentProfile->TargetSteps[a] : actualPositions[a];
            moving &= ~(1u << a);
        } else if (statusBytes[a] & 0x40) {
            // The new count waits for its first clock: no step yet, and the count
            // read back is still the previous move's. The whole move lies ahead
            // (read as 0 it would start the final deceleration at once).
            if (status) status[a] |= 4;
            positions[a] = actualPositions[a];
            if (remaining && currentProfile) {
                const std::int32_t left = currentProfile->TargetSteps[a] - actualPositions[a];
                remaining[a] = left < 0 ? -left : left;
            }
        } else {
            if (status) status[a] |= 4;
            std::int32_t c = counts[a];
            const std::int32_t target = currentProfile ? currentProfile->TargetSteps[a] : actualPositions[a];
            // A zero or repeated count brings no new position: the last known one stands, and the
            // remainder is worked out from the target instead.
            if (c != 0 && c != distanceSeen[a]) {
                distanceSeen[a] = c;
                if (remaining) remaining[a] = c;
                if (currentProfile && ((currentProfile->DirMask >> a) & 1)) c = -c;
                // With target 1000 and 200 steps left, an axis whose DirMask bit is clear is at
                // 800; with the bit set, c becomes -200 and the axis is at 1200.
                positions[a] = target - c;
            } else {
                positions[a] = actualPositions[a];
                if (remaining)
                    remaining[a] =
                        target > actualPositions[a] ? target - actualPositions[a] : actualPositions[a] - target;
            }
        }
    }
    return moving;
}

bool COldPCIStepper::StillMoving(std::uint32_t axes) {
    axes &= 7;
    std::uint8_t statusBytes[3] = {};
    // Latches status alone, so no count bytes are left waiting for a later read. With no axes the
    // call returns at once and the result is false.
    InputAxisInfo(axes, 0x10, nullptr, nullptr, statusBytes);
    for (std::uint32_t a = 0; a < 3; ++a) {
        if (((axes >> a) & 1) && !(statusBytes[a] & 0x80)) return true;
    }
    return false;
}

}  // namespace pravo
