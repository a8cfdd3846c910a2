#pragma once
// A simulated mill for the jog windows: X trips its limit switch past 1 in,
// the other axes have room; the clock moves only when a test moves it; the
// jog settings live in a profile of the test's own.

#include <QApplication>
#include <QKeyEvent>

#include "control/kernel/tests/control_test_support.h"

namespace jog_test {

inline const char* kJogMill =
    "[Settings]\n"
    "NumAxes=3\nRapidFeed=600\nMaxFeed=600\nInit=1\nFlags=0\n"
    "[Axis0]\nID=X\nStroke=40\nSoftLimNeg=-20\nSoftLimPos=1\n"
    "[Axis1]\nID=Y\nStroke=40\nSoftLimNeg=-20\nSoftLimPos=20\n"
    "[Axis2]\nID=Z\nStroke=40\nSoftLimNeg=-20\nSoftLimPos=20\n";

class JogFixture : public control_test::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        Start(kJogMill);
        profile = folder.file("App.ini");
    }

    static void Pump() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // A key as the keyboard delivers it to the window with the focus.
    static void Key(QWidget* to, int key, bool down, bool repeat = false, Qt::KeyboardModifiers mods = {}) {
        QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, QString(), repeat);
        QApplication::sendEvent(to, &event);
        Pump();
    }
    void Advance(uint32_t ms) { manualClock.advance(ms); }
    bool Moving() { return ctl_moving_axes(ctx, 0xF) != 0; }

    std::string profile;
};

}  // namespace jog_test
