#pragma once
// A parent window that keeps the window messages its controls send it.

#include <QWidget>
#include <vector>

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

}  // namespace panels_testing
