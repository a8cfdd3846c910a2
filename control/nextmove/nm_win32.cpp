/*
 * Turns card operations into device-control calls on one DevicePort. A method packs its arguments
 * into a WordWriter, beginning with the card number, and Call sends them and splits the answer
 * into a status and a payload. The classes for the ISA and PCI cards supply the device name, and
 * their constructors open the port; until it is open, Call answers kDeviceClosed. File transfers
 * check the whole file, or the whole answer, before passing it on.
 */
#include "control/nextmove/nm_win32.h"

#include <cstdio>
#include <cstring>

#include "control/nextmove/wire/coff.h"
#include "control/nextmove/dpr_layout.h"
#include "control/nextmove/wire/device_codes.h"
#include "platform/log/logger.h"
#include "platform/files/files.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {
// Sent to the driver as the room for an upload, and used again as the limit on the count it
// reports.
constexpr uint32_t kUploadCapacity = 1'500'000;
}

// Leaves the port closed. GetDeviceName is pure virtual at this level, so Open has to wait for the
// constructor of the derived class.
CNM_Win32::CNM_Win32(int32_t class_code, int card_address, int16_t card_number)
    : CNMBase(class_code, card_address), card_number_(card_number) {}

CNM_Win32::~CNM_Win32() {
    for (int kind = 0; kind <= 16; ++kind) {
        if (hooks_[kind]) RemoveEventHandler(kind);
    }
    // A std::thread destroyed while still joinable terminates the program, so the retired hooks
    // are joined before their vector goes.
    for (auto& hook : retired_) {
        if (hook->thread.joinable()) hook->thread.join();
    }
    port_.close();
}

uint16_t CNM_Win32::Open() {
    if (port_.is_open()) return kOk;
    return port_.open(GetDeviceName()) ? kOk : kDeviceOpenFailed;
}

uint16_t CNM_Win32::Close() {
    port_.close();
    return kOk;
}

// For a class other than kClassPCI the result is kUnsupported and *number keeps its old value.
uint16_t CNM_Win32::GetCardNumber(int16_t* number) const {
    if (class_code_ != kClassPCI) return kUnsupported;
    *number = card_number_;
    return kOk;
}

// The driver's answer starts with a 32-bit status, of which the low 16 bits are returned. `reply`
// gets the bytes after it, even when the status is an error, and stays unchanged when the call
// itself fails.
uint16_t CNM_Win32::Call(uint32_t code, const WordWriter& input, Bytes* reply) {
    if (!port_.is_open()) return kDeviceClosed;
    Bytes output;
    if (!port_.control(code, input.bytes(), output)) return kDeviceCallFailed;
    uint32_t status = 0;
    WordReader reader(output);
    if (!reader.get(status)) return kDeviceCallFailed;
    if (reply) reply->assign(output.begin() + 4, output.end());
    return static_cast<uint16_t>(status);
}

uint16_t CNM_Win32::Transact(const ControllerRequest& r, int) {
    if (!port_.is_open()) return kDeviceClosed;
    // A null buffer is accepted as long as its length is zero.
    if ((r.receive_length && !r.receive) || (r.transmit_length && !r.transmit)) return kNullBuffer;
    // The request record holds pointers; on the wire its buffers follow it
    // as 32-bit values, extra tables as IEEE singles.
    WordWriter in;
    in.put(widen(card_number_)).put(r.code).put(r.transmit_length).put(r.receive_length);
    in.put(r.extra_count);
    // The table sizes fill three slots whatever the count, which keeps the transmit values at a
    // fixed position. One table of 5 values gives 5, 0, 0, then the transmit values, then the 5
    // singles.
    for (int i = 0; i < 3; ++i) in.put(i < r.extra_count ? r.extra_words[i] : 0u);
    // Lengths are in bytes: a transmit_length of 8 sends two 32-bit values.
    for (int i = 0; i < r.transmit_length / 4; ++i) in.put(r.transmit[i]);
    for (int i = 0; i < r.extra_count; ++i) {
        for (int v = 0; v < r.extra_words[i]; ++v) in.put_float(r.extra[i][v]);
    }
    Bytes reply;
    const uint16_t status = Call(kIoTransact, in, &reply);
    WordReader values(reply);
    for (int i = 0; i < r.receive_length / 4; ++i) {
        uint32_t value = 0;
        // A short answer ends the copy and leaves the rest of the caller's buffer as it was; the
        // returned status does not show this.
        if (!values.get(value)) break;
        r.receive[i] = value;
    }
    return status;
}

