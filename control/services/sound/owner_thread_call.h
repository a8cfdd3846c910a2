#pragma once
// Runs work on the thread that owns a QObject and waits for its result, but
// only for a while: the sound thread calls in while the user-interface
// thread may itself be waiting for the sound thread (a stop, the shut-down),
// and neither may wait for the other for ever.

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace shell {

class OwnerThreadCalls {
public:
    OwnerThreadCalls(QObject* owner, std::chrono::milliseconds limit) : owner_(owner), limit_(limit) {}

    // A call that changes the owner's state: always queued, so the owner
    // sees every change in the order it was made, even the late ones.
    template <typename R>
    R Command(std::function<R()> work, R fallback) {
        if (OnOwnerThread()) return work();
        return Queue(std::move(work), std::move(fallback), !Behind());
    }

    // A change whose caller needs no answer: queued in order with the
    // others but never waited for, so that it cannot hold up a caller whom
    // the owner's thread is itself waiting for (a sound let go at a stop).
    void Post(std::function<void()> work) {
        if (OnOwnerThread()) return work();
        Queue<bool>([work = std::move(work)] { return work(), true; }, false, false);
    }

    // A call that only reads: skipped while the owner's thread is behind,
    // since the answer would come too late to matter.
    template <typename R>
    R Query(std::function<R()> work, R fallback) {
        if (OnOwnerThread()) return work();
        if (Behind()) return fallback;
        return Queue(std::move(work), std::move(fallback), true);
    }

    bool OnOwnerThread() const { return QThread::currentThread() == owner_->thread(); }
    // Some call has waited its time out and is still not served.
    bool Behind() const { return unserved_->load() > 0 && late_->load(); }

private:
    template <typename R>
    struct Pending {
        std::mutex lock;
        std::condition_variable served;
        std::optional<R> result;
    };

    template <typename R>
    R Queue(std::function<R()> work, R fallback, bool wait) {
        auto pending = std::make_shared<Pending<R>>();
        unserved_->fetch_add(1);
        // The owner as context: a call still queued when it is destroyed is dropped.
        QMetaObject::invokeMethod(
            owner_,
            [pending, work = std::move(work), unserved = unserved_, late = late_] {
                R value = work();
                {
                    std::lock_guard guard(pending->lock);
                    pending->result = std::move(value);
                }
                pending->served.notify_all();
                if (unserved->fetch_sub(1) == 1) late->store(false);
            },
            Qt::QueuedConnection);
        if (!wait) return fallback;
        std::unique_lock guard(pending->lock);
        if (!pending->served.wait_for(guard, limit_, [&] { return pending->result.has_value(); })) {
            late_->store(true);
            if (unserved_->load() == 0) late_->store(false);  // served meanwhile
            return fallback;
        }
        return *pending->result;
    }

    QObject* owner_;
    std::chrono::milliseconds limit_;
    std::shared_ptr<std::atomic<int>> unserved_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> late_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace shell
