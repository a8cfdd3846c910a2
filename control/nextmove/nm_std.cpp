/*
 * Reads and writes an ISA card's memory directly through a file image named after the card's port
 * address. EnsureImage opens that image on demand, so a failed open in the constructor is tried
 * again on the next access. ReadDprRaw and WriteDprRaw take the card's named lock before touching
 * the image, and the constructor builds that lock's name.
 */
#include <cstdio>

#include "control/nextmove/nm_base.h"
#include "control/nextmove/wire/runtime_folder.h"

namespace nextmove {

namespace {
// For address 0x320 the lock is called "NextMove0x320" and the image "NextMove320".
std::string hex_name(const char* format, int address) {
    char text[32];
    std::snprintf(text, sizeof(text), format, address);
    return text;
}
}  // namespace

CNMStd::CNMStd(int, int card_address)
    : CNMBase(kClassStd, card_address), port_lock_(hex_name("NextMove0x%X", card_address)) {
    EnsureImage();
}

bool CNMStd::EnsureImage() {
    if (image_.is_open()) return true;
    auto path = device_image_path(hex_name("NextMove%X", card_address_));
    return path && image_.open(*path);
}

uint16_t CNMStd::IsCardPresent(int16_t* present) {
    *present = 1;
    return kOk;
}

uint16_t CNMStd::Transact(const ControllerRequest& request, int) { return TransactMailbox(request); }

uint16_t CNMStd::ReadDprRaw(int address, uint16_t* value, bool force) {
    if (!force && (address < 0 || address > 1023)) return kAddressRange;
    NamedLockGuard lock(port_lock_);
    if (!EnsureImage()) return kDeviceClosed;
    // The address port: an address beyond the memory reaches the card's
    // port logic (the reset sequence of the boot loader) and reads nothing.
    if (address < 0 || address > 1023) {
        // The latch keeps the low 16 bits, so a forced read of -1 stores 0xFFFF. It returns kOk
        // with *value untouched.
        image_.store(kImageAddressLatch, static_cast<uint32_t>(address) & 0xFFFF);
        return kOk;
    }
    const uint16_t word = static_cast<uint16_t>(image_.load(static_cast<uint32_t>(address)));
    if (value) *value = word;
    return kOk;
}

uint16_t CNMStd::WriteDprRaw(int address, uint16_t value, bool force) {
    if (!force) {
        if (address < 0 || address > 1023) return kAddressRange;
        if (address == 1022 || address == 1023) return kReservedAddress;
    }
    NamedLockGuard lock(port_lock_);
    if (!EnsureImage()) return kDeviceClosed;
    // Forcing lifts the guard on 1022 and 1023 but not the range: an address of 1024 still ends
    // here.
    if (address < 0 || address > 1023) return kAddressRange;
    image_.store(static_cast<uint32_t>(address), value);
    return kOk;
}

}  // namespace nextmove
