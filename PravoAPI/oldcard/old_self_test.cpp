// The old card's self test: the timers' read/write test, then a timed count
// on every counter.

#include "PravoAPI/engine/pv_timing.h"
#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/oldcard/old_pci_stepper.h"

namespace pravo {

namespace {
constexpr std::uint32_t kSecondChipFailed = 0x100;
constexpr std::uint32_t kFirstChipFailed = 0x200;
constexpr std::uint32_t kCountTooSlow = 0x800;
constexpr std::uint32_t kCountTooFast = 0x1000;
}  // namespace

// Writes each combination of counter, access, mode and BCD bit (3 * 3 * 6 * 2 = 108 per chip) and
// checks that the chip echoes it; the first mismatch ends that chip's run. The three count
// registers must be consecutive, as SetCardAddress lays them out.
std::uint32_t COldPCIStepper::readWriteTest() {
    std::uint32_t marks = 0;
    const std::uint32_t chips[2][2] = {{distControl, distReg[0]}, {rateControl, rateReg[0]}};
    const std::uint32_t failMarks[2] = {kSecondChipFailed, kFirstChipFailed};
    for (int chip = 0; chip < 2; ++chip) {
        bool failed = false;
        for (std::uint32_t j = 0; j < 3 && !failed; ++j) {
            for (std::uint32_t k = 1; k <= 3 && !failed; ++k) {
                for (std::uint32_t l = 0; l <= 5 && !failed; ++l) {
                    for (std::uint32_t m = 0; m <= 1 && !failed; ++m) {
                        const std::uint32_t control = j << 6 | k << 4 | l << 1 | m;
                        doWriteByte(chips[chip][0], control);
                        // Latches counter j's status alone, whose low six bits repeat the control
                        // word. For j = 1, k = 3, l = 2, m = 0 the control word is 0x74, this
                        // command 0xE4 and the expected bits 0x34.
                        doWriteByte(chips[chip][0], 0xE0 | (2u << j));
                        const std::uint32_t status = doReadByte(chips[chip][1] + j);
                        failed = (status & 0x3F) != (control & 0x3F);
                    }
                }
            }
        }
        if (failed) marks |= failMarks[chip];
    }
    return marks;
}

std::uint32_t COldPCIStepper::counterTimerTest(bool& interrupted) {
    CPVTrace::Trace(TRACE_VERBOSE, " >> Starting Counter/Timer Test...");
    for (std::uint8_t control : {0x34, 0x74, 0xB4}) doWriteByte(rateControl, control);
    for (std::uint8_t control : {0x30, 0x70, 0xB0}) doWriteByte(distControl, control);
    for (std::uint32_t a = 0; a < 3; ++a) {
        // With 256 in both, a rate counter pulses once per 256 clocks and the distance counter
        // ends after 257 pulses, about 65,800 clocks in all.
        loadCounter(distReg[a], 0x0100);
        loadCounter(rateReg[a], 0x0100);
    }
    // Starts the clock only now, when all six counters are loaded, so the timing covers the whole
    // count.
    doWriteByte(portAReg, 0x01);
    const std::uint32_t t0 = currentTickCount();
    std::uint32_t marks = 0;
    for (;;) {
        if (!StillMoving(7)) break;
        if (TickCountDiff(currentTickCount(), t0) >= 2000) {
            marks |= kCountTooSlow;
            break;
        }
        // Paces the polling at 20 ms and doubles as the abort: a set wake event leaves without a
        // verdict.
        if (wakeEvent.wait(20)) {
            interrupted = true;
            return marks;
        }
    }
    if (!(marks & kCountTooSlow) && TickCountDiff(currentTickCount(), t0) < 1000) marks |= kCountTooFast;
    CPVTrace::Trace(TRACE_VERBOSE, " >> Counter/Timer Test %s...", marks ? "FAILED" : "PASSED");
    return marks;
}

std::uint32_t COldPCIStepper::_doSelfTest(unsigned long flags) {
    PV_ASSERT(kModule, mode.load() == 2);
    CPVTrace::Trace(TRACE_VERBOSE, "Running OldCard SelfTest...");
    doWriteByte(portAReg, 0);
    doWriteByte(portBReg, 0);
    doReadByte(portCReg);
    doWriteByte(portCReg, 0);
    CPVTrace::Trace(TRACE_VERBOSE, " >> Starting R/W Test...");
    std::uint32_t marks = readWriteTest();
    bool interrupted = wakeEvent.is_set();
    if (!interrupted) {
        CPVTrace::Trace(TRACE_VERBOSE, " >> R/W Test %s...", marks ? "FAILED" : "PASSED");
        // Runs only after a clean read/write test, so chip marks and timing marks do not mix in
        // one result.
        if (marks == 0) marks |= counterTimerTest(interrupted);
    }
    const std::uint8_t divisor = divisorCode(clockDivisor);
    doWriteByte(portAReg, 0);
    doWriteByte(portCReg, divisor);
    // The ports were driven behind the shadows' back, which keep the outputs
    // the host asked for. Note what the card now holds, so the next update
    // puts those outputs back instead of taking them for already written.
    portAWritten = 0;
    portBWritten = 0;
    portCWritten = divisor;
    std::int32_t result = 0;
    if (interrupted) {
        CPVTrace::Trace(TRACE_VERBOSE, " >> SelfTest Interrupted");
    } else {
        // Marks come back negated: both chips failing gives 0x300, returned as -768. A pass is 2,
        // and 0 is left for an interrupted run.
        result = marks ? -static_cast<std::int32_t>(marks) : 2;
    }
    CPVTrace::Trace(TRACE_VERBOSE, " >> SelfTest Results: %ld", static_cast<long>(result));
    return static_cast<std::uint32_t>(result);
}

}  // namespace pravo
