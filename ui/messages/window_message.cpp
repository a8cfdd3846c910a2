#include "ui/messages/window_message.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace ui {

WindowMessage::WindowMessage(unsigned message, WParam wParam, LParam lParam, QObject* source)
    : QEvent(eventType()), message_(message), wParam_(wParam), lParam_(lParam), source_(source) {}

QEvent::Type WindowMessage::eventType() {
    // One fixed number, not one registered at first use: a library loaded at
    // run time (the 3D control) carries its own copy of this layer, and its
    // messages must still be recognised by the program's windows and back.
    // Registered numbers are handed out from QEvent::MaxUser downwards, far
    // from this one.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::User + 0x0400);
    return type;
}

WindowMessage* WindowMessage::from(QEvent* event) {
    if (event == nullptr || event->type() != eventType()) return nullptr;
    return static_cast<WindowMessage*>(event);
}

bool post_window_message(QObject* target, unsigned message, WParam wParam, LParam lParam, QObject* source) {
    if (target == nullptr) return false;
    QCoreApplication::postEvent(target, new WindowMessage(message, wParam, lParam, source));
    return true;
}

LParam send_window_message(QObject* target, unsigned message, WParam wParam, LParam lParam, QObject* source) {
    if (target == nullptr) return 0;
    WindowMessage event(message, wParam, lParam, source);
    QThread* owner = target->thread();
    if (owner == QThread::currentThread() || owner == nullptr) {
        QCoreApplication::sendEvent(target, &event);
    } else {
        // The lambda runs in the receiver's thread while this one waits.
        QMetaObject::invokeMethod(
            target, [target, &event] { QCoreApplication::sendEvent(target, &event); }, Qt::BlockingQueuedConnection);
    }
    return event.result();
}

}  // namespace ui
