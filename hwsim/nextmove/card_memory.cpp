/*
 * Reads and writes 16-bit words, 32-bit values and DSP-format floats over the image's cells,
 * hiding whether a value takes one cell or two.
 */
#include "hwsim/nextmove/card_memory.h"

#include "control/nextmove/wire/c3x_float.h"

namespace nmcard {

uint16_t CardMemory::word(int address) const { return static_cast<uint16_t>(cell(address)); }

void CardMemory::set_word(int address, uint16_t value) { set_cell(address, value); }

// On ISA, cells 0x2345 and 0x0001 give 0x00012345; the masks drop anything above 16 bits.
uint32_t CardMemory::value(int address) const {
    if (pci_) return cell(address);
    return (cell(address) & 0xFFFF) | (cell(address + 1) & 0xFFFF) << 16;
}

void CardMemory::set_value(int address, uint32_t value) {
    if (pci_) {
        set_cell(address, value);
        return;
    }
    // Two separate stores: a reader between them can see a new low half with an old high half.
    set_cell(address, value & 0xFFFF);
    set_cell(address + 1, value >> 16);
}

float CardMemory::real(int address) const { return nextmove::c3x_to_ieee(value(address)); }

void CardMemory::set_real(int address, float value) { set_value(address, nextmove::ieee_to_c3x(value)); }

}  // namespace nmcard
