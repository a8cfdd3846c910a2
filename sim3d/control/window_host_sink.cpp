/*
 * Carries the engine's messages and boxes to real windows. Window ids are turned into widgets
 * through the registry at each call, so the sink holds no window itself. Message boxes go to the
 * installed function if there is one, else to a modal QMessageBox; that function is shared by the
 * whole process.
 */
#include "sim3d/control/window_host_sink.h"

#include <QMessageBox>

#include "ui/messages/copy_data_receiver.h"
#include "ui/windows/window_registry.h"

namespace ko3d {
namespace {

SimBoxSink& box_sink() {
    static SimBoxSink sink;
    return sink;
}

QMessageBox::Icon icon_of(SimBoxStyle style) {
    switch (style) {
    case SimBoxStyle::warning: return QMessageBox::Warning;
    case SimBoxStyle::stop:
    case SimBoxStyle::error:
    case SimBoxStyle::systemModal: return QMessageBox::Critical;
    default: return QMessageBox::Information;
    }
}

}  // namespace

void WindowHostSink::send_copy_data(WindowId target, std::uint32_t code, std::string_view text) {
    ui::CopyData data;
    data.dwData = code;
    // The length in bytes, with no terminating zero counted; a receiver must go by it. The struct
    // and the text live only for this call, so the message has to be sent: a posted one would be
    // read after they are gone.
    data.cbData = static_cast<std::uint32_t>(text.size());
    data.lpData = text.data();
    ui::send_window_message(ui::window_of(target), ui::WM_COPYDATA, 0, reinterpret_cast<ui::LParam>(&data));
}

void WindowHostSink::post_message(WindowId target, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    ui::post_window_message(ui::window_of(target), message, wParam, lParam);
}

std::intptr_t WindowHostSink::send_message(WindowId target, std::uint32_t message, std::uintptr_t wParam,
                                           std::intptr_t lParam) {
    return ui::send_window_message(ui::window_of(target), message, wParam, lParam);
}

int WindowHostSink::show_message_box(const SimMessageBox& box) {
    // An installed sink answers for yes/no questions too, so its result must use the same
    // kSimAnswerYes and kSimAnswerNo values as below.
    if (box_sink()) return box_sink()(box);
    if (box.style == SimBoxStyle::yesNoWarning) {
        QMessageBox question(QMessageBox::Warning, QString::fromStdString(box.caption),
                             QString::fromStdString(box.text), QMessageBox::Yes | QMessageBox::No,
                             ui::window_of(box.owner));
        // Whatever ends the box other than Yes counts as no.
        return question.exec() == QMessageBox::Yes ? kSimAnswerYes : kSimAnswerNo;
    }
    QMessageBox dialog(icon_of(box.style), QString::fromStdString(box.caption), QString::fromStdString(box.text),
                       QMessageBox::Ok, ui::window_of(box.owner));
    return dialog.exec() == QMessageBox::Ok ? 1 : 0;
}

bool WindowHostSink::window_exists(WindowId window) const { return ui::is_window(window); }

WindowHostSink& window_host_sink() {
    static WindowHostSink sink;
    return sink;
}

void set_sim_box_sink(SimBoxSink sink) { box_sink() = std::move(sink); }

}  // namespace ko3d
