#pragma once
// The simulated card's side of its dual-port memory. The ISA card has 1024
// words of 16 bits (a 32-bit value takes two, low half first); the PCI card
// 4096 words of 32 bits.

#include <cstdint>

#include "control/nextmove/wire/dpr_image.h"

namespace nmcard {

class CardMemory {
public:
    CardMemory(nextmove::DprImage& image, bool pci) : image_(image), pci_(pci) {}

    bool pci() const { return pci_; }
    int words_per_value() const { return pci_ ? 1 : 2; }
    int command_address() const { return pci_ ? 4094 : 1022; }
    int last_address() const { return pci_ ? 4095 : 1023; }
    int size() const { return pci_ ? 4096 : 1024; }

    uint16_t word(int address) const;
    void set_word(int address, uint16_t value);
    uint32_t value(int address) const;
    void set_value(int address, uint32_t value);
    float real(int address) const;  // DSP format in memory
    void set_real(int address, float value);

    uint32_t cell(int address) const { return image_.load(static_cast<uint32_t>(address)); }
    void set_cell(int address, uint32_t value) { image_.store(static_cast<uint32_t>(address), value); }

private:
    nextmove::DprImage& image_;
    bool pci_;
};

}  // namespace nmcard
