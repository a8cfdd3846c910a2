#pragma once
// Private window messages between the program's windows and threads.
//
// A message is a number with two parameters, as the program's windows have
// always exchanged them. Here it travels as a Qt event: posting queues it to
// the receiver's thread; sending delivers it at once and returns the
// receiver's result. A send to an object of another thread is a blocking
// queued call: the caller waits until that thread's event loop has handled
// it, so the receiver's thread must be running its loop.
//
// A receiver overrides QObject::event and answers messages there:
//     if (auto* m = ui::WindowMessage::from(e)) { ...; m->setResult(1); return true; }

#include <QEvent>
#include <QPointer>
#include <cstdint>

class QObject;

namespace ui {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;

class WindowMessage : public QEvent {
public:
    WindowMessage(unsigned message, WParam wParam, LParam lParam, QObject* source = nullptr);

    // The event type shared by all window messages.
    static QEvent::Type eventType();
    // The message inside `event`, or nullptr when it is another event.
    static WindowMessage* from(QEvent* event);

    unsigned message() const { return message_; }
    WParam wParam() const { return wParam_; }
    LParam lParam() const { return lParam_; }
    // The object that sent the message, when the sender named itself (the
    // place of the window handle some messages carried).
    QObject* source() const { return source_; }

    LParam result() const { return result_; }
    void setResult(LParam result) { result_ = result; }

private:
    unsigned message_;
    WParam wParam_;
    LParam lParam_;
    QPointer<QObject> source_;
    LParam result_ = 0;
};

// Queues the message to `target` (any thread); false when there is no target.
bool post_window_message(QObject* target, unsigned message, WParam wParam, LParam lParam, QObject* source = nullptr);

// Delivers the message and returns the receiver's result (0 when there is no
// target or nobody answered). Blocks across threads until it is handled.
LParam send_window_message(QObject* target, unsigned message, WParam wParam, LParam lParam, QObject* source = nullptr);

// The two 16-bit halves of a parameter, as commands pack them.
constexpr WParam make_wparam(unsigned low, unsigned high) {
    return static_cast<WParam>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
constexpr LParam make_lparam(unsigned low, unsigned high) {
    return static_cast<LParam>(static_cast<std::uint32_t>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16)));
}
constexpr unsigned low_word(std::uintmax_t value) { return static_cast<unsigned>(value & 0xFFFFu); }
constexpr unsigned high_word(std::uintmax_t value) { return static_cast<unsigned>((value >> 16) & 0xFFFFu); }

}  // namespace ui
