#include "control/verify/machine3d/ui/ko3d_control_sink.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>
#include <mutex>

#include "control/services/language/translate.h"
#include "platform/log/logger.h"
#include "sim3d/engine/protocol_codes.h"
#include "ui/messages/copy_data_receiver.h"
#include "ui/messages/window_message.h"

namespace machine3d {

namespace {

std::mutex g_handlerLock;
std::function<void(const std::string&)>& message_handler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

std::function<void(const std::string&)>& text_observer() {
    static std::function<void(const std::string&)> observer;
    return observer;
}

bool on_ui_thread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

}  // namespace

void run_on_ui_thread(const std::function<void()>& work) {
    if (on_ui_thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::BlockingQueuedConnection);
}

Ko3DControlSink::Ko3DControlSink(std::shared_ptr<ko3d::IKo3DSim> control, QWidget* renderWindow)
    : control_(std::move(control)), renderWindow_(renderWindow) {}

void Ko3DControlSink::Detach() { renderWindow_ = nullptr; }

void Ko3DControlSink::SendText(const std::string& text) {
    // The window pointer is read on the thread that owns it, where it is
    // destroyed; a send to a window that has gone is dropped. The text
    // travels as the queued call's own copy, never as the caller's string.
    run_on_ui_thread([this, text] {
        if (text_observer()) text_observer()(text);
        if (!renderWindow_) return;
        ui::CopyData data;
        data.dwData = ko3d::COPYDATA_SIM_COMMAND;
        data.cbData = static_cast<std::uint32_t>(text.size());
        data.lpData = text.c_str();
        ui::send_window_message(renderWindow_, ui::WM_COPYDATA, 0, reinterpret_cast<ui::LParam>(&data));
    });
}

bool Ko3DControlSink::FindObject(const std::string& name, ko3d::koObjectData& record) {
    bool found = false;
    run_on_ui_thread([&] { found = control_ && control_->GetObjectDataName(name, &record) != 0; });
    return found;
}

void Ko3DControlSink::SetMessageHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard<std::mutex> lock(g_handlerLock);
    message_handler() = std::move(handler);
}

void Ko3DControlSink::SetTextObserver(std::function<void(const std::string&)> observer) {
    run_on_ui_thread([&] { text_observer() = std::move(observer); });
}

void Ko3DControlSink::ShowMessage(const std::string& text) {
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard<std::mutex> lock(g_handlerLock);
        handler = message_handler();
    }
    run_on_ui_thread([handler, text] {
        if (handler) {
            handler(text);
        } else if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
            // Nobody could answer a box: the log gets what it would have said.
            std::string shown = text;
            shell::translate_app_string(shown);
            platform::log_message(platform::LOG_WARNING, shown);
        } else {
            // The operator reads it in the chosen language, under the
            // program's caption, like every other message of the program.
            shell::message_box_tr(text, shell::MB_OK);
        }
    });
}

void Ko3DControlSink::EscapeAll() {
    run_on_ui_thread([this] {
        if (control_) control_->EscapeAll();
    });
}

void Ko3DControlSink::RunOnUiThread(const std::function<void()>& work) { run_on_ui_thread(work); }

}  // namespace machine3d
