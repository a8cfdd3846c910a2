#include "control/panels/status_strip/error_blink.h"

#include "platform/time/clock.h"

ErrorBlink::Result ErrorBlink::Update(uint32_t flags, uint32_t now) {
    Result r;
    if (flags == 0) {
        r.repaint = any_;
        any_ = false;
        phase_ = 0;
        acknowledged_ = false;
    } else {
        // Errors where there were none count as added, so the blinking
        // starts from now and not from a tick long past.
        const bool added = !any_ || (flags & ~shown_) != 0;
        any_ = true;
        if (added) {
            phase_ = 0;
            nextBlink_ = now + kErrorBlinkPeriodMs;
            acknowledged_ = false;
            r.repaint = true;
        } else if (!acknowledged_ && platform::tick_not_before(now, nextBlink_)) {
            phase_ ^= 1;
            nextBlink_ += kErrorBlinkPeriodMs;
            // Refreshes that came late do not make it flicker to catch up.
            if (platform::tick_not_before(now, nextBlink_)) nextBlink_ = now + kErrorBlinkPeriodMs;
            r.repaint = true;
        }
    }
    if (flags != shown_) {
        shown_ = flags;
        r.flagsChanged = true;
    }
    return r;
}

void ErrorBlink::Acknowledge() {
    phase_ = 0;
    acknowledged_ = true;
}

IndicatorLook ErrorBlink::Look() const {
    if (!any_) return IndicatorLook::Default;
    return phase_ == 1 ? IndicatorLook::RedOnWhite : IndicatorLook::WhiteOnRed;
}
