#pragma once
// What the engine needs of the windows around it. The engine never calls a
// window: replies, notifications and message boxes go through this
// interface, which the window layer implements (and tests record).

#include <cstdint>
#include <string>
#include <string_view>

#include "sim3d/engine/window_id.h"

namespace ko3d {

// The look of an engine message box.
enum class SimBoxStyle { information, warning, stop, systemModal, error, yesNoWarning };
// The answers of a yes/no box.
inline constexpr int kSimAnswerYes = 6;
inline constexpr int kSimAnswerNo = 7;

struct SimMessageBox {
    WindowId owner = 0;  // 0: no owner
    std::string caption;
    std::string text;
    SimBoxStyle style = SimBoxStyle::information;
};

class HostSink {
public:
    virtual ~HostSink() = default;
    // A synchronous copy-data message ({code, text length, text}) to a window:
    // replies to the host and commands to a render window. The receiver may
    // re-enter the engine before this returns.
    virtual void send_copy_data(WindowId target, std::uint32_t code, std::string_view text) = 0;
    // Notifications 0x8000, 0x8002 .. 0x8004, queued for the host.
    virtual void post_message(WindowId target, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // Notification 0x8001 (its wParam points at a name valid during the call).
    virtual std::intptr_t send_message(WindowId target, std::uint32_t message, std::uintptr_t wParam,
                                       std::intptr_t lParam) = 0;
    virtual int show_message_box(const SimMessageBox& box) = 0;
    virtual bool window_exists(WindowId window) const = 0;
};

// Swallows everything: the engine before a window layer installed its sink.
class SilentHostSink : public HostSink {
public:
    void send_copy_data(WindowId, std::uint32_t, std::string_view) override {}
    void post_message(WindowId, std::uint32_t, std::uintptr_t, std::intptr_t) override {}
    std::intptr_t send_message(WindowId, std::uint32_t, std::uintptr_t, std::intptr_t) override { return 0; }
    int show_message_box(const SimMessageBox&) override { return 1; }
    bool window_exists(WindowId) const override { return false; }
};

}  // namespace ko3d
