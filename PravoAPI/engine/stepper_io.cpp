// The engine's input and output images, immediate outputs, axis inputs and
// outputs, and the stop command.

#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/engine/stepper.h"

namespace pravo {

void CStepper::setInputActiveHigh(BitMap64 mask) {
    const BitMap64 newInvert = ~mask;
    CSLock lock(statusLock);
    const BitMap64 delta = newInvert ^ inputInvert;
    inputInvert = newInvert;
    publishedInputs ^= delta;  // readers see the new sense at once
}

void CStepper::setOutputActiveHigh(BitMap64 mask) {
    const BitMap64 newInvert = ~mask;
    CSLock lock(statusLock);
    const BitMap64 delta = newInvert ^ outputInvert;
    outputInvert = newInvert;
    publishedOutputs ^= delta;
}

void CStepper::ScanOutputs(BitMap64& map) {
    CSLock lock(statusLock);
    map = outputImage ^ outputInvert;
}

bool CStepper::SetOutput(std::int32_t n, bool on) {
    if (n < 0 || n > 63) return true;
    const BitMap64 bit = 1ull << n;
    outputImage = on ? (outputImage | bit) : (outputImage & ~bit);
    return true;
}

void CStepper::setOutput(std::int32_t n, bool on) {
    {
        CSLock lock(statusLock);
        if (n >= 0 && n < 64 && ((outputInvert >> n) & 1)) on = !on;
    }
    CSLock lock(engineLock);
    processAsyncCmd(on ? ASYNC_OUTPUT_ON : ASYNC_OUTPUT_OFF, static_cast<unsigned long>(n));
}

HRESULT CStepper::setAxisInputs(std::uint32_t axis, std::int32_t posLimit, std::int32_t negLimit, std::int32_t home) {
    if (const HRESULT hr = checkAxis(axis, __LINE__); hr != kOk) return hr;
    CPVTrace::Trace(TRACE_VERBOSE, "setAxisInputs %d: PosLim = %ld, NegLim = %ld, Home = %ld", static_cast<int>(axis),
                    static_cast<long>(posLimit), static_cast<long>(negLimit), static_cast<long>(home));
    CSLock lock(statusLock);
    posLimitInput[axis] = posLimit;
    negLimitInput[axis] = negLimit;
    limitInputs = 0;
    for (std::uint32_t a = 0; a < 3; ++a) {
        if (!((axisMask >> a) & 1)) continue;
        for (const std::int32_t input : {negLimitInput[a], posLimitInput[a]}) {
            if (input >= 0 && input < 64) limitInputs |= 1ull << input;
        }
    }
    return kOk;
}

HRESULT CStepper::setAxisOutputs(std::uint32_t axis, std::int32_t driveEnable) {
    if (const HRESULT hr = checkAxis(axis, __LINE__); hr != kOk) return hr;
    CPVTrace::Trace(TRACE_VERBOSE, "setAxisOutputs %d: Enable = %ld", static_cast<int>(axis),
                    static_cast<long>(driveEnable));
    return kOk;
}

HRESULT CStepper::doStop(std::int32_t stopMode) {
#if PRAVO_KERNEL_BUILD
    if (stopMode == 3) {  // abort
        CSLock lock(engineLock);
        QueueAsyncCmd(REQUEST_ABORT, 0);
        return kOk;
    }
#endif
    if (stopMode < STOP_STOP || stopMode > STOP_ESTOP) return kInvalidArg;
    {
        CSLock lock(engineLock);
        processAsyncCmd(static_cast<ASYNC_CMD_TYPE>(stopMode), 0);
    }
    setFeedhold(false);
    return kOk;
}

}  // namespace pravo
