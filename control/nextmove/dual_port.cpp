// The host's use of the card's dual-port memory: 32-bit words and reals,
// shared values, program state, console mode and the dual-port test.
#include "control/nextmove/controller.h"
#include "control/nextmove/dpr_layout.h"
#include "control/nextmove/wire/c3x_float.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace nextmove {

// Fills *value only on success, with the low half at `address` and the high half at the next word.
// If the card goes from 0x0000FFFF to 0x00010000 between the first two reads, the halves would
// combine to 0x0001FFFF; the third read then finds low 0x0000 instead of 0xFFFF and the loop
// starts over.
uint16_t CController::ReadDpr(int address, uint32_t* value) {
    // The card may change the value between the two halves: read until the
    // low half is the same before and after the high half.
    const uint32_t start = GetTimeMs();
    for (;;) {
        uint16_t low = 0, high = 0, again = 0;
        uint16_t status = ReadDprRaw(address, &low, false);
        if (status == kOk) status = ReadDprRaw(address + 1, &high, false);
        if (status == kOk) status = ReadDprRaw(address, &again, false);
        if (status != kOk) return status;
        if (low == again) {
            *value = uint32_t(high) << 16 | low;
            return kOk;
        }
        // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps
        // past zero.
        if (GetTimeMs() - start >= kHardwareWaitMs) {
            platform::log_printf<int>(platform::LOG_ERROR, "NextMove: dual-port word %d never held still for 5000 ms",
                                      address);
            return kTimeout;
        }
        platform::sleep_ms(1);
    }
}

// The low half goes out first and the two writes are separate, so a failure on the second leaves a
// new low half beside the old high half.
uint16_t CController::WriteDpr(int address, uint32_t value) {
    const uint16_t status = WriteDprRaw(address, static_cast<uint16_t>(value), false);
    if (status != kOk) return status;
    return WriteDprRaw(address + 1, static_cast<uint16_t>(value >> 16), false);
}

uint16_t CController::ReadDprShort(int address, uint16_t* value) { return ReadDprRaw(address, value, false); }

uint16_t CController::WriteDprShort(int address, uint16_t value) { return WriteDprRaw(address, value, false); }

// The card keeps reals in its DSP's own format, not IEEE, so the raw 32 bits are converted here
// and on the way out in WriteDprFloat. *value stays untouched when the read fails.
uint16_t CController::ReadDprFloat(int address, float* value) {
    uint32_t bits = 0;
    const uint16_t status = ReadDpr(address, &bits);
    if (status == kOk) *value = c3x_to_ieee(bits);
    return status;
}

uint16_t CController::WriteDprFloat(int address, float value) { return WriteDpr(address, ieee_to_c3x(value)); }

// Valid indexes are 0 to 99, two words apart: index 99 lies at 468 + 198 = 666.
uint16_t CController::ReadSharedValue(int index, float* value) {
    if (index < 0 || index >= kSharedValueCount) return kSharedIndex;
    return ReadDprFloat(shared_value_address(index), value);
}

uint16_t CController::WriteSharedValue(int index, float value) {
    if (index < 0 || index >= kSharedValueCount) return kSharedIndex;
    return WriteDprFloat(shared_value_address(index), value);
}

// The range is checked one value at a time by WriteSharedValue. With first 98 and count 3, values
// 98 and 99 are written before index 100 returns kSharedIndex.
uint16_t CController::WriteSharedValues(int first, const float* values, int count) {
    if (count < 1 || values == nullptr) return kBadPointer;
    for (int i = 0; i < count; ++i) {
        const uint16_t status = WriteSharedValue(first + i, values[i]);
        if (status != kOk) return status;
    }
    return kOk;
}

// Bit 0 or bit 2 of the status word counts as running: 4 gives 1, while 2 gives 0.
uint16_t CController::IsProgramRunning(int16_t* running) {
    uint16_t word = 0;
    const uint16_t status = ReadDprShort(kDprProgramStatus, &word);
    if (status == kOk) *running = (word & 0x5) ? 1 : 0;
    return status;
}

// Polls about once a millisecond and gives up after a minute. DownloadProgram ends with this wait,
// so its result also tells whether the program came to a stop.
uint16_t CController::WaitProgramStopped() {
    const uint32_t start = GetTimeMs();
    for (;;) {
        int16_t running = 0;
        const uint16_t status = IsProgramRunning(&running);
        if (status != kOk) return status;
        if (!running) return kOk;
        if (GetTimeMs() - start > 60000) return kTimeout;
        platform::sleep_ms(1);
    }
}

uint16_t CController::CheckConsoleSupport() {
    uint16_t level = 0;
    const uint16_t status = ReadDprShort(kDprConsoleLevel, &level);
    if (status != kOk) return status;
    return level < 30 ? kUnsupported : kOk;
}

uint16_t CController::PostCommandWord(uint16_t value) { return WriteDprRaw(GetCommandAddress(), value, true); }

uint16_t CController::PostLastWord(uint16_t value) { return WriteDprRaw(GetLastAddress(), value, true); }

uint16_t CController::GetConsoleMode(uint16_t* mode) { return ReadDprShort(kDprConsoleMode, mode); }

uint16_t CController::SetConsoleMode(uint16_t mode) { return WriteDprShort(kDprConsoleMode, mode); }

// Only whether `flag` is null matters; the int it points to is not read. Null just clears word 0.
// Otherwise the host writes 0 and then 1 to word 0, and each time waits for bit 0 of word 1 to
// follow.
uint16_t CController::Handshake(const int* flag) {
    if (flag == nullptr) return WriteDprShort(0, 0);
    // Taken once, so both halves of the handshake share a single time limit.
    const uint32_t start = GetTimeMs();
    for (uint16_t want : {uint16_t(0), uint16_t(1)}) {
        for (;;) {
            uint16_t status = WriteDprShort(0, want);
            uint16_t word = 0;
            if (status == kOk) status = ReadDprShort(1, &word);
            if (status != kOk) return status;
            if ((word & 1) == want) break;
            if (GetTimeMs() - start >= kHardwareWaitMs) return kTimeout;
            platform::sleep_ms(1);
        }
    }
    return kOk;
}

uint16_t CController::TestDualPort() {
    uint16_t saved = 0;
    uint16_t status = ReadDprShort(kDprTestWord, &saved);
    if (status != kOk) return status;
    bool good = true;
    // 0xAAAA and 0x5555 are complements, so each bit is tried as both 1 and 0. The saved word
    // comes last, so a passing test also puts the original content back.
    for (uint16_t pattern : {uint16_t(0xAAAA), uint16_t(0x5555), saved}) {
        uint16_t back = 0;
        status = WriteDprRaw(kDprTestWord, pattern, true);
        if (status == kOk) status = ReadDprShort(kDprTestWord, &back);
        if (status != kOk) return status;
        if (back != pattern) {
            good = false;
            break;
        }
    }
    if (good) return kOk;
    // A mismatch leaves the loop before its restoring pass, so the old word is written back here.
    WriteDprRaw(kDprTestWord, saved, true);
    return kDualPortTest;
}

}  // namespace nextmove
