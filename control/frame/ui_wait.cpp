#include "control/frame/ui_wait.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <atomic>

#include "platform/sync/app_exit.h"
#include "platform/time/clock.h"

namespace {

// Set once the application has been told to quit: a wait that began inside
// a key handler must not outlive it.
std::atomic<bool>& quit_requested() {
    static std::atomic<bool> requested{false};
    return requested;
}

// Qt's quit reaches the application object as a Quit event; the main loop
// ends only after the wait that runs inside it has returned, so the wait
// must see the event itself, not the loop's end.
class QuitWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) quit_requested() = true;
        return false;
    }
};

void watch_quit() {
    static QCoreApplication* watched = nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app == watched) return;
    watched = app;
    app->installEventFilter(new QuitWatch);
    QObject::connect(app, &QCoreApplication::aboutToQuit, [] { quit_requested() = true; });
}

bool quitting() {
    watch_quit();
    return quit_requested() || QCoreApplication::closingDown() || platform::app_exiting();
}

}  // namespace

int delay_with_messages(uint32_t ms) {
    const uint32_t step = ms <= 200 ? 10 : 50;
    const uint64_t deadline = platform::now_ms() + ms;
    for (;;) {
        if (quitting()) return 0;
        QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(step));
        if (quitting()) return 0;
        const uint64_t now = platform::now_ms();
        if (now >= deadline) return 1;
        platform::sleep_ms(static_cast<uint32_t>(std::min<uint64_t>(step, deadline - now)));
    }
}

void clear_quit_request() {
    watch_quit();
    quit_requested() = false;
}