uint16_t CNM_Win32::IsCardPresent(int16_t* present) {
    *present = port_.is_open() ? 1 : 0;
    return kOk;
}

uint16_t CNM_Win32::ReadDpr(int address, uint32_t* value) {
    if (address < 0 || address > GetLastAddress()) return kAddressRange;
    Bytes reply;
    const uint16_t status = Call(kIoReadDpr32, WordWriter().put(widen(card_number_)).put(address), &reply);
    uint32_t word = 0;
    // *value changes only on success, so a caller that ignores the status sees its own earlier
    // value.
    if (status == kOk && WordReader(reply).get(word)) *value = word;
    return status;
}

uint16_t CNM_Win32::WriteDprDriver(int address, uint32_t value, bool force) {
    if (!force) {
        const int command = GetCommandAddress();
        // On the PCI card this refuses 4094 and 4095. Where the command address is 1022, address
        // 1021 is refused too. `force` skips this test but not the range check below.
        if (address == command || address == GetLastAddress() || (command == 1022 && address == 1021))
            return kReservedAddress;
    }
    if (address < 0 || address > GetLastAddress()) return kAddressRange;
    return Call(kIoWriteDpr, WordWriter().put(widen(card_number_)).put(address).put(value));
}

uint16_t CNM_Win32::WriteDpr(int address, uint32_t value) { return WriteDprDriver(address, value, false); }

uint16_t CNM_Win32::ReadConsoleByte(uint8_t* character) {
    Bytes reply;
    const uint16_t status = Call(kIoReadConsoleByte, WordWriter().put(widen(card_number_)), &reply);
    uint32_t byte = 0;
    if (status == kOk && WordReader(reply).get(byte)) *character = static_cast<uint8_t>(byte);
    return status;
}

uint16_t CNM_Win32::WriteConsoleByte(uint8_t character) {
    return Call(kIoWriteConsoleByte, WordWriter().put(widen(card_number_)).put(character));
}

uint16_t CNM_Win32::ResetCard(int boot_type) {
    return Call(kIoResetCard, WordWriter().put(widen(card_number_)).put(static_cast<uint32_t>(boot_type)));
}

uint16_t CNM_Win32::LoadCoffFile(const std::filesystem::path& path, int load_mode) {
    const auto bytes = read_file_bytes(path);
    if (!bytes) return kOpenFailed;
    CoffFile file;
    const CoffError error = parse_coff(*bytes, file);
    if (error == CoffError::header) return kBadObjectFile;
    if (error == CoffError::short_data) return kFileFailed;
    // Bit 0x2 must be set and both bits of 0x30 clear: flags of 0x2 pass, 0x12 is refused.
    if (!(file.flags & 0x2) || (file.flags & 0x30)) return kBadObjectFile;
    WordWriter in;
    in.put(widen(card_number_)).put(static_cast<uint32_t>(file.sections.size()));
    // A file without an entry address sends 0 in its place. The section count above tells the
    // driver how many address, length and values groups follow.
    in.put(file.entry.value_or(0)).put(static_cast<uint32_t>(load_mode));
    for (const CoffSection& section : file.sections) {
        // Load modes other than 1 and 2 limit a section to 4091 values; 4092 gives kNoMemory. The
        // call comes after the loop, so an oversized last section still means that nothing was
        // sent.
        if (load_mode != 1 && load_mode != 2 && section.values.size() > 4091) return kNoMemory;
        in.put(section.address).put(static_cast<uint32_t>(section.values.size()));
        for (uint32_t value : section.values) in.put(value);
    }
    return Call(kIoLoadCoff, in);
}

