// The card's boot loader reached through dual-port memory: reset into it,
// its commands, object files copied in blocks and the firmware start.
#include <algorithm>

#include "control/nextmove/controller.h"
#include "control/nextmove/dpr_layout.h"
#include "control/nextmove/wire/coff.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

// The boot loader is driven by a handshake: arguments go into dual-port memory first, then
// BootLoaderCommand posts a command word and waits for it to be cleared. ResetCard polls the last
// address until the card settles, LoadCoffByBootLoader sends sections in blocks of at most
// kBlockValues, and StartFirmware launches what was loaded. Load and start share g_firmware_entry,
// so a load has to come before the start.
constexpr uint32_t kBlockValues = 500;
constexpr uint32_t kEntryAfterLoad = 0x809802;

// The address of the last object file loaded through the boot loader; an
// object file without an optional header starts at the previous one.
uint32_t g_firmware_entry = 0;

}  // namespace

// Blocks the caller for at least two seconds once the checks pass. It returns kOk when the last
// address reads 0 and kBootNotReady when it reads 2; a 1 earns a second wait.
uint16_t CController::ResetCard(int boot_type) {
    uint16_t status = TestDualPort();
    if (status != kOk) return status;
    static const uint16_t kSizes[] = {2048, 4096, 8192};
    if (boot_type < 0 || boot_type > 2) return kBadBootType;
    ReadDprRaw(0x7BFF, nullptr, true);
    platform::sleep_ms(1000);
    // The size picks the address to read, and the value read is dropped. For boot_type 1, 4096 ^
    // 0x7FFF gives address 0x6FFF.
    ReadDprRaw(kSizes[boot_type] ^ 0x7FFF, nullptr, true);
    platform::sleep_ms(1000);
    const int last = GetLastAddress();
    uint16_t state = 0;
    const uint32_t start = GetTimeMs();
    for (;;) {
        status = ReadDprRaw(last, &state, true);
        if (status != kOk) return status;
        if (state <= 2) break;
        if (GetTimeMs() - start > 4000) return kDualPortTest;
        platform::sleep_ms(1);
    }
    if (state == 0) return kOk;
    if (state == 2) return kBootNotReady;
    // Only state 1 gets here, and it has a fresh five seconds to become 0 or 2.
    const uint32_t waiting = GetTimeMs();
    for (;;) {
        status = ReadDprRaw(last, &state, true);
        if (status != kOk) return status;
        if (state == 0) return kOk;
        if (state == 2) return kBootNotReady;
        if (GetTimeMs() - waiting > 5000) return kTimeout;
        platform::sleep_ms(1);
    }
}

// The command counts as done when its word reads 0; the last address then holds the result. A
// nonzero result is offset by 1000 to keep it apart from kOk, so 3 comes back as 1003.
uint16_t CController::BootLoaderCommand(uint16_t command) {
    uint16_t status = PostCommandWord(command);
    if (status != kOk) return status;
    const uint32_t start = GetTimeMs();
    uint16_t word = 0;
    for (;;) {
        status = ReadDprRaw(GetCommandAddress(), &word, true);
        if (status != kOk) return status;
        if (word == 0) break;
        if (GetTimeMs() - start > 5000) return kTimeout;
        platform::sleep_ms(1);
    }
    status = ReadDprRaw(GetLastAddress(), &word, true);
    if (status != kOk) return status;
    return word == 0 ? kOk : static_cast<uint16_t>(1000 + word);
}

uint16_t CController::LoadCoffByBootLoader(const std::filesystem::path& path, int load_mode) {
    const auto bytes = read_file_bytes(path);
    if (!bytes) return kOpenFailed;
    CoffFile file;
    const CoffError error = parse_coff(*bytes, file);
    if (error == CoffError::header) return kBadObjectFile;
    if (error == CoffError::short_data) return kFirmwareSectionCut;
    // The file is parsed before the card is touched, so a bad one leaves both the card and this
    // address as they were.
    if (file.entry) g_firmware_entry = *file.entry;
    uint16_t status = kOk;
    if (load_mode == 0) {
        status = WriteDpr(kDprBootAddress, g_firmware_entry);
        if (status == kOk) status = BootLoaderCommand(kBootEntry);
        if (status != kOk) return status;
    }
    const uint16_t command = static_cast<uint16_t>(load_mode != 0 ? kBootLoad : kBootLoadDirect);
    for (const CoffSection& section : file.sections) {
        // Addresses advance by values, not bytes: 1200 values go as 500, 500 and 200 at offsets 0,
        // 500 and 1000. An empty section sends nothing.
        for (size_t done = 0; done < section.values.size(); done += kBlockValues) {
            const uint32_t count = static_cast<uint32_t>(std::min<size_t>(kBlockValues, section.values.size() - done));
            status = WriteDpr(kDprBootAddress, section.address + static_cast<uint32_t>(done));
            if (status == kOk) status = WriteDprShort(kDprBootCount, static_cast<uint16_t>(count));
            for (uint32_t i = 0; status == kOk && i < count; ++i) {
                // Each 32-bit value spans two dual-port addresses, so value 3 lands at
                // kDprBootData + 6.
                status = WriteDpr(kDprBootData + 2 * static_cast<int>(i), section.values[done + i]);
            }
            if (status == kOk) status = BootLoaderCommand(command);
            if (status != kOk) return status;
        }
    }
    if (load_mode == 0) {
        status = WriteDpr(kDprBootAddress, kEntryAfterLoad);
        if (status == kOk) status = WriteDprShort(kDprBootCount, 0);
        if (status == kOk) status = BootLoaderCommand(kBootLoadDirect);
    }
    return status;
}

uint16_t CController::LoadCoffFile(const std::filesystem::path& path, int load_mode) {
    return LoadCoffByBootLoader(path, load_mode);
}

uint16_t CController::StartFirmware() {
    uint16_t status = WriteDpr(kDprBootAddress, g_firmware_entry);
    if (status == kOk) status = BootLoaderCommand(kBootStart);
    if (status != kOk) return status;
    const uint32_t start = GetTimeMs();
    for (;;) {
        uint32_t state = 0;
        status = ReadDpr(kDprFirmwareState, &state);
        if (status != kOk) return status;
        // This test must precede the next one, because 99 is also above 1 and would pass as a
        // successful start.
        if (state == 99) return kFirmwareFailed;
        if (state > 1) return kOk;
        if (GetTimeMs() - start > 2000) return kTimeout;
        platform::sleep_ms(1);
    }
}

}  // namespace nextmove
