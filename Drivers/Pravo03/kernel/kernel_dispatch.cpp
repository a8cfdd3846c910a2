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

bool bit_on(BitMap64 image, std::uint32_t n) { return n < 32 && ((image >> n) & 1); }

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
      if (b->word(2) > kMaxBlockBytes - 12 || !device->registers().registers_mapped(at, b->word(2))) return kInvalidArg;
      reply = 12 + b->word(2);
      return doReadMultiByte(at, b->word(2), b->bytes + 12);
    case STEP_CMD_WRITE_MULTI_BYTE:
      if (b->word(2) > kMaxBlockBytes - 12 || !device->registers().registers_mapped(at, b->word(2))) return kInvalidArg;
      return doWriteMultiByte(at, b->word(2), b->bytes + 12);
    case STEP_CMD_GET_PARM:
      reply = 16;
      return doGetParm(b->signed_word(1), b);
    case STEP_CMD_SET_PARM:
      return doSetParm(b->signed_word(1), b);
    case STEP_CMD_CONFIGURE_AXIS:
      return configureAxis(at, b->real(8), CPVFloat(1), baseFeed[at < 8 ? at : 0], static_cast<std::int32_t>(b->word(4)),
                           static_cast<std::int32_t>(b->word(5)), b->real(24), b->bytes[32] != 0, b->real(36),
                           b->real(44));
    case STEP_CMD_ENABLE_AXIS:
      return enableAxis(at, b->bytes[8] != 0);
    case STEP_CMD_GET_AXIS_INPUTS: {
      reply = 20;
      if (const HRESULT hr = checkAxis(at, __LINE__); hr != kOk) return hr;
      CSLock lock(statusLock);
      b->set_word(2, static_cast<std::uint32_t>(posLimitInput[at]));
      b->set_word(3, static_cast<std::uint32_t>(negLimitInput[at]));
      b->set_word(4, 0);
      return kOk;
    }
    case STEP_CMD_SET_AXIS_INPUTS:
      return setAxisInputs(at, b->signed_word(2), b->signed_word(3), b->signed_word(4));
    case STEP_CMD_GET_AXIS_OUTPUTS:
      reply = 12;
      if (const HRESULT hr = checkAxis(at, __LINE__); hr != kOk) return hr;
      b->set_word(2, 0);
      return kOk;
    case STEP_CMD_SET_AXIS_OUTPUTS:
      return setAxisOutputs(at, b->signed_word(2));
    case STEP_CMD_GET_AXIS_STATUS: {
      reply = 12;
      std::uint32_t status = 0;
      const HRESULT hr = getAxisStatus(at, status);
      if (hr == kOk) b->set_word(2, status | 1u);  // bit 0: the axis is enabled
      return hr;
    }
    case STEP_CMD_SET_INPUT_ACTIVE_HIGH:
      setInputActiveHigh(b->word(1));
      return kOk;
    case STEP_CMD_GET_INPUT_ACTIVE_HIGH: {
      reply = 8;
      CSLock lock(statusLock);
      b->set_word(1, static_cast<std::uint32_t>(~inputInvert & kMask32));
      return kOk;
    }
    case STEP_CMD_SET_OUTPUT_ACTIVE_HIGH:
      setOutputActiveHigh(b->word(1));
      return kOk;
    case STEP_CMD_GET_OUTPUT_ACTIVE_HIGH: {
      reply = 8;
      CSLock lock(statusLock);
      b->set_word(1, static_cast<std::uint32_t>(~outputInvert & kMask32));
      return kOk;
    }
    case STEP_CMD_GET_AXIS_POSITION: {
      reply = 16;
      double position = 0;
      const HRESULT hr = getAxisPosition(at, position);
      if (hr == kOk) b->set_real(8, position);
      return hr;
    }
    case STEP_CMD_GET_AXIS_POSITIONS:
      return getPositionsInto(b, reply);
    case STEP_CMD_GET_DRIVER_MODE:
      reply = 8;
      b->set_word(1, static_cast<std::uint32_t>(getMode()));
      return kOk;
    case STEP_CMD_SET_DRIVER_MODE:
      return doSetMode(b->signed_word(1));
    case STEP_CMD_SELF_TEST:
      return doSelfTest(at);
    case STEP_CMD_GET_SELF_TEST_RESULTS: {
      reply = 8;
      CSLock lock(statusLock);
      b->set_word(1, selfTestResult);
      return kOk;
    }
    case STEP_CMD_GET_INPUTS:
    case STEP_CMD_GET_OUTPUTS: {
      reply = 12;
      CSLock lock(statusLock);
      b->set_word(2, static_cast<std::uint32_t>((code == STEP_CMD_GET_INPUTS ? publishedInputs : publishedOutputs) & kMask32));
      return kOk;
    }
    case STEP_CMD_GET_INPUT:
    case STEP_CMD_GET_OUTPUT: {
      reply = 12;
      CSLock lock(statusLock);
      b->set_word(2, bit_on(code == STEP_CMD_GET_INPUT ? publishedInputs : publishedOutputs, at) ? 0xFFFFFFFFu : 0);
      return kOk;
    }
    case STEP_CMD_NOP:
      return kOk;
    case STEP_CMD_SET_OUTPUT:
      setOutput(b->signed_word(1), b->bytes[8] != 0);
      return kOk;
    case STEP_CMD_BUFFER_OUTPUT:
      bufferOutput(at, b->signed_word(2), b->bytes[12] != 0);
      return kOk;
    case STEP_CMD_BUFFER_LINEAR: {
      double positions[8];
      for (int i = 0; i < 8; ++i) positions[i] = b->real(12 + 8 * i);
      bufferLinearTo(at, b->word(2), positions, b->real(76), b->word(21));
      return kOk;
    }
    case STEP_CMD_STOP:
      doStop(b->signed_word(1));
      return kOk;
    default:
      return kInvalidArg;  // 0, 1, 6, 7, 22 and every code above 36
  }
}

}  // namespace pravo
