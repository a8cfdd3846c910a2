/*
 * Carries packed commands to the card and serves the object's small local state. Send turns a list
 * of values into a call of SendBytes, which fills a ControllerRequest and passes it to Transact
 * once or, for moves, to TransactMove. TransactMove repeats the same request while the card
 * reports a full buffer. The log methods forward to the object's single log, whose flags the
 * console transfers also consult.
 */
#include "control/nextmove/controller.h"

#include <cstring>

#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace nextmove {

CController::CController(int32_t class_code, std::unique_ptr<CSynchronisation> sync)
    : class_code_(class_code), sync_(std::move(sync)) {}

CController::~CController() = default;

uint32_t CController::GetTimeMs() const { return platform::tick_count(); }

// The modulo makes long waits wrap: 65536 gives no wait and 70000 sleeps 4464 ms.
uint16_t CController::Delay(int32_t ms) {
    if (ms < 0) return kNegativeDelay;
    platform::sleep_ms(static_cast<uint32_t>(ms) % 65536u);
    return kOk;
}

// An empty callback turns the abort check off, since TransactMove tests for one before calling it.
uint16_t CController::SetAbortCallback(AbortCallback callback) {
    abort_ = std::move(callback);
    return kOk;
}

uint16_t CController::GetCardAddress(int16_t* address) const {
    *address = card_address_;
    return kOk;
}

uint16_t CController::TransactMove(const ControllerRequest& request) {
    const uint32_t start = GetTimeMs();
    for (;;) {
        // Checked before each attempt, the first included, so an abort that is already pending
        // keeps the move from being sent at all.
        if (abort_ && abort_(*this) != 0) return kCancelled;
        const uint16_t status = Transact(request, 0);
        if (status != kCardBufferFull) return status;
        // The card keeps its move buffer full for as long as the axes are
        // held; a queue that never drains ends the command instead of the
        // caller's thread.
        if (GetTimeMs() - start >= kHardwareWaitMs) {
            platform::log_printf<int>(platform::LOG_ERROR, "NextMove: move buffer stayed full for 5000 ms (code %d)",
                                      request.code);
            return kTimeout;
        }
        platform::sleep_ms(1);
    }
}

// Counts are in 32-bit values while the request holds bytes, so 3 values become a length of 12. A
// count of zero forces a null pointer, whatever the caller passed.
uint16_t CController::SendBytes(uint16_t code, const uint32_t* transmit, int transmit_values, uint32_t* receive,
                                int receive_values, bool move) {
    ControllerRequest request;
    request.code = code;
    request.transmit_length = static_cast<uint16_t>(4 * transmit_values);
    request.transmit = transmit_values > 0 ? transmit : nullptr;
    request.receive_length = static_cast<uint16_t>(4 * receive_values);
    request.receive = receive_values > 0 ? receive : nullptr;
    return move ? TransactMove(request) : Transact(request, 0);
}

uint16_t CController::Send(uint16_t code, std::initializer_list<uint32_t> transmit, uint32_t* receive,
                           int receive_values) {
    // The list's storage ends with the caller's statement, so the values have to be consumed
    // before Transact returns.
    return SendBytes(code, transmit.begin(), static_cast<int>(transmit.size()), receive, receive_values, false);
}

// ---- communications log ----

uint16_t CController::GetLogFileName(char* destination, size_t capacity) {
    const std::string& name = log_.FileName();
    // The extra byte is for the terminator: a 10-character name needs a capacity of 11. A buffer
    // that is too small is left unwritten.
    if (destination == nullptr || capacity < name.size() + 1) return kNotWritable;
    std::memcpy(destination, name.c_str(), name.size() + 1);
    return kOk;
}

uint16_t CController::GetLogReceive(int32_t* flag) const {
    *flag = log_.receive_flag;
    return kOk;
}

uint16_t CController::GetLogTransmit(int32_t* flag) const {
    *flag = log_.transmit_flag;
    return kOk;
}

uint16_t CController::SetLogReceive(int32_t flag) {
    log_.receive_flag = flag;
    return kUnsupported;
}

uint16_t CController::SetLogTransmit(int32_t flag) {
    log_.transmit_flag = flag;
    return kUnsupported;
}

uint16_t CController::WriteLogText(const std::string& text, bool received, bool enable) {
    return log_.WriteText(text, received, enable);
}

void CController::LogChar(uint8_t character, bool received, bool enable) { log_.LogChar(character, received, enable); }

// Copies three letters and the terminator, so the caller's buffer needs at least 4 bytes.
void CController::GetProgramExtension(char* text) const { std::memcpy(text, "nmb", 4); }

}  // namespace nextmove
