// The engine's side of the command path: register access through its
// device, the transfer of a command block, and the card's revision.
//
// These engine members are the stepper API's binding of the engine to its
// device, so they stand with the device and not in the engine: the engine
// holds its device only as an opaque pointer, and the driver's build of the
// engine brings its own binding (Drivers/Pravo03/kernel/kernel_registers.cpp).

#include <cstring>

#include "PravoAPI/device/step_device.h"
#include "PravoAPI/engine/pv_trace.h"
#include "platform/time/clock.h"

namespace pravo {

using namespace pravo03;

std::uint32_t CStepper::doReadByte(std::uint32_t index) {
    std::uint8_t value = 0;
    return device && device->ReadByte(index, &value) == kOk ? value : 0;
}

void CStepper::doWriteByte(std::uint32_t index, std::uint32_t value) {
    if (device) device->WriteByte(index, static_cast<std::uint8_t>(value));
}

HRESULT CStepper::doReadMultiByte(std::uint32_t index, std::uint32_t count, std::uint8_t* out) {
    return device ? device->ReadMultiByte(index, count, out) : kFail;
}

HRESULT CStepper::doWriteMultiByte(std::uint32_t index, std::uint32_t count, const std::uint8_t* data) {
    return device ? device->WriteMultiByte(index, count, data) : kFail;
}

HRESULT CStepper::controlDevice(StepCustomAction* block, unsigned long inLength, void* out, unsigned long outLength,
                                unsigned long& count) {
    count = 0;
    const std::uint32_t code = block->code();
    if (code >= STEP_CMD_READ_BYTE && code <= STEP_CMD_WRITE_MULTI_BYTE) {
        return device && device->driverControl(block, inLength, out, outLength) ? kOk : kFail;
    }
    unsigned long reply = 0;
    const HRESULT hr = dispatchRequest(block, reply);
    if (reply != 0 && (out == nullptr || outLength == 0)) CPVTrace::AssertFailed("CStepperEngine", __LINE__);
    if (hr >= 0 && reply != 0 && out != nullptr && out != block)
        std::memcpy(out, block->bytes, std::min<unsigned long>(reply, outLength));
    count = reply;
    return hr;
}

std::uint32_t CStepper::determineHWRev(CStepDevice& device) {
    std::uint8_t bytes[4] = {};
    std::uint32_t r = 0;
    if (device.ReadMultiByte(208, 4, bytes) == kOk) std::memcpy(&r, bytes, 4);
    if ((r >> 24) == 2 && r > 0x02000000u) return r;
    // Probe for the old card's timers: latch the status of the second chip's
    // three counters and see whether they read as plausible counter states.
    for (int attempt = 0; attempt < 10; ++attempt) {
        device.WriteByte(7, 0xEE);
        platform::sleep_ms(10);
        int plausible = 0;
        for (std::uint32_t reg = 4; reg <= 6; ++reg) {
            std::uint8_t s = 0;
            if (device.ReadByte(reg, &s) != kOk) continue;
            if (((s & 0x80) && s != 0xFF) || s == 0x70 || s == 0x71 || s == 0x73 || s == 0x30) ++plausible;
        }
        if (plausible <= 1) return 0;
    }
    return 0x01000000u;
}

}  // namespace pravo
