// The card's console: two rings of 64 characters in dual-port memory through
// which the host talks to the card's command interpreter.
#include <cstdio>

#include "control/nextmove/controller.h"
#include "control/nextmove/dpr_layout.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

// Each ring has a reading and a writing side, and each side advances its own index. Equal indices
// mean an empty ring.
struct RingIndices {
    uint16_t tx_card_read, tx_host_write, rx_host_read, rx_card_write;
};

// Stops at the first failed read and returns its status. The four reads are not one atomic
// snapshot: the card may advance an index meanwhile, which just makes a new character or freed
// slot show up on the next call.
uint16_t read_indices(CController& c, RingIndices& r) {
    uint16_t status = c.ReadDprShort(kDprTxCardRead, &r.tx_card_read);
    if (status == kOk) status = c.ReadDprShort(kDprTxHostWrite, &r.tx_host_write);
    if (status == kOk) status = c.ReadDprShort(kDprRxHostRead, &r.rx_host_read);
    if (status == kOk) status = c.ReadDprShort(kDprRxCardWrite, &r.rx_card_write);
    return status;
}

// The indices live in memory the card also writes, so they are checked before being used as ring
// offsets. With 64 slots, 63 is the last good value.
bool corrupt(const RingIndices& r) {
    return r.tx_card_read >= kConsoleRingSize || r.tx_host_write >= kConsoleRingSize ||
           r.rx_host_read >= kConsoleRingSize || r.rx_card_write >= kConsoleRingSize;
}

}  // namespace

// Takes one character without waiting. An empty ring gives kConsoleEmpty and leaves the output
// untouched.
uint16_t CController::ReadConsoleByte(uint8_t* character) {
    RingIndices r{};
    uint16_t status = read_indices(*this, r);
    if (status != kOk) return status;
    if (corrupt(r)) return kConsoleCorrupt;
    if (r.rx_host_read == r.rx_card_write) return kConsoleEmpty;
    uint16_t word = 0;
    status = ReadDprShort(kDprRxRing + r.rx_host_read, &word);
    if (status != kOk) return status;
    *character = static_cast<uint8_t>(word);
    // Advancing the index hands the slot back to the card, so it must follow the read. From slot
    // 63 the index wraps to 0.
    return WriteDprShort(kDprRxHostRead, (r.rx_host_read + 1) % kConsoleRingSize);
}

uint16_t CController::WriteConsoleByte(uint8_t character) {
    RingIndices r{};
    uint16_t status = read_indices(*this, r);
    if (status != kOk) return status;
    if (corrupt(r)) return kConsoleCorrupt;
    // One slot stays unused so that a full ring differs from an empty one. With the write index at
    // 63 and the read index at 0, (63 + 1) % 64 is 0, so the ring is full with 63 characters
    // waiting.
    if ((r.tx_host_write + 1) % kConsoleRingSize == r.tx_card_read) return kConsoleFull;
    status = WriteDprShort(kDprTxRing + r.tx_host_write, character);
    if (status != kOk) return status;
    // The character is stored before the index moves; otherwise the card could read a slot that is
    // not yet filled.
    return WriteDprShort(kDprTxHostWrite, (r.tx_host_write + 1) % kConsoleRingSize);
}

// One index out of range resets all four to 0, which empties both rings and drops any waiting
// characters. Sound indices are left alone.
uint16_t CController::CheckConsoleRings() {
    RingIndices r{};
    const uint16_t status = read_indices(*this, r);
    if (status != kOk) return status;
    if (!corrupt(r)) return kOk;
    for (int address : {kDprRxHostRead, kDprRxCardWrite, kDprTxCardRead, kDprTxHostWrite}) {
        WriteDprShort(address, 0);
    }
    return kOk;
}

// The timeout limits the silence between characters, not the whole call, because each character
// restarts the clock. Whatever arrived before a timeout or error stays in the buffer and is
// counted in received.
uint16_t CController::ReadConsole(char* buffer, int count, uint32_t timeout_ms, int* received, bool stop_flag,
                                  char stop_char) {
    int got = 0;
    uint32_t last = GetTimeMs();
    while (got < count) {
        uint8_t c = 0;
        const uint16_t status = ReadConsoleByte(&c);
        if (status == kConsoleEmpty) {
            // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps
            // past zero.
            if (GetTimeMs() - last > timeout_ms) {
                if (received) *received = got;
                return kConsoleEmpty;
            }
            platform::sleep_ms(1);
            continue;
        }
        if (status != kOk) {
            if (received) *received = got;
            return status;
        }
        if (Log().receive_flag) LogChar(c, true, true);
        buffer[got++] = static_cast<char>(c);
        last = GetTimeMs();
        // The stop character has already been stored and counted when the loop ends.
        if (stop_flag && static_cast<char>(c) == stop_char) break;
    }
    if (received) *received = got;
    return kOk;
}

// Each character gets its own timeout, so 10 characters at 5 ms may take about 50 ms. On failure,
// written tells how many characters entered the ring, not how many the card has read.
uint16_t CController::WriteConsole(const char* data, int count, uint32_t timeout_ms, int* written) {
    int sent = 0;
    uint16_t status = kOk;
    for (; sent < count; ++sent) {
        const uint32_t start = GetTimeMs();
        // Only a full ring is retried. On timeout the status is still kConsoleFull, which ends the
        // outer loop too.
        while ((status = WriteConsoleByte(static_cast<uint8_t>(data[sent]))) == kConsoleFull) {
            if (GetTimeMs() - start > timeout_ms) break;
            platform::sleep_ms(1);
        }
        if (status != kOk) break;
        if (Log().transmit_flag) LogChar(static_cast<uint8_t>(data[sent]), false, true);
    }
    if (written) *written = sent;
    return status;
}

uint16_t CController::ReadConsoleChar(char* character, uint32_t timeout_ms) {
    ConsoleLockScope lock(sync());
    return ReadConsole(character, 1, timeout_ms, nullptr, false, 0);
}

uint16_t CController::WriteConsoleChar(char character, uint32_t timeout_ms) {
    ConsoleLockScope lock(sync());
    return WriteConsole(&character, 1, timeout_ms, nullptr);
}

uint16_t CController::SendConsoleCommand(const std::string& word, int number, int* result) {
    // Start from an empty receive ring so the answer is this command's.
    uint16_t status = WriteDprShort(kDprRxHostRead, 0);
    if (status == kOk) status = WriteDprShort(kDprRxCardWrite, 0);
    if (status != kOk) return status;
    char text[128];
    // A word of "ABC" and the number 3 give a newline, "ABC 3" and a newline: 7 characters.
    const int length = std::snprintf(text, sizeof(text), "\n%s %d\n", word.c_str(), number);
    status = WriteConsole(text, length, 1000, nullptr);
    if (status != kOk) return status;
    // The answer is dropped character by character until one with the value 6 arrives. The 500 ms
    // limit applies to each character, so a long answer may take longer in total.
    for (;;) {
        char c = 0;
        status = ReadConsole(&c, 1, 500, nullptr, false, 0);
        if (status != kOk) return status;
        if (c == 6) break;
    }
    if (result) *result = 0;
    return kOk;
}

}  // namespace nextmove
