#pragma once
// The host tool's window: the container of the 3D control. It prints what
// the control sends its host: replies, and the notifications it posts.

#include <QWidget>
#include <cstdio>

#include "sim3d/engine/protocol_codes.h"
#include "ui/messages/copy_data_receiver.h"

namespace ko3d::host {

class HostWindow : public QWidget {
public:
    explicit HostWindow(std::FILE* out) : out_(out) {}

protected:
    bool event(QEvent* e) override {
        auto* m = ui::WindowMessage::from(e);
        if (!m) return QWidget::event(e);
        if (m->message() == ui::WM_COPYDATA) {
            const ui::CopyData* data = ui::CopyData::of(*m);
            if (data && data->dwData == COPYDATA_SIM_REPLY) {
                std::fprintf(out_, "reply: %.*s\n", static_cast<int>(data->cbData),
                             static_cast<const char*>(data->lpData));
            }
        } else {
            std::fprintf(out_, "message: 0x%04X wParam %llu lParam %lld\n", m->message(),
                         static_cast<unsigned long long>(m->wParam()), static_cast<long long>(m->lParam()));
        }
        std::fflush(out_);
        m->setResult(1);
        return true;
    }

private:
    std::FILE* out_;
};

}  // namespace ko3d::host
