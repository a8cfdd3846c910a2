// The warm-up window on the test clock: what it shows each second and when
// it closes by itself.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include "control/backends/nextmove/ui/spindle_warmup_dialog.h"
#include "platform/time/clock.h"

namespace {

// Stands in for the device. The callbacks read these fields through this, so a change shows at the
// next Tick, and the object must outlive the dialog that holds its link.
struct Spindle {
    bool on = true, warm = false, stopped = false;
    WarmupLink Link() {
        return {[this] { return on; }, [this] { return warm; }, [this] { return stopped; }};
    }
};

TEST(SpindleWarmupWindow, ShowsTheTimeLeftAndClosesByItself) {
    static platform::ManualClock clock(1000000, false);
    platform::ScopedClock scoped(clock);
    nextmove::WarmupWindowModel model;
    model.requiredMs = 600000;
    // 600000 - 470000 leaves 130000 ms, the 2 minutes and 10 seconds expected from the
    // constructor's own Tick.
    model.startTick = clock.now_ms() - 470000;  // 470 s credited before
    Spindle spindle;
    CDlg45KWarmup dialog(model, spindle.Link());
    EXPECT_EQ(dialog.RemainingText(), "2 minutes and 10 seconds");
    // 470000 + 65000 gives 535000 elapsed and 65000 left; the next step of 64000 leaves 1000 ms.
    clock.advance(65000);
    dialog.Tick();
    EXPECT_EQ(dialog.RemainingText(), "1 minute and 5 seconds");
    EXPECT_EQ(dialog.Progress(), 535000);
    clock.advance(64000);
    dialog.Tick();
    EXPECT_EQ(dialog.RemainingText(), "1 second");

    struct Case {
        const char* name;
        bool on, warm, stopped;
        int result;
    };
    // No exec() is needed, since the first Tick in the constructor sets the result. The last case
    // is warm as well as stopped, which proves that the stop is checked first.
    const Case cases[] = {
        {"warm", true, true, false, QDialog::Accepted},
        {"spindle off", false, false, false, QDialog::Rejected},
        {"run stopped", true, true, true, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        Spindle s{c.on, c.warm, c.stopped};
        CDlg45KWarmup window(model, s.Link());
        EXPECT_EQ(window.result(), c.result) << c.name;
    }
}

// The box is ticked in both rounds, so only its visibility can make the difference in pauseAfter.
TEST(SpindleWarmupWindow, ThePauseBoxCountsOnlyWhenShown) {
    for (const bool shown : {true, false}) {
        nextmove::WarmupWindowModel model;
        model.requiredMs = 600000;
        model.startTick = platform::now_ms();
        model.showPauseBox = shown;
        model.pauseBoxTicked = true;
        Spindle spindle;
        CDlg45KWarmup dialog(model, spindle.Link());
        dialog.accept();
        EXPECT_EQ(model.pauseAfter, shown);
    }
}

}  // namespace
