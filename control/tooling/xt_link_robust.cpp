/*
 * Carries commands and queries to the turret board over a serial port and checks each one byte by
 * byte. SendCommand and SendQuery take the lock and run TryCommand or TryQuery up to kAttempts
 * times, with AfterFailure and Resync between tries. Below them, WriteByte clears stale input and
 * checks the echo, while WaitByte and WaitFor bound the reading. Open must succeed first, since
 * the traffic depends on Usable.
 */
#include "control/tooling/xt_link_robust.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "control/kernel/machine/com_port_setting.h"
#include "control/kernel/core/settings_service.h"
#include "control/services/common/message_box.h"
#include "control/services/language/translate.h"
#include "platform/log/logger.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kResyncPad = 'P';
constexpr uint8_t kResyncEnd = 'Z';
constexpr int kResyncPads = 5;

int configured_port() {
    SettingSectionScope scope("XTSettings");
    return std::clamp(app_settings().GetSettingInt("ATCPort", 2), 1, 255);
}

void report_open_failure(int port, const std::string& device) {
    std::string text = "ATC Communication Error: Opening COM Port";
    shell::translate_app_string(text);
    char message[512];
    std::snprintf(message, sizeof message, "%s %d (%s)", text.c_str(), port, device.c_str());
    shell::show_message(message, shell::MB_OK | shell::MB_ICONERROR);
}

}  // namespace

// The base class does not close anything, so the port is released here.
CAtcXTCommRobust::~CAtcXTCommRobust() { Close(); }

int CAtcXTCommRobust::Open(XtLinkOwner* owner) {
    owner_ = owner;
    const int port = configured_port();
    device_ = settings_com_port_device(port);
    platform::SerialSettings settings;
    settings.baud = 19200;
    settings.dataBits = 8;
    settings.parity = 'N';
    settings.stopBits = 1;
    settings.flow = platform::FlowControl::None;
    settings.readTimeoutMs = kReadWaitMs;
    std::string reason;
    if (!port_.Open(device_, settings, &reason)) {
        report_open_failure(port, device_);
        open_ = false;
        return XT_OPEN_FAILED;
    }
    open_ = true;
    return XT_OK;
}

int CAtcXTCommRobust::Close() {
    port_.Close();
    open_ = false;
    return 1;
}

// Asked again inside the waiting loops, so that a board going offline ends a wait after the
// current read instead of at its deadline.
bool CAtcXTCommRobust::Usable() const { return open_ && !(owner_ && owner_->IsOffline()); }

int CAtcXTCommRobust::ReadByte(uint8_t& out) {
    if (!Usable()) return 0;
    return port_.ReadByte(out) == platform::SerialPort::Read::Byte ? 1 : 0;
}

// Bounded by total time, not by the gap between bytes: a board that keeps
// sending faster than one read time-out would hold every exchange for ever.
bool CAtcXTCommRobust::DiscardInput() {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDiscardLimitMs);
    uint8_t stale = 0;
    // Silence means one read that brings no byte within its time-out. An unusable link also ends
    // the loop and counts as silent, so true does not prove that the board is there.
    while (ReadByte(stale)) {
        if (Clock::now() >= deadline) {
            platform::log_printf(platform::LOG_ERROR, "ATC: %s keeps sending; the link is taken as lost",
                                 device_.c_str());
            return false;
        }
    }
    return true;
}

bool CAtcXTCommRobust::WaitByte(uint8_t& out, int ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    // Reads at least once, even when `ms` is zero.
    do {
        if (!Usable()) return false;
        if (ReadByte(out)) return true;
    } while (Clock::now() < deadline);
    return false;
}

bool CAtcXTCommRobust::WaitFor(uint8_t wanted, int ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // The time left is worked out afresh for each byte, so skipped bytes cannot stretch the
        // wait beyond `ms`.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        uint8_t byte = 0;
        if (left <= 0 || !WaitByte(byte, static_cast<int>(left))) return false;
        if (byte == wanted) return true;
        if (byte == kXtReject) return false;
    }
}

int CAtcXTCommRobust::WriteByte(uint8_t byte) {
    if (!Usable()) return 0;
    // A stale byte left in the queue would be read as the echo below and fail the write. The price
    // is a wait of up to 50 ms on a quiet line for each byte sent.
    if (!DiscardInput()) return 0;
    if (port_.Write(&byte, 1) != 1) return 0;
    // Without command mode no echo is expected, so a completed write is all that can be checked.
    if (!commandMode_) return 1;
    uint8_t echo = 0;
    return WaitByte(echo, kEchoWaitMs) && echo == byte ? 1 : 0;
}

