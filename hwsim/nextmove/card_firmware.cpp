// Boot loader and firmware start: object-file blocks land in the DSP's
// memory, and the firmware runs only when our signature sits at its entry.
#include "control/nextmove/dpr_layout.h"
#include "control/nextmove/wire/coff.h"
#include "hwsim/nextmove/card.h"

namespace nmcard {

// Axis positions and dsp_memory_ survive a reset: cancel_all only empties the move buffer, and
// blocks loaded earlier stay until overwritten.
uint16_t NextMoveCard::reset_to_boot_loader() {
    std::lock_guard guard(mutex_);
    stage_ = Stage::boot_loader;
    version_ = 0;
    program_running_ = false;
    motion_.cancel_all();
    // The boot loader answers information requests while this word is 1.
    memory_.set_value(nextmove::kDprFirmwareState, 1);
    memory_.set_word(nextmove::kDprConsoleLevel, 0);
    // A zero command word means nothing is pending, so a command left from before the reset is not
    // carried out.
    memory_.set_word(memory_.command_address(), 0);
    memory_.set_word(memory_.last_address(), 0);
    return 0;
}

uint16_t NextMoveCard::load_blocks(uint32_t entry,
                                   const std::vector<std::pair<uint32_t, std::vector<uint32_t>>>& blocks,
                                   bool start_after) {
    {
        // The lock ends with this inner block because start_firmware takes mutex_ itself.
        std::lock_guard guard(mutex_);
        if (stage_ != Stage::boot_loader) {
            log_error("object file sent while the firmware runs");
            return 1002;
        }
        for (const auto& [address, values] : blocks) {
            // Values go to consecutive addresses: three values at 0x100 fill 0x100 to 0x102. A
            // later block overwrites an earlier one where they overlap.
            for (size_t i = 0; i < values.size(); ++i) dsp_memory_[address + uint32_t(i)] = values[i];
        }
    }
    return start_after ? start_firmware(entry) : 0;
}

// Expects the signature at entry and the version in the word after it. A failed start leaves the
// boot-loader stage, so load_blocks answers 1002 until the next reset.
uint16_t NextMoveCard::start_firmware(uint32_t entry) {
    std::lock_guard guard(mutex_);
    auto at = [&](uint32_t address) {
        auto it = dsp_memory_.find(address);
        return it == dsp_memory_.end() ? 0u : it->second;
    };
    // An address never loaded reads as 0 here, and the lookup adds no entry to dsp_memory_.
    if (at(entry) != nextmove::kFirmwareSignature) {
        stage_ = Stage::failed;
        memory_.set_value(nextmove::kDprFirmwareState, 99);
        log_error("firmware start: no firmware at the entry address");
        return 1079;
    }
    version_ = at(entry + 1);
    stage_ = Stage::running;
    for (int address :
         {nextmove::kDprTxCardRead, nextmove::kDprTxHostWrite, nextmove::kDprRxHostRead, nextmove::kDprRxCardWrite}) {
        // Equal read and write indices mean an empty ring, so the console starts with nothing to
        // send or receive.
        memory_.set_word(address, 0);
    }
    // The firmware starts with its shared values at zero (in the DSP's
    // format, not all bits clear, which would read as 1.0).
    for (int i = 0; i < nextmove::kSharedValueCount; ++i) {
        memory_.set_real(nextmove::shared_value_address(i), 0.0f);
    }
    memory_.set_word(nextmove::kDprConsoleLevel, 30);
    // Set last, after the rings and shared values are ready for a host that waits for this state.
    memory_.set_value(nextmove::kDprFirmwareState, 2);
    return 0;
}

void NextMoveCard::fill_info_block() {
    const std::string name = options_.pci ? "NextMove PCI (simulated)" : "NextMove BX (simulated)";
    memory_.set_value(1281, 10000u + static_cast<uint32_t>(options_.number));
    memory_.set_value(1282, 2);
    for (int i = 0; i < 28; ++i) {
        // One character per value, padded with zeros to 28: the 24 characters of the PCI name
        // leave four zeros, up to address 1310.
        memory_.set_value(1283 + i, i < static_cast<int>(name.size()) ? static_cast<uint8_t>(name[i]) : 0);
    }
    for (int i = 1311; i <= 1389; ++i) memory_.set_value(i, 0);
    memory_.set_value(0, 0);
}

void NextMoveCard::store_program(std::string text) {
    std::lock_guard guard(mutex_);
    program_ = std::move(text);
    // A new text replaces the program that was running, so it must be started again.
    program_running_ = false;
}

std::string NextMoveCard::program_text() {
    std::lock_guard guard(mutex_);
    return program_;
}

}  // namespace nmcard
