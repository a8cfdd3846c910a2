// The engine's request dispatcher: every command block the engine serves,
// with its lock, result and reply length, and the system parameters.

#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/engine/stepper.h"

namespace pravo {

using namespace pravo03;

namespace {

// Inputs and outputs are numbered across the image: 64 in the stepper API's
// engine, 32 in the driver's.
#if PRAVO_KERNEL_BUILD
constexpr std::uint32_t kImageBits = 32;
#else
constexpr std::uint32_t kImageBits = 64;
#endif

// The range test comes first because shifting by the width of the image or more is undefined; a
// number outside it reads as off.
bool image_bit(BitMap64 image, std::uint32_t n) { return n < kImageBits && ((image >> n) & 1); }

}  // namespace

// Answers one parameter as a 64-bit value at byte 8 of the block. An unknown parameter returns
// kInvalidArg and leaves the block as it came.
HRESULT CStepper::doGetParm(std::int32_t parm, StepCustomAction* block) {
    std::uint64_t value = 0;
    switch (parm) {
    case SPARM_PLATFORM:
#if PRAVO_KERNEL_BUILD
    {
        CSLock lock(engineLock);  // requests may come from several threads
        if (!platformProbed) {    // the driver probes the card once and keeps it
            // The probe is the driver's (kernel/kernel_registers.cpp): the
            // device goes to it unopened, as the engine knows nothing of it.
            hwRevision = determineHWRev(*device);
            platformProbed = true;
        }
    }
#endif
        value = static_cast<std::uint32_t>(getPlatformForHWRev(hwRevision));
        break;
    case SPARM_NUM_AXES: value = numAxes; break;
    case SPARM_NUM_OUTPUTS: value = numOutputs; break;
    case SPARM_NUM_INPUTS: value = numInputs; break;
    case SPARM_NUM_DACS: value = numDacs; break;
    case SPARM_NUM_ADCS: value = numAdcs; break;
#if !PRAVO_KERNEL_BUILD  // the driver's engine has no version or delay parameters
    case SPARM_API_VERSION: value = kApiVersion; break;
    case SPARM_AMP_POWER_DELAY: {
        CSLock lock(statusLock);
        value = ampPowerDelay;
        break;
    }
    case SPARM_MOTOR_ENABLE_DELAY: {
        CSLock lock(statusLock);
        value = motorEnableDelay;
        break;
    }
    case SPARM_HOME_NOT_FOUND: {  // the driver's engine does no homing
        CSLock lock(engineLock);
        value = homeNotFoundAxes;
        break;
    }
#endif
    case SPARM_LAST_COMPLETED_CMD_ID: {
        CSLock lock(statusLock);
        value = publishedLastCompletedId;
        break;
    }
    // Idle is a one-byte flag: the eight bytes are cleared first, then byte 8 is set. The case
    // returns by itself, since the shared store at the end would overwrite the flag with value,
    // still 0 here.
    case SPARM_IS_IDLE: block->set_wide(8, 0);
#if PRAVO_KERNEL_BUILD  // idle: nothing queued at all
        block->bytes[8] = queue.PeekNextCommand() ? 0 : 1;
#else
        // Only queued moves make this engine busy; waiting outputs or markers do not.
        block->bytes[8] = queueHasMove() ? 0 : 1;
#endif
        return kOk;
    default: return kInvalidArg;
    }
    block->set_wide(8, value);
    return kOk;
}

// Setting a read-only parameter is traced and still answered with kOk, so a host cannot tell from
// the result that nothing changed. Only a parameter not listed here gives kInvalidArg.
HRESULT CStepper::doSetParm(std::int32_t parm, StepCustomAction* block) {
    switch (parm) {
    case SPARM_PLATFORM:
    case SPARM_NUM_AXES:
    case SPARM_NUM_OUTPUTS:
    case SPARM_NUM_INPUTS:
    case SPARM_NUM_DACS:
    case SPARM_NUM_ADCS:
        CPVTrace::Trace(TRACE_WARNING, "Attempt to Set Read-Only Parm %ld", static_cast<long>(parm));
        return kOk;
#if !PRAVO_KERNEL_BUILD
    case SPARM_API_VERSION:
    case SPARM_HOME_NOT_FOUND:
        CPVTrace::Trace(TRACE_WARNING, "Attempt to Set Read-Only Parm %ld", static_cast<long>(parm));
        return kOk;
    case SPARM_AMP_POWER_DELAY: {
        CSLock lock(statusLock);
        // Word 2 lies at byte 8, where doGetParm puts its answer; a set takes just the low 32
        // bits.
        ampPowerDelay = block->word(2);
        return kOk;
    }
    case SPARM_MOTOR_ENABLE_DELAY: {
        CSLock lock(statusLock);
        motorEnableDelay = block->word(2);
        return kOk;
    }
#endif
    default: return kInvalidArg;
    }
}

HRESULT CStepper::getPositionsInto(StepCustomAction* b, unsigned long& reply) {
    const std::uint32_t count = b->word(1);
    if (count > 8) return kInvalidArg;  // more than the block's eight slots
    // The header is 8 bytes and each position 8 more, so three axes give 32 and the full eight
    // give 72.
    reply = 8 * count + 8;
    double positions[8];
    // The host's own values are loaded first because getAxisPositions skips disabled axes. Without
    // this, uninitialised stack values would go back in their slots.
    for (std::uint32_t i = 0; i < count; ++i) positions[i] = b->real(8 + 8 * i);
    const HRESULT hr = getAxisPositions(count, positions);
    if (hr == kOk) {
        for (std::uint32_t i = 0; i < count; ++i) b->set_real(8 + 8 * i, positions[i]);
    }
    return hr;
}

// The commands both the stepper API's engine and the driver's serve alike;
// `served` is false for any other code.
HRESULT CStepper::dispatchCommon(StepCustomAction* b, unsigned long& reply, bool& served) {
    served = true;
    switch (b->code()) {
    // The reply length is set before the work, so it stands even when the call fails. Here it is 8
    // bytes of header and the 8-byte value.
    case STEP_CMD_GET_PARM: reply = 16; return doGetParm(b->signed_word(1), b);
    case STEP_CMD_SET_PARM: return doSetParm(b->signed_word(1), b);
    case STEP_CMD_ENABLE_AXIS: return enableAxis(b->word(1), b->bytes[8] != 0);
    case STEP_CMD_GET_AXIS_INPUTS: {
        reply = 20;
        const std::uint32_t axis = b->word(1);
        // The check must come before the arrays are indexed, as the axis number comes straight
        // from the request.
        if (const HRESULT hr = checkAxis(axis, __LINE__); hr != kOk) return hr;
        CSLock lock(statusLock);
        b->set_word(2, static_cast<std::uint32_t>(posLimitInput[axis]));
        b->set_word(3, static_cast<std::uint32_t>(negLimitInput[axis]));
        b->set_word(4, 0);
        return kOk;
    }
    case STEP_CMD_SET_AXIS_INPUTS:
        return setAxisInputs(b->word(1), b->signed_word(2), b->signed_word(3), b->signed_word(4));
    case STEP_CMD_SET_AXIS_OUTPUTS: return setAxisOutputs(b->word(1), b->signed_word(2));
    case STEP_CMD_GET_AXIS_POSITION: {
        reply = 16;
        double position = 0;
        const HRESULT hr = getAxisPosition(b->word(1), position);
        if (hr == kOk) b->set_real(8, position);
        return hr;
    }
    case STEP_CMD_GET_AXIS_POSITIONS: return getPositionsInto(b, reply);
    case STEP_CMD_GET_DRIVER_MODE:
        reply = 8;
        b->set_word(1, static_cast<std::uint32_t>(getMode()));
        return kOk;
    case STEP_CMD_SET_DRIVER_MODE: return doSetMode(b->signed_word(1));
    case STEP_CMD_SELF_TEST: return doSelfTest(b->word(1));
    case STEP_CMD_GET_SELF_TEST_RESULTS: {
        reply = 8;
        CSLock lock(statusLock);
        b->set_word(1, selfTestResult);
        return kOk;
    }
    case STEP_CMD_GET_INPUT:
    case STEP_CMD_GET_OUTPUT: {
        reply = 12;
        CSLock lock(statusLock);
        const BitMap64 image = b->code() == STEP_CMD_GET_INPUT ? publishedInputs : publishedOutputs;
        // An input or output that is on is reported as a word with all bits set, not as 1.
        b->set_word(2, image_bit(image, b->word(1)) ? 0xFFFFFFFFu : 0);
        return kOk;
    }
    case STEP_CMD_NOP: return kOk;
    case STEP_CMD_SET_OUTPUT: setOutput(b->signed_word(1), b->bytes[8] != 0); return kOk;
    case STEP_CMD_BUFFER_OUTPUT: bufferOutput(b->word(1), b->signed_word(2), b->bytes[12] != 0); return kOk;
    case STEP_CMD_BUFFER_LINEAR: {
        // The positions fill bytes 12 to 75 and the feed bytes 76 to 83, which puts the move mode
        // in word 21, at byte 84. The doubles are not aligned to 8 bytes, so they are read through
        // real().
        double positions[8];
        for (int i = 0; i < 8; ++i) positions[i] = b->real(12 + 8 * i);
        // A full queue is not passed on (the host watches its CmdIDs); a
        // target that is no step count is refused.
        const std::int32_t stored = bufferLinearTo(b->word(1), b->word(2), positions, b->real(76), b->word(21));
        return stored == kInvalidArg ? kInvalidArg : kOk;
    }
    case STEP_CMD_STOP: doStop(b->signed_word(1)); return kOk;
    // The result means nothing while served is false; the caller must test served before using it.
    default: served = false; return kInvalidArg;
    }
}

// The stepper API's dispatcher; the driver's engine has its own.
#if !PRAVO_KERNEL_BUILD

HRESULT CStepper::dispatchRequest(StepCustomAction* b, unsigned long& reply) {
    // Requests pass down a chain: this switch first, then dispatchCommon, dispatchSettings and
    // dispatchHomedAndHold, which refuses what is left. A code handled here never reaches the
    // later ones. The length starts at 0, so commands that return no data need not set it.
    reply = 0;
    switch (b->code()) {
    case STEP_CMD_READ_BYTE: {
        const HRESULT hr = doReadMultiByte(b->word(1), 1, b->bytes + 8);
        // The card's byte is widened to a whole word, which clears the three bytes above it.
        // Without this they would still hold what the request carried.
        if (hr == kOk) b->set_word(2, b->bytes[8]);
        reply = 12;
        return hr;
    }
    case STEP_CMD_WRITE_BYTE: return doWriteMultiByte(b->word(1), 1, b->bytes + 8);
    case STEP_CMD_READ_MULTI_BYTE:
        reply = b->word(2) + 12;
        return doReadMultiByte(b->word(1), b->word(2), b->bytes + 12);
    case STEP_CMD_WRITE_MULTI_BYTE: return doWriteMultiByte(b->word(1), b->word(2), b->bytes + 12);
    case STEP_CMD_CONFIGURE_AXIS:
        // Every double goes over bit for bit: none is cut to a whole number.
        return configureAxis(b->word(1), CPVFloat::fromDouble(b->real(8)), CPVFloat::fromDouble(b->real(16)),
                             CPVFloat::fromDouble(b->real(24)), b->signed_word(8), b->signed_word(9),
                             CPVFloat::fromDouble(b->real(40)), b->bytes[48] != 0, CPVFloat::fromDouble(b->real(52)),
                             CPVFloat::fromDouble(b->real(60)));
    case STEP_CMD_GET_AXIS_OUTPUTS: reply = 12; return checkAxis(b->word(1), __LINE__);
    case STEP_CMD_GET_AXIS_STATUS: {
        reply = 12;
        std::uint32_t status = 0;
        const HRESULT hr = getAxisStatus(b->word(1), status);
        if (hr == kOk) b->set_word(2, status);
        return hr;
    }
    case STEP_CMD_SET_INPUT_ACTIVE_HIGH: setInputActiveHigh(b->wide(4)); return kOk;
    case STEP_CMD_GET_INPUT_ACTIVE_HIGH: {
        reply = 12;
        CSLock lock(statusLock);
        // The engine keeps the inverted inputs, the host asks for the active-high ones, so the
        // mask is complemented: inverting inputs 0 and 2 (0x5) reads back with every bit set but
        // those two. The 64-bit mask starts at byte 4, hence the 12-byte reply.
        b->set_wide(4, ~inputInvert);
        return kOk;
    }
    case STEP_CMD_SET_OUTPUT_ACTIVE_HIGH: setOutputActiveHigh(b->wide(4)); return kOk;
    case STEP_CMD_GET_OUTPUT_ACTIVE_HIGH: {
        reply = 12;
        CSLock lock(statusLock);
        // Outputs are held as an inversion mask too, so the answer is its complement.
        b->set_wide(4, ~outputInvert);
        return kOk;
    }
    case STEP_CMD_RESET_AXIS_POSITIONS: resetAxisPositions(b->word(1)); return kOk;
    case STEP_CMD_GET_INPUTS: {
        reply = 12;
        CSLock lock(statusLock);
        b->set_wide(4, publishedInputs);
        return kOk;
    }
    case STEP_CMD_GET_OUTPUTS: {
        reply = 16;  // the 64-bit answer lies at bytes 8-15
        CSLock lock(statusLock);
        b->set_wide(8, publishedOutputs);
        return kOk;
    }
    default: {
        bool served = false;
        const HRESULT hr = dispatchCommon(b, reply, served);
        // When dispatchCommon did not know the code, its result is dropped and the search goes on.
        // When it did, even an error is final.
        return served ? hr : dispatchSettings(b, reply);
    }
    }
}

// Serves the override, spindle, backlash and homing settings and hands any other code on to
// dispatchHomedAndHold.
HRESULT CStepper::dispatchSettings(StepCustomAction* b, unsigned long& reply) {
    switch (b->code()) {
    case STEP_CMD_GET_FEEDRATE_OVERRIDE: b->set_word(1, static_cast<std::uint32_t>(froPercent)); return kOk;
    case STEP_CMD_SET_FEEDRATE_OVERRIDE: setFeedrateOverride(b->signed_word(1)); return kOk;
    case STEP_CMD_SET_SPINDLE_SPEED: {
        // The lock is taken here, around the call, whereas the override setter above takes
        // engineLock itself.
        CSLock lock(engineLock);
        SetSpindleSpeed(b->signed_word(1));
        return kOk;
    }
    case STEP_CMD_GET_BACKLASH: {
        // The length is 8 bytes of header, eight distances of 8 bytes from byte 8 and eight feeds
        // from byte 72: 8 + 64 + 64 = 136.
        reply = 136;
        CSLock lock(engineLock);
        b->set_word(1, backlashAxes);
        for (int i = 0; i < 8; ++i) {
            // All eight slots are filled whatever the axis mask says; setBacklash stores zeros for
            // axes outside its set, so those read back as 0.
            b->set_real(8 + 8 * i, backlashDist[i].toDouble());
            b->set_real(72 + 8 * i, backlashFeed[i].toDouble());
        }
        return kOk;
    }
    case STEP_CMD_SET_BACKLASH: {
        CPVFloat dist[8], feed[8];
        for (int i = 0; i < 8; ++i) {
            dist[i] = CPVFloat::fromDouble(b->real(8 + 8 * i));
            feed[i] = CPVFloat::fromDouble(b->real(72 + 8 * i));
        }
        // The arrays use the same layout as the reply to a get, so a block read that way can be
        // sent back. Axes that are not enabled are masked out by setBacklash.
        return setBacklash(b->word(1), dist, feed);
    }
    case STEP_CMD_CONFIGURE_AXIS_HOMING:
        return configureAxisHoming(b->signed_word(1), CPVFloat::fromDouble(b->real(8)),
                                   CPVFloat::fromDouble(b->real(16)), CPVFloat::fromDouble(b->real(24)),
                                   CPVFloat::fromDouble(b->real(32)), b->bytes[40] != 0);
    case STEP_CMD_BUFFER_HOME_AXIS: doBufferHomeAxis(b->word(1), b->signed_word(2)); return kOk;
    default: return dispatchHomedAndHold(b, reply);
    }
}

HRESULT CStepper::dispatchHomedAndHold(StepCustomAction* b, unsigned long& reply) {
    switch (b->code()) {
    case STEP_CMD_SET_AXES_HOMED_MASK: {
        CSLock lock(engineLock);
        // The word is taken as a flag, not as a mask: any value but 0 marks all 32 bits, so
        // sending 1 reads back as 0xFFFFFFFF. Single axes are changed with
        // STEP_CMD_SET_AXES_HOMED.
        axesHomed = b->word(1) != 0 ? 0xFFFFFFFFu : 0;
        return kOk;
    }
    case STEP_CMD_GET_AXES_HOMED_MASK: {
        CSLock lock(engineLock);
        b->set_word(1, axesHomed);
        return kOk;
    }
    case STEP_CMD_SET_AXES_HOMED: {
        CSLock lock(engineLock);
        const std::uint32_t axes = b->word(1) & 0xFF;
        // Only the named axes change and the others keep their state: with 0x3 homed, clearing
        // axes 0x2 leaves 0x1. The mask is cut to eight bits because the engine has at most eight
        // axes.
        axesHomed = b->word(2) != 0 ? (axesHomed | axes) : (axesHomed & ~axes);
        return kOk;
    }
    case STEP_CMD_SET_FEEDHOLD: setFeedhold(b->word(1) != 0); return kOk;
    case STEP_CMD_GET_FEEDHOLD: b->set_word(1, getFeedhold() ? 1 : 0); return kOk;
    default: return kInvalidArg;  // 0, 1, 6, 7, 37 and every code above 49
    }
}

#endif  // !PRAVO_KERNEL_BUILD

}  // namespace pravo
