#include "control/frame/ui_wait.h"

#include <QCoreApplication>

#include "platform/time/clock.h"

void delay_with_messages(uint32_t ms) {
    constexpr uint32_t kStepMs = 10;
    const uint64_t deadline = platform::now_ms() + ms;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, kStepMs);
        const uint64_t now = platform::now_ms();
        if (now >= deadline) return;
        platform::sleep_ms(static_cast<uint32_t>(std::min<uint64_t>(kStepMs, deadline - now)));
    }
}