// Checks every line against GetMaxLineLength first and then sends the text in a single call, so a
// line that is too long leaves the card's program alone. The callbacks and the progress window are
// not used on this path.
uint16_t CNM_Win32::DownloadProgram(const std::filesystem::path& path, int mode, LineCallback, CancelCallback,
                                    int32_t* line_number, ProgressWindow) {
    if (!port_.is_open()) return kDeviceClosed;
    if (mode < 1 || mode > 3) return kBadMode;
    auto bytes = read_file_bytes(path);
    if (!bytes) return kOpenFailed;
    std::string text(bytes->begin(), bytes->end());
    int32_t number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // A last line without a newline ends at the end of the text; `start` then moves past the
        // size and the loop stops.
        if (end == std::string::npos) end = text.size();
        ++number;
        size_t length = end - start;
        // The carriage return does not count: "AB\r\n" has length 2. Testing the length first
        // keeps an empty line from looking at the character before it.
        if (length > 0 && text[start + length - 1] == '\r') --length;
        if (length > static_cast<size_t>(GetMaxLineLength())) {
            // Lines count from 1, and *line_number is written only for this error.
            if (line_number) *line_number = number;
            return kLineTooLong;
        }
        start = end + 1;
    }
    // Byte 26 closes the text and is included in the size sent: a 10-byte file goes out as 11, an
    // empty one as 1.
    text.push_back(static_cast<char>(26));
    WordWriter in;
    in.put(widen(card_number_)).put(static_cast<uint32_t>(mode)).put(static_cast<uint32_t>(text.size()));
    in.put_bytes(text.data(), text.size());
    return Call(kIoDownloadProgram, in);
}

uint16_t CNM_Win32::UploadProgram(const std::filesystem::path& path, int mode, LineCallback, CancelCallback,
                                  ProgressWindow) {
    if (mode < 1 || mode > 3) return kBadMode;
    if (!port_.is_open()) return kDeviceClosed;
    Bytes reply;
    uint16_t status =
        Call(kIoUploadProgram,
             WordWriter().put(widen(card_number_)).put(static_cast<uint32_t>(mode)).put(kUploadCapacity), &reply);
    uint32_t count = 0;
    WordReader reader(reply);
    if (status == kOk && reader.get(count)) {
        // The count comes from the other side, so it is compared with the capacity and with the
        // bytes that really arrived before it sets the length of `text`.
        if (count > kUploadCapacity)
            status = 1027;
        else if (reader.remaining() < count)
            status = kFileFailed;
    }
    // Written whole, and only when the card's answer is complete: a failed
    // upload leaves the file that was there untouched.
    if (status != kOk) return status;
    // The first 4 bytes of the reply hold the count, and the program text follows them.
    const std::string_view text(reinterpret_cast<const char*>(reply.data()) + 4, count);
    // atomic_write_file gives a true value on failure, hence the order of the two results.
    return platform::atomic_write_file(path, text) ? kOpenFailed : kOk;
}

// ---- the ISA card through the driver ----

CNM_NT::CNM_NT(int, int card_address) : CNM_Win32(kClassNT, card_address, 0) { Open(); }

// The address goes in as hexadecimal without a prefix: 0x320 gives "\\.\NextMove320".
std::string CNM_NT::GetDeviceName() const {
    char name[32];
    std::snprintf(name, sizeof(name), "\\\\.\\NextMove%X", card_address_);
    return name;
}

// `force` passes an address outside 0 to 1023 on to the driver as an unsigned word, so -1 travels
// as 0xFFFFFFFF.
uint16_t CNM_NT::ReadDprRaw(int address, uint16_t* value, bool force) {
    if (!force && (address < 0 || address > 1023)) return kAddressRange;
    Bytes reply;
    const uint16_t status =
        Call(kIoReadDpr16, WordWriter().put(widen(card_number_)).put(static_cast<uint32_t>(address)), &reply);
    uint32_t word = 0;
    if (status == kOk && value && WordReader(reply).get(word)) *value = static_cast<uint16_t>(word);
    return status;
}

uint16_t CNM_NT::WriteDprRaw(int address, uint16_t value, bool force) {
    // Forcing skips both the range and the reserved addresses, leaving the decision to the driver.
    if (!force) {
        if (address < 0 || address > 1023) return kAddressRange;
        if (address == 1022 || address == 1023) return kReservedAddress;
    }
    return Call(kIoWriteDpr16, WordWriter()
                                   .put(widen(card_number_))
                                   .put(static_cast<uint32_t>(address))
                                   .put(widen(static_cast<int16_t>(value))));
}

// ---- the PCI card ----

