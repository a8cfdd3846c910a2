#include "ui/messages/copy_data_receiver.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace ui {

// Shared by the waiting reader and the window's thread. The window gets its
// own copy of the bytes, so the reader may leave as soon as the link lets the
// receiver go, even while the window is still handling the chunk (for
// instance when the handler itself closes the link).
struct CopyDataReceiver::Delivery {
    std::mutex lock;
    std::condition_variable changed;
    bool abandoned = false;
    bool done = false;
    LParam answer = 0;
};

namespace {

LParam send_copy_data(QObject* window, unsigned long kind, const std::uint8_t* data, std::size_t count) {
    CopyData cd;
    cd.dwData = kind;
    cd.cbData = static_cast<std::uint32_t>(count);
    cd.lpData = data;
    WindowMessage event(WM_COPYDATA, 0, reinterpret_cast<LParam>(&cd));
    QCoreApplication::sendEvent(window, &event);
    return event.result();
}

}  // namespace

CopyDataReceiver::CopyDataReceiver(QObject* window) : window_(window) {}

CopyDataReceiver::~CopyDataReceiver() = default;

bool CopyDataReceiver::IsValid() const { return !window_.isNull(); }

namespace {

// The call event carries the only ticket: when it is dropped unrun (the
// window went away first) the ticket still ends the reader's wait.
struct Ticket {
    std::shared_ptr<CopyDataReceiver::Delivery> delivery;
    ~Ticket() {
        std::lock_guard guard(delivery->lock);
        delivery->done = true;
        delivery->changed.notify_all();
    }
};

}  // namespace

long CopyDataReceiver::Receive(unsigned long kind, const std::uint8_t* data, std::size_t count) {
    QObject* window = window_.data();
    if (window == nullptr) return 0;
    if (window->thread() == QThread::currentThread())
        return static_cast<long>(send_copy_data(window, kind, data, count));
    auto delivery = std::make_shared<Delivery>();
    {
        std::lock_guard guard(lock_);
        if (!attached_) return 0;
        pending_ = delivery;
    }
    auto ticket = std::make_shared<Ticket>();
    ticket->delivery = delivery;
    QPointer<QObject> target = window_;
    std::vector<std::uint8_t> bytes(data, data + count);
    QMetaObject::invokeMethod(
        window,
        [ticket = std::move(ticket), target, kind, bytes = std::move(bytes)] {
            Delivery& d = *ticket->delivery;
            {
                std::lock_guard guard(d.lock);
                if (d.abandoned || target.isNull()) return;
            }
            const LParam answer = send_copy_data(target.data(), kind, bytes.data(), bytes.size());
            std::lock_guard guard(d.lock);
            d.answer = answer;
            d.done = true;
            d.changed.notify_all();
        },
        Qt::QueuedConnection);
    long answer = 0;
    {
        std::unique_lock guard(delivery->lock);
        delivery->changed.wait(guard, [&] { return delivery->done || delivery->abandoned; });
        answer = static_cast<long>(delivery->answer);
    }
    std::lock_guard guard(lock_);
    if (pending_ == delivery) pending_.reset();
    return answer;
}

void CopyDataReceiver::Attach() {
    std::lock_guard guard(lock_);
    attached_ = true;
}

void CopyDataReceiver::Detach() {
    std::lock_guard guard(lock_);
    attached_ = false;
    if (!pending_) return;
    std::lock_guard deliveryGuard(pending_->lock);
    pending_->abandoned = true;
    pending_->changed.notify_all();
}

}  // namespace ui