bool CAtcXTCommRobust::TryCommand(const XtCommand& command) {
    // XOR of the code and its arguments: code 0x10 with 0x01 and 0x02 gives 0x11, then 0x13, which
    // goes out last.
    uint8_t checksum = command.code;
    if (!WriteByte(command.code)) return false;
    for (int i = 0; i < std::clamp(command.count, 0, 4); ++i) {
        if (!WriteByte(command.args[i])) return false;
        checksum ^= command.args[i];
    }
    if (!WriteByte(checksum)) return false;
    if (!WaitFor(kXtAccept, acknowledgeTimeoutMs)) return false;
    // The handshake has three steps: the board accepts the frame, this side confirms, and the
    // board accepts once more.
    if (!WriteByte(kXtAccept)) return false;
    return WaitFor(kXtAccept, acknowledgeTimeoutMs);
}

bool CAtcXTCommRobust::TryQuery(XtQuery& query) {
    if (!WriteByte(query.code) || !WriteByte(query.code)) return false;
    if (!WaitFor(query.code, acknowledgeTimeoutMs)) return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(replyTimeoutMs);
    uint8_t checksum = query.code;
    // Runs once more than the reply is long, the extra byte being the checksum. For code 1 and
    // reply 0x34 0x12 it must be 0x01 ^ 0x34 ^ 0x12 = 0x27. Bytes are stored as they arrive, so a
    // failed query can leave a partly filled reply.
    for (int i = 0; i <= query.length; ++i) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        uint8_t byte = 0;
        if (left <= 0 || !WaitByte(byte, static_cast<int>(left))) return false;
        if (i == query.length) return byte == checksum;
        query.reply[i] = byte;
        checksum ^= byte;
    }
    return false;
}

int CAtcXTCommRobust::AfterFailure(int attempt) {
    // Resynchronises after the last attempt too, which leaves the line in step for the next
    // exchange. With three attempts, 0 and 1 allow another try and 2 ends in XT_COMMAND_FAILED.
    if (!Resync()) return owner_ ? owner_->OnLinkError(XT_LINK_LOST) : XT_LINK_LOST;
    return attempt + 1 < kAttempts ? XT_OK : XT_COMMAND_FAILED;
}

int CAtcXTCommRobust::SendCommand(const XtCommand& command) {
    std::lock_guard guard(lock_);
    if (!Usable()) return XT_LINK_LOST;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (TryCommand(command)) return XT_OK;
        if (const int answer = AfterFailure(attempt); answer != XT_OK) return answer;
    }
    // Reached when the owner's OnLinkError turned a lost link on the last attempt into XT_OK.
    return XT_COMMAND_FAILED;
}

int CAtcXTCommRobust::SendQuery(XtQuery& query) {
    std::lock_guard guard(lock_);
    if (!Usable() || !query.reply || query.length < 0) return XT_LINK_LOST;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (TryQuery(query)) return XT_OK;
        if (const int answer = AfterFailure(attempt); answer != XT_OK) return answer;
    }
    return XT_COMMAND_FAILED;
}

int CAtcXTCommRobust::Resync() {
    std::lock_guard guard(lock_);
    if (!Usable()) return 0;
    // The board's answer ends where the line falls silent: a line that never
    // does cannot be resynchronised.
    if (!DiscardInput()) return 0;
    // Results are ignored because a board out of step may not echo properly; only the answer read
    // below decides.
    for (int i = 0; i < kResyncPads; ++i) WriteByte(kResyncPad);
    WriteByte(kResyncEnd);
    const auto deadline = Clock::now() + std::chrono::milliseconds(resyncTimeoutMs);
    bool any = false;
    uint8_t last = 0;
    while (Clock::now() < deadline) {
        if (!Usable()) return 0;
        uint8_t byte = 0;
        if (ReadByte(byte)) {
            any = true;
            // The answer counts once 'Z' is the latest byte and the next read finds nothing; a 'Z'
            // followed by more bytes is not the end.
            last = byte;
        } else if (any && last == kResyncEnd) {
            return 1;
        }
    }
    return 0;
}
