#pragma once
// A parent window that keeps the window messages its controls send it, and
// a main window that keeps the commands it is sent.

#include <QMainWindow>
#include <QWidget>
#include <vector>

#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace panels_testing {

struct Message {
    unsigned message;
    ui::WParam wParam;
    ui::LParam lParam;
    bool operator==(const Message&) const = default;
};

class MessageRecorder : public QWidget {
public:
    std::vector<Message> messages;
    std::vector<Message> only(unsigned message) const {
        std::vector<Message> out;
        for (const Message& m : messages) {
            if (m.message == message) out.push_back(m);
        }
        return out;
    }

protected:
    bool event(QEvent* e) override {
        if (auto* m = ui::WindowMessage::from(e)) {
            messages.push_back({m->message(), m->wParam(), m->lParam()});
            return true;
        }
        return QWidget::event(e);
    }
};

class CommandRecordingFrame : public QMainWindow {
public:
    std::vector<unsigned> commands;  // the command ids, in order

protected:
    bool event(QEvent* event) override {
        if (auto* m = ui::WindowMessage::from(event); m && m->message() == ui::WM_COMMAND) {
            commands.push_back(ui::low_word(m->wParam()));
            return true;
        }
        return QMainWindow::event(event);
    }
};

}  // namespace panels_testing
