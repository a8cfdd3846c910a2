/*
 * Watches the key events of the whole application, mirrors them into the kernel's table of held
 * keys and turns Ctrl+Space into a Stop command. Each key event first updates the table through
 * virtual_key_of and is then either passed on or swallowed. The table is cleared whenever releases
 * could be missed, that is when the application loses the focus or the filter is removed.
 */
#include "control/frame/keyboard_hook.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

#include "control/kernel/machine/keyboard_state.h"
#include "control/frame/app_strings.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

int virtual_key_of(int qtKey) {
    // Qt numbers these keys by their ASCII codes, which the Windows key codes share: Key_A is 0x41
    // in both.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
    // The function keys follow each other without gaps in both numberings: F5 gives 0x70 + 4 =
    // 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 0x70 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return VK_CONTROL_KEY;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return VK_SPACE_KEY;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
    }
}

StopKeyFilter::StopKeyFilter(std::function<QObject*()> mainWindow, QObject* parent)
    : QObject(parent), mainWindow_(std::move(mainWindow)) {}

StopKeyFilter::~StopKeyFilter() { Remove(); }

void StopKeyFilter::Install() {
    if (installed_ || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installEventFilter(this);
    installed_ = true;
}

void StopKeyFilter::Remove() {
    if (!installed_) return;
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    // Once the filter is gone no release is noted, so a key held at this moment would stay down
    // for the kernel.
    keyboard_release_all();
    installed_ = false;
}

bool StopKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ApplicationStateChange &&
        QGuiApplication::applicationState() != Qt::ApplicationActive) {
        keyboard_release_all();  // keys released elsewhere are never reported here
        return QObject::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);

    const auto* key = static_cast<QKeyEvent*>(event);
    const bool down = event->type() == QEvent::KeyPress;
    // Control's own press and release are recorded from the event type further down, because the
    // modifiers sent with a modifier key need not show its new state.
    if (key->key() != Qt::Key_Control) {
        // Any other key also tells whether Control is held.
        keyboard_set_key_down(VK_CONTROL_KEY, (key->modifiers() & Qt::ControlModifier) != 0);
    }
    if (const int code = virtual_key_of(key->key())) keyboard_set_key_down(code, down);

    // Tested after the table is updated, so the kernel learns of Space even though the event goes
    // no further.
    if (key->key() != Qt::Key_Space || !(key->modifiers() & Qt::ControlModifier))
        return QObject::eventFilter(watched, event);
    ui::post_window_message(mainWindow_ ? mainWindow_() : nullptr, ui::WM_COMMAND, ui::make_wparam(ID_STOP, 0), 0);
    return true;
}
