// The driver's build of the engine: register access straight to the mapped
// window (every access succeeds), and the card-revision probe.

#include "Drivers/Pravo03/kernel/kernel_device.h"
#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/engine/stepper.h"

namespace pravo {

// The whole 32-bit word is read; the card layer keeps its low byte.
std::uint32_t CStepper::doReadByte(std::uint32_t index) { return device->registers().read_register(index) & 0xFF; }

void CStepper::doWriteByte(std::uint32_t index, std::uint32_t value) {
    device->registers().write_register32(index, value);
}

HRESULT CStepper::doReadMultiByte(std::uint32_t index, std::uint32_t count, std::uint8_t* out) {
    for (std::uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(device->registers().read_register(index + i));
    return kOk;
}

HRESULT CStepper::doWriteMultiByte(std::uint32_t index, std::uint32_t count, const std::uint8_t* data) {
    for (std::uint32_t i = 0; i < count; ++i) device->registers().write_register8(index + i, data[i]);
    return kOk;
}

// Latch the status of the second timer chip's three counters: an old card
// answers with status bytes (high bit, or the 'p' and '0' patterns), where
// anything else reads as another card.
std::uint32_t CStepper::determineHWRev(CStepDevice& device) {
    device.registers().write_register8(7, 238);
    int plausible = 0;
    for (std::uint32_t reg = 4; reg <= 6; ++reg) {
        const auto s = static_cast<std::uint8_t>(device.registers().read_register(reg));
        if ((s & 0x80) || s == 'p' || s == '0') ++plausible;
    }
    return plausible < 2 ? 0x02000000u : 0x01000000u;
}

}  // namespace pravo
