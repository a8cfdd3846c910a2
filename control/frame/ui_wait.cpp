#include "control/frame/ui_wait.h"

#include <QCoreApplication>

#include <atomic>

#include "platform/sync/app_exit.h"
#include "platform/time/clock.h"

namespace {

// Set once the main loop has been told to quit: a wait that began inside
// a key handler must not outlive it.
std::atomic<bool>& quit_requested() {
    static std::atomic<bool> requested{false};
    return requested;
}

void watch_quit() {
    static const bool connected = [] {
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { quit_requested() = true; });
        return true;
    }();
    (void)connected;
}

bool quitting() {
    watch_quit();
    return quit_requested() || QCoreApplication::closingDown() || platform::app_exiting();
}

}  // namespace

int delay_with_messages(uint32_t ms) {
    constexpr uint32_t kStepMs = 10;
    const uint64_t deadline = platform::now_ms() + ms;
    for (;;) {
        if (quitting()) return 0;
        QCoreApplication::processEvents(QEventLoop::AllEvents, kStepMs);
        if (quitting()) return 0;
        const uint64_t now = platform::now_ms();
        if (now >= deadline) return 1;
        platform::sleep_ms(static_cast<uint32_t>(std::min<uint64_t>(kStepMs, deadline - now)));
    }
}
