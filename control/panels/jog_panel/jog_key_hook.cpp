/*
 * Turns key events of the whole application into messages for one target window. The filter
 * records which jog keys are held, then either lets an event pass or gives it to the handler of
 * the chosen table, which looks the key up and posts the matching message. A handler that returns
 * true swallows the event, so the focused widget never gets it. Nothing is caught before Install,
 * and the destructor takes the filter out again.
 */
#include "control/panels/jog_panel/jog_key_hook.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

#include "control/panels/jog/jog_key_table.h"
#include "control/panels/jog_panel/dlg_jog.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {

// Last argument of UWM_JOG_KEY: what happened to the key whose table value is sent with it.
constexpr int kPressed = 0, kReleased = 1, kRepeated = 2, kFunction = 3;

bool is_speed_command(const JogKeyMapping& m) {
    return m.kind == JogKeyKind::Command && m.value >= 1067 && m.value <= 1069;
}

}  // namespace

JogKeyHook::JogKeyHook(QObject* target, JogHookTable table, std::function<bool()> wantsKeys)
    : target_(target), table_(table), wantsKeys_(std::move(wantsKeys)) {}

JogKeyHook::~JogKeyHook() { Remove(); }

void JogKeyHook::Install() {
    // Without an application object the flag stays false, so a later call can still install the
    // filter.
    if (installed_ || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installEventFilter(this);
    installed_ = true;
}

void JogKeyHook::Remove() {
    if (!installed_) return;
    // The hook may be destroyed after the application object, which then has no filter left to
    // remove.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    installed_ = false;
    // Releases are no longer seen from here on; a key left in the set would count as held for
    // good.
    held_.clear();
}

void JogKeyHook::Track(int key, bool keypad, bool down) {
    // The keypad flag is part of the entry, so an arrow key and its keypad twin are held and
    // released separately.
    if (!is_keyboard_jog_key(key, keypad ? Qt::KeypadModifier : Qt::NoModifier)) return;
    if (down)
        held_.insert({key, keypad});
    else
        held_.erase({key, keypad});
}

bool JogKeyHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ApplicationStateChange &&
        QGuiApplication::applicationState() != Qt::ApplicationActive) {
        held_.clear();  // keys let go elsewhere are never reported here
        return QObject::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool down = event->type() == QEvent::KeyPress;
    const bool repeat = key->isAutoRepeat();
    // Runs before the tests below that let events pass, so a release with Control down or a popup
    // open still clears its key. Auto-repeat is left out because it can report releases while the
    // key is still down.
    if (!repeat) Track(key->key(), key->modifiers().testFlag(Qt::KeypadModifier), down);
    if (!target_ || key->modifiers().testFlag(Qt::ControlModifier) || (wantsKeys_ && !wantsKeys_()))
        return QObject::eventFilter(watched, event);
    // An open menu or list takes its arrow keys: an operator choosing a menu
    // command must not move the machine. A release still reaches the window,
    // so that a jog begun before the menu opened stops.
    if (down && QApplication::activePopupWidget()) return QObject::eventFilter(watched, event);
    const bool consumed = table_ == JogHookTable::Panel ? HandlePanelKey(key->key(), key->modifiers(), down, repeat)
                                                        : HandleModalKey(key->key(), key->modifiers(), down, repeat);
    return consumed || QObject::eventFilter(watched, event);
}

bool JogKeyHook::HandlePanelKey(int key, Qt::KeyboardModifiers modifiers, bool down, bool repeat) {
    const JogKeyMapping m = jog_key_lookup(key, modifiers);
    switch (m.kind) {
    case JogKeyKind::None: return false;
    case JogKeyKind::Command:
    case JogKeyKind::Message:
        // Repeats and the release are swallowed without a message, so a held letter gives its
        // command once.
        if (down && !repeat) {
            // Values up to kLastJogCommandId travel as button clicks; larger ones are message
            // numbers themselves.
            if (m.value <= kLastJogCommandId)
                ui::post_window_message(target_, ui::WM_COMMAND, ui::make_wparam(m.value, ui::BN_CLICKED), 0);
            else
                ui::post_window_message(target_, static_cast<unsigned>(m.value), 0, 0);
        }
        return true;
    case JogKeyKind::Position:
        if (down)
            ui::post_window_message(target_, ui::UWM_JOG_KEY, m.value, repeat ? kRepeated : kPressed);
        else if (!repeat)
            ui::post_window_message(target_, ui::UWM_JOG_KEY, m.value, kReleased);
        return true;
    case JogKeyKind::Function:
        if (!down) return false;
        if (!repeat) ui::post_window_message(target_, ui::UWM_JOG_KEY, m.value, kFunction);
        return true;
    }
    return false;
}

bool JogKeyHook::HandleModalKey(int key, Qt::KeyboardModifiers modifiers, bool down, bool repeat) {
    const JogKeyMapping m = jog_key_lookup(key, modifiers);
    // Keys of other kinds, step letters and function keys among them, go on to the dialog.
    if (m.kind != JogKeyKind::Position && !is_speed_command(m)) return false;
    // This also covers the speed letters: their key-up is posted as a release although their press
    // was a command.
    if (!down) {
        if (!repeat) ui::post_window_message(target_, ui::UWM_JOG_KEY, m.value, kReleased);
        return true;
    }
    if (m.kind == JogKeyKind::Command) {
        if (!repeat) ui::post_window_message(target_, ui::WM_COMMAND, ui::make_wparam(m.value, ui::BN_CLICKED), 0);
        return true;
    }
    ui::post_window_message(target_, ui::UWM_JOG_KEY, m.value, repeat ? kRepeated : kPressed);
    return true;
}
