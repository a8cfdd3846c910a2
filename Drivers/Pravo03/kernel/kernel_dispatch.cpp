// The driver's engine serves codes 2 to 5, 8 to 21 and 23 to 36. Its input
// and output images are 32 bits wide, command 10 comes in the older 52-byte
// form (acceleration is not configurable: 1.0 for every axis), and the byte
// commands reach the mapped window directly.

#include "Drivers/Pravo03/kernel/kernel_device.h"
#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/engine/stepper.h"

namespace pravo {

using namespace pravo03;

namespace {

constexpr BitMap64 kMask32 = 0xFFFFFFFFull;

}  // namespace

HRESULT CStepper::dispatchRequest(StepCustomAction* b, unsigned long& reply) {
    reply = 0;
    const std::uint32_t code = b->code();
    const std::uint32_t at = b->word(1);
    switch (code) {
    case STEP_CMD_READ_BYTE:
        if (!device->registers().registers_mapped(at, 1)) return kInvalidArg;
        b->set_word(2, device->registers().read_register(at));  // the whole word
        reply = 12;
        return kOk;
    case STEP_CMD_WRITE_BYTE:
        if (!device->registers().registers_mapped(at, 1)) return kInvalidArg;
        doWriteByte(at, b->word(2) & 0xFF);
        return kOk;
    case STEP_CMD_READ_MULTI_BYTE:
        if (b->word(2) > kMaxBlockBytes - 12 || !device->registers().registers_mapped(at, b->word(2)))
            return kInvalidArg;
        reply = 12 + b->word(2);
        return doReadMultiByte(at, b->word(2), b->bytes + 12);
    case STEP_CMD_WRITE_MULTI_BYTE:
        if (b->word(2) > kMaxBlockBytes - 12 || !device->registers().registers_mapped(at, b->word(2)))
            return kInvalidArg;
        return doWriteMultiByte(at, b->word(2), b->bytes + 12);
    case STEP_CMD_CONFIGURE_AXIS:
        return configureAxis(at, CPVFloat::fromDouble(b->real(8)), CPVFloat(1), baseFeed[at < 8 ? at : 0],
                             static_cast<std::int32_t>(b->word(4)), static_cast<std::int32_t>(b->word(5)),
                             CPVFloat::fromDouble(b->real(24)), b->bytes[32] != 0, CPVFloat::fromDouble(b->real(36)),
                             CPVFloat::fromDouble(b->real(44)));
    case STEP_CMD_GET_AXIS_OUTPUTS:
        reply = 12;
        if (const HRESULT hr = checkAxis(at, __LINE__); hr != kOk) return hr;
        b->set_word(2, 0);  // no drive-enable output is kept
        return kOk;
    case STEP_CMD_GET_AXIS_STATUS: {
        reply = 12;
        std::uint32_t status = 0;
        const HRESULT hr = getAxisStatus(at, status);
        if (hr == kOk) b->set_word(2, status | 1u);  // bit 0: the axis is enabled
        return hr;
    }
    case STEP_CMD_SET_INPUT_ACTIVE_HIGH: setInputActiveHigh(at); return kOk;
    case STEP_CMD_GET_INPUT_ACTIVE_HIGH: {
        reply = 8;
        CSLock lock(statusLock);
        b->set_word(1, static_cast<std::uint32_t>(~inputInvert & kMask32));
        return kOk;
    }
    case STEP_CMD_SET_OUTPUT_ACTIVE_HIGH: setOutputActiveHigh(at); return kOk;
    case STEP_CMD_GET_OUTPUT_ACTIVE_HIGH: {
        reply = 8;
        CSLock lock(statusLock);
        b->set_word(1, static_cast<std::uint32_t>(~outputInvert & kMask32));
        return kOk;
    }
    case STEP_CMD_GET_INPUTS:
    case STEP_CMD_GET_OUTPUTS: {
        reply = 12;
        CSLock lock(statusLock);
        const BitMap64 image = code == STEP_CMD_GET_INPUTS ? publishedInputs : publishedOutputs;
        b->set_word(2, static_cast<std::uint32_t>(image & kMask32));
        return kOk;
    }
    case STEP_CMD_RESET_AXIS_POSITIONS: return kInvalidArg;  // not in the driver's engine
    default: {
        bool served = false;
        const HRESULT hr = dispatchCommon(b, reply, served);
        return served ? hr : kInvalidArg;  // 0, 1, 6, 7 and every code above 36
    }
    }
}

}  // namespace pravo