CNextMovePCI1::CNextMovePCI1(int, int card_number) : CNM_Win32(kClassPCI, 0, static_cast<int16_t>(card_number)) {
    // The result is not kept; after a failed open, calls to the card answer kDeviceClosed until
    // Open succeeds.
    Open();
}

std::string CNextMovePCI1::GetDeviceName() const { return "\\\\.\\NextMovePCI" + std::to_string(card_number_); }

// Reads the 32-bit word and keeps its low half: 0x12345678 gives 0x5678. `force` has no effect,
// because ReadDpr checks the range itself.
uint16_t CNextMovePCI1::ReadDprRaw(int address, uint16_t* value, bool) {
    uint32_t word = 0;
    const uint16_t status = ReadDpr(address, &word);
    if (status == kOk && value) *value = static_cast<uint16_t>(word);
    return status;
}

uint16_t CNextMovePCI1::WriteDprRaw(int address, uint16_t value, bool force) {
    return WriteDprDriver(address, widen(static_cast<int16_t>(value)), force);
}

// The answer rests on whether the port is open; the card's memory is neither read nor written.
uint16_t CNextMovePCI1::TestDualPort() {
    int16_t present = 0;
    const uint16_t status = IsCardPresent(&present);
    if (status != kOk) return status;
    return present ? kOk : kDualPortTest;
}

// Asks the running firmware for the block with command 14, waits for the command word to return to
// 0, checks the result at address 0, then gathers the block from addresses 1281 to 1389. A read
// that fails midway leaves `block` partly filled.
uint16_t CNextMovePCI1::GetCardInfo(uint8_t block[128]) {
    uint32_t word = 0;
    uint16_t status = ReadDpr(kDprFirmwareState, &word);
    if (status != kOk) return status;
    if (word != 1) return kInfoUnavailable;
    // The command address is reserved, so this write needs `force`.
    status = WriteDprRaw(GetCommandAddress(), 14, true);
    if (status != kOk) return status;
    const uint32_t start = GetTimeMs();
    for (;;) {
        status = ReadDpr(GetCommandAddress(), &word);
        // A failed read counts as not ready and is tried again until the time is up.
        if (status == kOk && word == 0) break;
        // The card takes the request at once; one that never does ends the
        // wait instead of the caller.
        if (GetTimeMs() - start >= kHardwareWaitMs) {
            platform::log_message(platform::LOG_ERROR, "NextMove: card information not ready after 5000 ms");
            // If the last read failed, its own status is more telling than a timeout and is
            // returned instead.
            return status != kOk ? status : kTimeout;
        }
        platform::sleep_ms(1);
    }
    status = ReadDpr(0, &word);
    if (status != kOk) return status;
    // A value other than 0 at address 0 is the card's own status for the request.
    if (word != 0) return static_cast<uint16_t>(word);
    auto value = [&](int address, uint32_t& out) { return ReadDpr(address, &out); };
    auto put32 = [&](int offset, uint32_t v) { std::memcpy(block + offset, &v, 4); };
    struct Bytes {
        int offset, first, count;
    };
    for (int i : {0, 1}) {
        if ((status = value(1281 + i, word)) != kOk) return status;
        put32(4 * i, word);
    }
    // Here each card word carries one byte of the block. The last run fills bytes 100 to 110; byte
    // 111 keeps the caller's value, and the four words below start at 112.
    for (const Bytes& run : {Bytes{8, 1283, 28}, Bytes{36, 1311, 32}, Bytes{68, 1343, 32}, Bytes{100, 1375, 11}}) {
        for (int i = 0; i < run.count; ++i) {
            if ((status = value(run.first + i, word)) != kOk) return status;
            block[run.offset + i] = static_cast<uint8_t>(word);
        }
    }
    for (int i = 0; i < 4; ++i) {
        if ((status = value(1386 + i, word)) != kOk) return status;
        put32(112 + 4 * i, word);
    }
    return kOk;
}

// ---- the ISA card as the program creates it ----

CNextMovePC::CNextMovePC(int unused, int card_address)
    : CNMBase(kClassPC, card_address),
      // This system counts as the NT family: the card is reached through
      // its driver.
      inner_(std::make_unique<CNM_NT>(unused, card_address)) {}

}  // namespace nextmove
