#pragma once
// The memory window of a simulated PCI card as its driver maps it: 32-bit
// and 8-bit accesses at byte offsets.

#include <cstddef>
#include <cstdint>

namespace hwsim::pravo {

// One step a simulated card made: when (in ticks of the card's step timer,
// counted from power-up) and the step period the card was running at.
struct StepStamp {
    std::uint64_t tick = 0;
    std::uint64_t period = 0;
};

class RegisterWindow {
public:
    virtual ~RegisterWindow() = default;
    virtual std::size_t length() const = 0;  // in bytes
    virtual std::uint32_t read32(std::size_t offset) = 0;
    virtual void write32(std::size_t offset, std::uint32_t value) = 0;
    virtual void write8(std::size_t offset, std::uint8_t value) = 0;
};

}  // namespace hwsim::pravo
