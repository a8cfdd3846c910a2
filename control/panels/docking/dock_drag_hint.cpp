/*
 * Follows the left button on a docking bar and writes to the frame's status bar: a hint when Ctrl
 * is held at the press, the idle prompt at the release. dragging_ pairs the two, so plain clicks
 * leave the status text alone. The object is the bar's child and dies with it.
 */
#include "control/panels/docking/dock_drag_hint.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <mutex>

#include "control/services/common/string_table.h"
#include "control/services/language/ini_file.h"
#include "control/services/language/translate.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

DockDragHint::DockDragHint(QWidget* frame, QWidget* bar) : QObject(bar), frame_(frame) {
    static std::once_flag once;
    // Runs once per process, and a hint text already in the string table is kept.
    std::call_once(once, [] {
        if (!shell::has_res_string(kHintId))
            shell::add_res_strings(
                {{kHintId, "Release the Ctrl key to dock the window or press it to prevent docking"}});
    });
    bar->installEventFilter(this);
}

std::string DockDragHint::HintText() { return shell::load_res_string(kHintId); }

std::string DockDragHint::IdlePrompt() {
    shell::INIFile ini;
    ini.SetSection("HintText");
    std::string prompt;
    ini.TranslateCommandPrompt(kIdlePromptId, prompt, 0);
    return prompt;
}

void DockDragHint::Tell(const std::string& text) {
    // The message carries a bare pointer into text, valid only during this call, so it is sent and
    // not posted.
    if (frame_) ui::send_window_message(frame_, ui::UWM_SET_STATUS_TEXT, 0, reinterpret_cast<ui::LParam>(text.c_str()));
}

bool DockDragHint::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier)) {
            dragging_ = true;
            Tell(HintText());
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (dragging_) {
            dragging_ = false;
            Tell(IdlePrompt());
        }
        break;
    default: break;
    }
    // The base filter returns false, so the bar still receives the mouse events itself.
    return QObject::eventFilter(watched, event);
}
