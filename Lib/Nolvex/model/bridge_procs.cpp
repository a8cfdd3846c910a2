/*
 * Resolves the bridge's procedures by name into atomic slots and forwards each call through its
 * slot. A forwarding method loads the slot once, lets missing() judge that same pointer and then
 * calls it, so an unbind() in between cannot turn the call into one through null. Slot i holds
 * procedure i + 1, the 1-based number that bound() and missing() take. Nothing here keeps the
 * library loaded: its owner must do so while calls can still run.
 */
#include "Lib/Nolvex/model/bridge_procs.h"

#include "Lib/Nolvex/image/shared_field.h"
#include "platform/log/logger.h"

namespace nolvex {

bool bind_bridge_proc(const SymbolLookup& lookup, const std::string& name, void*& out) {
    out = lookup(name);
    if (!out) out = lookup("_" + name);
    return out != nullptr;
}

void BridgeLink::bind(const SymbolLookup& lookup) {
    for (int i = 0; i < kProcedures; ++i) {
        void* address = nullptr;
        bind_bridge_proc(lookup, "Pontiro_Proc" + std::to_string(i + 1), address);
        procs_[i].store(address);
    }
    // Clearing the mask lets a procedure absent from the newly bound library be logged again.
    reported_.store(0);
}

void BridgeLink::unbind() {
    for (auto& proc : procs_) proc.store(nullptr);
}

bool BridgeLink::bound(int procedure) const {
    return procedure >= 1 && procedure <= kProcedures && procs_[procedure - 1].load() != nullptr;
}

bool BridgeLink::missing(int procedure, const void* address) {
    if (address) return false;
    const uint32_t bit = 1u << procedure;
    // fetch_or returns the mask as it was before, so one caller alone sees the bit clear and logs.
    // Procedure 4 uses bit 16: the first call gets it back unset, later ones get it set.
    if ((reported_.fetch_or(bit) & bit) == 0)
        platform::log_printf(platform::LOG_ERROR,
                             "Controller bridge: procedure Pontiro_Proc%d is missing; its calls fail", procedure);
    return true;
}

void BridgeLink::clear_flag(uint8_t* connected) {
    if (connected) store_shared(*connected, 0);
}

int32_t BridgeLink::open(uint8_t* connected) {
    auto proc = reinterpret_cast<Open>(procs_[0].load());
    if (missing(1, reinterpret_cast<void*>(proc))) {
        clear_flag(connected);
        return -1;
    }
    return proc(connected);
}

void BridgeLink::close() {
    auto proc = reinterpret_cast<Close>(procs_[1].load());
    if (!missing(2, reinterpret_cast<void*>(proc))) proc();
}

void BridgeLink::connect(uint8_t* connected) {
    auto proc = reinterpret_cast<Connect>(procs_[2].load());
    if (missing(3, reinterpret_cast<void*>(proc))) {
        clear_flag(connected);
        return;
    }
    // The procedure's own result is dropped, and `connected` is left as it is on this path.
    proc();
}

bool BridgeLink::write(int32_t bank, int32_t number, int32_t value, uint8_t* connected) {
    auto proc = reinterpret_cast<Write>(procs_[3].load());
    if (missing(4, reinterpret_cast<void*>(proc))) {
        clear_flag(connected);
        return false;
    }
    // A zero low byte fails the access without touching `connected`; only a missing procedure
    // clears the flag here.
    return (proc(bank, number, value) & 0xFF) != 0;
}

bool BridgeLink::read(int32_t bank, int32_t number, int32_t* value, uint8_t* connected) {
    auto proc = reinterpret_cast<Read>(procs_[4].load());
    if (missing(5, reinterpret_cast<void*>(proc))) {
        clear_flag(connected);
        return false;
    }
    return (proc(bank, number, value) & 0xFF) != 0;
}

int8_t BridgeLink::pack(const uint8_t* ring, int32_t end, int32_t* readIndex) {
    auto proc = reinterpret_cast<Pack>(procs_[5].load());
    // On this path `readIndex` does not move, so the caller's position in the ring stays valid.
    if (missing(6, reinterpret_cast<void*>(proc))) return 0;
    return proc(ring, end, readIndex);
}

void BridgeLink::exchange(uint8_t* status) {
    auto proc = reinterpret_cast<Exchange>(procs_[6].load());
    if (!missing(7, reinterpret_cast<void*>(proc))) proc(status);
}

void BridgeLink::header(const uint8_t bytes[3]) {
    auto proc = reinterpret_cast<Header>(procs_[7].load());
    if (!missing(8, reinterpret_cast<void*>(proc))) proc(bytes);
}

}  // namespace nolvex
