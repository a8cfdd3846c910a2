#pragma once
// Makes a Qt window the receiver of the serial link's bytes, as its window
// handle was: valid while the window lives; each chunk is sent to it as
// WM_COPYDATA (wParam 0, lParam the CopyData below), blocking until the
// window's thread has handled it. The window reads its own copy of the bytes,
// so its handler may even close the link.
//
// A receiver window answers in QObject::event:
//     if (auto* m = ui::WindowMessage::from(e); m && m->message() == ui::WM_COPYDATA) {
//         const auto* cd = ui::CopyData::of(*m); ... cd->dwData, cd->cbData, cd->lpData ... }

#include <QPointer>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "serial/serial_receiver.h"
#include "ui/messages/window_message.h"

class QObject;

namespace ui {

inline constexpr unsigned WM_COPYDATA = 0x004A;

struct CopyData {
    std::uintptr_t dwData = 0;
    std::uint32_t cbData = 0;
    const void* lpData = nullptr;
    static const CopyData* of(const WindowMessage& m) { return reinterpret_cast<const CopyData*>(m.lParam()); }
};

class CopyDataReceiver : public koser::SerialReceiver {
public:
    explicit CopyDataReceiver(QObject* window);
    ~CopyDataReceiver() override;

    bool IsValid() const override;
    long Receive(unsigned long kind, const std::uint8_t* data, std::size_t count) override;
    void Attach() override;
    void Detach() override;

    struct Delivery;  // one chunk on its way to the window's thread

private:
    QPointer<QObject> window_;
    std::mutex lock_;  // the reader's Receive against the link's Detach
    bool attached_ = false;
    std::shared_ptr<Delivery> pending_;
};

}  // namespace ui
