// The new card's own commands: the rotary tool-changer (ATC) axis and the
// micro-step setting (codes 201 to 211).

#include "platform/time/clock.h"
#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/newcard/new_card_registers.h"
#include "PravoAPI/newcard/new_pci_stepper.h"

namespace pravo {

using namespace pravo03;

namespace {

constexpr HRESULT kFalse = 1;
using namespace new_card;

// The count is 24-bit two's complement below flag bits such as kIndexLatched, so the top byte is
// masked off and bit 23 then spread into it: 0xFFFFFF becomes -1.
std::int32_t encoderCount(std::uint32_t latch) {
    const std::uint32_t count = latch & 0xFFFFFF;
    return static_cast<std::int32_t>(count & 0x800000 ? count | 0xFF000000u : count);
}

// Only powers of two from 2 to 256 have a code: 8 gives 2 and 256 gives 7. Anything else, such as
// 10, gives -1.
std::int32_t microStepCode(std::uint32_t value) {
    for (std::int32_t code = 0; code < 8; ++code) {
        if (value == (2u << code)) return code;
    }
    return -1;
}

}  // namespace

HRESULT CNewPCIStepper::dispatchRequest(StepCustomAction* b, unsigned long& reply) {
    const std::uint32_t code = b->code();
    if (code < STEP_CMD_ASSIGN_ATC_AXIS || code > STEP_CMD_ASSIGN_ATC_AXIS2) return CStepper::dispatchRequest(b, reply);
    reply = 0;
    if (code == STEP_CMD_GET_MICRO_STEPS) {
        b->set_word(1, microSteps);
        return kOk;
    }
    // Handled before the lock below, because setMicroSteps takes the engine lock itself.
    if (code == STEP_CMD_SET_MICRO_STEPS) return setMicroSteps(b->word(1) & 0xFFFF);
    CSLock lock(engineLock);
    switch (code) {
    case STEP_CMD_ASSIGN_ATC_AXIS:
        // The short form fixes the home input at 63, the map bit that ScanInputs sets from the
        // card's index latch.
        return assignAtcAxis(b->signed_word(1), CPVFloat::fromDouble(b->real(8)), 63,
                             ATCF_IS_FIXED_AXIS | ATCF_HAS_ENCODER);
    case STEP_CMD_ASSIGN_ATC_AXIS2:
        return assignAtcAxis(b->signed_word(1), CPVFloat::fromDouble(b->real(8)), b->signed_word(4), b->word(5));
    case STEP_CMD_SET_ATC_ENABLED: return setAtcEnabled(b->word(1));
    case STEP_CMD_GET_ATC_ENABLED:
        b->set_word(1, atcEnabled);
        reply = 8;
        return kOk;
    case STEP_CMD_BUFFER_ATC_RELATIVE:
    case STEP_CMD_BUFFER_ATC_ABSOLUTE:
        return bufferAtcMove(b->word(1), CPVFloat::fromDouble(b->real(8)), code == STEP_CMD_BUFFER_ATC_ABSOLUTE);
    case STEP_CMD_GET_ATC_POSITION:
        PV_ASSERT(kModule, atcAxis >= 0);
        // The position comes from the word the last ScanInputs latched, not from the step
        // counters: 1000 counts at an encoderSpu of 4000 read as 0.25.
        b->set_real(4, (CPVFloat(encoderCount(latchWord)) / encoderSpu).toDouble());
        reply = 12;
        return kOk;
    case STEP_CMD_RESET_ATC_HOMED: rearmIndex(); return kOk;
    default:  // STEP_CMD_BUFFER_ATC_HOME
        return bufferAtcHome(b->word(1));
    }
}

HRESULT CNewPCIStepper::assignAtcAxis(std::int32_t axis, CPVFloat steps, std::int32_t homeInput, std::uint32_t flags) {
    // The ATC axis indexes every per-axis table: a number beyond the card's
    // eight axes is refused, and the earlier assignment stands.
    if (axis < 0 || axis > 7) {
        CPVTrace::AssertFailed(kModule, __LINE__);
        return kInvalidArg;
    }
    // An axis already in the enabled set is reported but still assigned.
    if (!((axisMask >> axis) & 1)) {
        CPVTrace::AssertFailed(kModule, __LINE__);
    } else {
        enableAxis(static_cast<std::uint32_t>(axis), false);
    }
    atcAxis = axis;
    encoderSpu = steps;
    atcHomeInput = homeInput;
    atcFlags = flags & (ATCF_IS_FIXED_AXIS | ATCF_HAS_ENCODER);
    return kOk;
}

HRESULT CNewPCIStepper::setAtcEnabled(std::uint32_t value) {
    if (atcAxis < 0) {
        CPVTrace::AssertFailed(kModule, __LINE__);
        return kOk;
    }
    // Only the low byte counts, so 0x100 means off. Comparing as on or off then spares a repeated
    // request a second handover with its pauses.
    const std::uint8_t enable = static_cast<std::uint8_t>(value);
    if ((atcEnabled != 0) == (enable != 0)) return kOk;
    enableAxis(static_cast<std::uint32_t>(atcAxis), enable != 0);
    if (atcFlags & ATCF_IS_FIXED_AXIS) handOverChannel(enable != 0);
    atcEnabled = enable;
    CPVTrace::Trace(TRACE_VERBOSE, "ATC Axis (%d) being %sabled", static_cast<int>(atcAxis), enable ? "En" : "Dis");
    return kOk;
}

// Channel 3 changes hands between axis 3 and the ATC axis; the pauses hold
// the engine lock, so the beat waits for them.
void CNewPCIStepper::handOverChannel(bool enabling) {
    const std::uint32_t c = enabling ? 2 : 3;
    const std::uint32_t atc = static_cast<std::uint32_t>(atcAxis);
    auto pulse = [&] {
        setControlBit(c, 0x40, false);
        platform::sleep_ms(100);
        setControlBit(c, 0x40, true);
    };
    // With the ATC on axis 3 itself no shadow has to move. Enabling pulses first and sets 0x80,
    // the bit SetMotors switches, 300 ms later; disabling runs the other way round. Either takes
    // at least 400 ms.
    if (atc == 3) {
        if (!enabling) {
            setControlBit(3, 0x80, false);
            platform::sleep_ms(300);
            pulse();
        } else {
            pulse();
            platform::sleep_ms(300);
            setControlBit(3, 0x80, true);
        }
        return;
    }
    if (enabling) {
        pulse();
        // latchAxisControl skips a word equal to the shadow, so the ATC axis must start from
        // channel 3's word, or a needed write could be dropped.
        controlShadows[atc] = controlShadows[3];
        return;
    }
    controlShadows[3] = controlShadows[atc];
    const bool enabled = controlShadows[3] & 0x80;
    if (enabled) {
        setControlBit(3, 0x80, false);
        platform::sleep_ms(300);
    }
    pulse();
    if (enabled) {
        platform::sleep_ms(300);
        setControlBit(3, 0x80, true);
    }
}

void CNewPCIStepper::takeIndexPosition() {
    if (!(latchWord & kIndexLatched)) return;
    // Counts become motor steps by way of units: 1000 counts / 4000 * a spu of 2000 is 500 steps.
    // Later targets are then planned from the encoder's position.
    const std::int32_t steps =
        (CPVFloat(encoderCount(latchWord)) / encoderSpu * spu[atcAxis]).toInt32(CPVFloat::RoundNearest);
    actualPositions[atcAxis] = steps;
    parsePositions[atcAxis] = steps;
    homedFromIndex = true;
}

HRESULT CNewPCIStepper::bufferAtcMove(unsigned cmdId, CPVFloat amount, bool absolute) {
    if (atcAxis < 0 || !((axisMask >> atcAxis) & 1)) return kInvalidArg;
    // Must come before the move is worked out, as it may rewrite the parsePositions entry that the
    // move starts from.
    if (atcFlags & ATCF_HAS_ENCODER) takeIndexPosition();
    std::int32_t steps = 0;
    if (!unitsToSteps(static_cast<std::uint32_t>(atcAxis), amount, steps)) return kInvalidArg;
    // The move, and the target it leads to, must both be step counts.
    const std::int64_t parse = parsePositions[atcAxis];
    // The difference needs 64 bits until it is checked: from 2000000000 to -2000000000 is
    // -4000000000. The limits also shut out INT32_MIN, so the result can be negated.
    const std::int64_t move = absolute ? steps - parse : steps;
    if (move < -INT32_MAX || move > INT32_MAX || move + parse < -INT32_MAX || move + parse > INT32_MAX)
        return kInvalidArg;
    return queueAtcMove(cmdId, static_cast<std::int32_t>(move), false);
}

HRESULT CNewPCIStepper::queueAtcMove(unsigned cmdId, std::int32_t s, bool homeSearch) {
    const std::uint32_t a = static_cast<std::uint32_t>(atcAxis);
    const std::int32_t u = (CPVFloat(1) * spu[a]).toInt32(CPVFloat::RoundNearest);
    // One unit counts as a full turn of u steps. With u at 2000, 1500 becomes -500 and -1500
    // becomes 500, while exactly half a turn keeps its direction. A home search is exempt because
    // its two turns would reduce to zero.
    if ((atcFlags & ATCF_HAS_ENCODER) && !homeSearch && u != 0) {
        s %= u;  // the shorter way round
        if (s > u / 2) {
            s -= u;
        } else if (s <= 0 && -s > u / 2) {
            s += u;
        }
    }
    std::int32_t target[8] = {};
    target[a] = s + parsePositions[a];
    // An ordinary move switches off the index latching that rearmIndex turned on for a search.
    if (!homeSearch) setControlBit(a, kIndexLatchEnable, false);
    const CPVFloat feed = maxFeed[a].isZero() ? baseFeed[a] : maxFeed[a];
    const bool queued =
        doBufferLinearProfile(cmdId, 1u << a, target, feed, MOTION_MODE_ATC, homeSearch ? atcHomeInput : 0, nullptr);
    return queued ? kOk : kFalse;
}

void CNewPCIStepper::rearmIndex() {
    if (atcAxis < 0 || !(atcFlags & ATCF_HAS_ENCODER)) return;
    // A fixed ATC that is disabled has handed channel 3 back to axis 3.
    const std::uint32_t axis = (atcFlags & ATCF_IS_FIXED_AXIS) && atcEnabled == 0 ? 3 : atcAxis;
    setControlBit(axis, kIndexLatchEnable, false);
    doWriteByte(kRearmIndex, 0);
    setControlBit(axis, kIndexLatchEnable, true);
    // The software copy is cleared as well, so that takeIndexPosition and bufferAtcHome do not act
    // on the old latch before the next scan.
    latchWord &= ~kIndexLatched;
    homedFromIndex = false;
}

HRESULT CNewPCIStepper::bufferAtcHome(unsigned cmdId) {
    // As the other ATC moves: while the ATC is disabled, a fixed ATC axis
    // has handed channel 3 back to axis 3, whose motor would take the steps.
    if (atcAxis < 0 || !((axisMask >> atcAxis) & 1)) return kInvalidArg;
    // With the index already latched no search is needed, and a marker alone carries cmdId.
    if (latchWord & kIndexLatched) return doBufferMarker(cmdId) ? kOk : kFalse;
    rearmIndex();
    // Two full turns, 4000 steps at a spu of 2000; the true flag keeps queueAtcMove from folding
    // them and makes it pass atcHomeInput.
    const std::int32_t steps = (CPVFloat(2) * spu[atcAxis]).toInt32(CPVFloat::RoundNearest);
    return queueAtcMove(cmdId, steps, true);
}

HRESULT CNewPCIStepper::setMicroSteps(std::uint32_t value) {
    CSLock lock(engineLock);
    CSLock status(statusLock);
    if (value == microSteps) return kFalse;
    // Checked before anything changes, so a refused value leaves the card and the positions as
    // they were.
    const std::int32_t code = microStepCode(value);
    if (code < 0) return kInvalidArg;
    // Going from 8 to 16 the ratio is 2: a spu of 2000 becomes 4000 and a position of 500 becomes
    // 1000.
    const CPVFloat ratio = CPVFloat(static_cast<std::int32_t>(value)) / CPVFloat(static_cast<std::int32_t>(microSteps));
    for (std::uint32_t a = 0; a < axisSpan && a < 8; ++a) {  // gaps in the enabled set included
        // The code replaces the low four bits of the control word; the others, such as the motor
        // enable 0x80, stay.
        latchAxisControl(a, (controlShadows[a] & ~0xFu) | static_cast<std::uint32_t>(code));
        spu[a] *= ratio;
        // The motors stand where they stood: the positions counted in the
        // old steps are counted again in the new ones.
        for (std::int32_t* steps : {&actualPositions[a], &parsePositions[a], &publishedPositions[a], &travelSteps[a]})
            *steps = (CPVFloat(*steps) * ratio).toInt32(CPVFloat::RoundNearest);
    }
    microSteps = static_cast<std::uint16_t>(value);
    return kOk;
}

}  // namespace pravo
