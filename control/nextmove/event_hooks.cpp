// Event hooks of the driver classes: each installed kind has its own
// channel to the driver and its own thread that calls the handler.
#include <atomic>

#include "control/nextmove/dpr_layout.h"
#include "control/nextmove/nm_win32.h"
#include "control/nextmove/wire/device_codes.h"

namespace nextmove {

namespace {

// Enable command of each kind; -1: none (1086 for 8, 10, 12), 0: no command needed.
constexpr int kEnableCommand[17] = {522, 127, 60, 444, 399, 146, 417, 213, -1, 478, -1, 505, -1, 272, 521, 0, 0};

bool TakesLastAddressByte(int kind) { return kind == 11 || kind == 15; }

}  // namespace

void CNM_Win32::RunEventHook(int kind, EventHook* hook) {
    Bytes event;
    while (!hook->stop && hook->channel.wait_event(event)) {
        if (hook->stop) break;
        uint32_t word1 = 0, word2 = 0;
        if (class_code_ == kClassPCI) {
            ReadDpr(kDprEventWord1, &word1);
            ReadDpr(kDprEventWord2, &word2);
        }
        const int32_t mask = 1 << kind;
        SendH(519, mask);
        if (TakesLastAddressByte(kind)) {
            // These kinds hand over one byte the card leaves at the last
            // address, not the event words.
            uint16_t last = 0;
            ReadDprRaw(GetLastAddress(), &last, true);
            word1 = last & 0xFFu;
            word2 = 0;
        }
        hook->handler(*this, static_cast<int32_t>(word1), static_cast<int32_t>(word2));
        SendH(520, mask);
    }
}

uint16_t CNM_Win32::SetEventHandler(int kind, EventHandler handler) {
    if (kind < 0 || kind > 16 || kEnableCommand[kind] < 0) return kBadEventKind;
    if (!handler) return RemoveEventHandler(kind);
    {
        std::lock_guard guard(hooks_mutex_);
        if (hooks_[kind]) return kHandlerInstalled;
        auto hook = std::make_unique<EventHook>();
        hook->handler = std::move(handler);
        Bytes reply;
        if (!hook->channel.open(GetDeviceName()) ||
            !hook->channel.control(
                kIoEventHandler, WordWriter().put(widen(card_number_)).put(static_cast<uint32_t>(kind)).put(1).bytes(),
                reply)) {
            return kDeviceCallFailed;
        }
        EventHook* raw = hook.get();
        hook->thread = std::thread([this, kind, raw] { RunEventHook(kind, raw); });
        hooks_[kind] = std::move(hook);
    }
    const int enable = kEnableCommand[kind];
    const uint16_t status = enable > 0 ? SendH(static_cast<uint16_t>(enable), 1) : kOk;
    if (status != kOk) RemoveEventHandler(kind);
    return status;
}

uint16_t CNM_Win32::RemoveEventHandler(int kind) {
    if (kind < 0 || kind > 16 || kEnableCommand[kind] < 0) return kBadEventKind;
    const int enable = kEnableCommand[kind];
    if (enable > 0) SendH(static_cast<uint16_t>(enable), 0);
    std::unique_ptr<EventHook> hook;
    {
        std::lock_guard guard(hooks_mutex_);
        hook = std::move(hooks_[kind]);
    }
    if (hook) {
        hook->stop = true;
        hook->channel.interrupt();
        if (hook->thread.get_id() == std::this_thread::get_id()) {
            std::lock_guard guard(hooks_mutex_);
            retired_.push_back(std::move(hook));  // its loop ends on `stop` once the handler returns
        } else if (hook->thread.joinable()) {
            hook->thread.join();
        }
    }
    // Unregistering from a closed device has nothing left to undo.
    if (!port_.is_open()) return kOk;
    return Call(kIoEventHandler, WordWriter().put(widen(card_number_)).put(static_cast<uint32_t>(kind)).put(0));
}

}  // namespace nextmove
