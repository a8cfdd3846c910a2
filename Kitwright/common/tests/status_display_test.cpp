/*
 * Drives the delayed progress window with a hand-moved clock, so the tests need no real waiting.
 * Each test advances the clock, calls Update and then looks at whether a window exists and what
 * its bar and label hold. The clock is installed for the life of the fixture, and the main window
 * acts as the owner that is disabled while progress is shown.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>

#include "Kitwright/common/simple_status_disp.h"
#include "control/panels/progress/dlg_status.h"
#include "platform/time/clock.h"

namespace {

class StatusDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { owner.show(); }
    platform::ManualClock clock{5000, false};
    // Declared after the clock it refers to, so it is destroyed first and never outlives it.
    platform::ScopedClock scoped{clock};
    QMainWindow owner;
};

// Needs an open window; callers assert that there is one before asking for the text.
QString shown_text(const CSimpleStatusDisp& display) { return display.Window()->findChild<QLabel*>()->text(); }

TEST_F(StatusDisplayTest, NoWindowWithinASecondNorPastEightyPercent) {
    const struct {
        uint64_t advance_ms;
        // The clock stands at 0, 999, 1000, 1100 and 1100 ms after the start. The first two steps
        // come too early, the next two are past eighty percent, and only the last meets both
        // conditions.
        int percent;
        bool shown;
    } steps[] = {{0, 5, false}, {999, 50, false}, {1, 90, false}, {100, 81, false}, {0, 60, true}};
    CSimpleStatusDisp display("Copying...");
    for (const auto& step : steps) {
        clock.advance(step.advance_ms);
        display.Update(step.percent);
        EXPECT_EQ(display.Window() != nullptr, step.shown) << step.percent;
    }
    ASSERT_NE(display.Window(), nullptr);
    EXPECT_EQ(display.Window()->Bar()->value(), 60);
    EXPECT_EQ(shown_text(display), "Copying...");
    EXPECT_FALSE(display.Window()->StopButton()->isVisible());
    EXPECT_FALSE(owner.isEnabled());
}

TEST_F(StatusDisplayTest, QuickWorkNeverShowsAndTheOwnerComesBack) {
    {
        CSimpleStatusDisp display("Copying...");
        for (int percent = 0; percent <= 100; percent += 10) {
            // Eleven updates of 90 ms make 990 ms, just short of the second after which a window
            // may open.
            clock.advance(90);
            display.Update(percent);
        }
        EXPECT_EQ(display.Window(), nullptr);
    }
    {
        // This time the window does open, so leaving the block checks that the destructor enables
        // the owner again.
        CSimpleStatusDisp display;
        clock.advance(2000);
        display.Update(10);
        ASSERT_NE(display.Window(), nullptr);
    }
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(StatusDisplayTest, ShowNowAndPendingTexts) {
    CSimpleStatusDisp display;
    display.Update(30, "Writing the archive");
    EXPECT_EQ(display.Window(), nullptr);
    // Skips the one-second wait and opens with the text and percentage of the last update,
    // although the clock has not moved.
    display.ShowNow();
    ASSERT_NE(display.Window(), nullptr);
    EXPECT_EQ(shown_text(display), "Writing the archive");
    EXPECT_EQ(display.Window()->Bar()->value(), 30);
    display.SetText("Verifying");
    EXPECT_EQ(shown_text(display), "Writing the archive");  // until the next update
    display.Update(40);
    EXPECT_EQ(shown_text(display), "Verifying");
    display.Update(50, "");
    EXPECT_EQ(shown_text(display), "Verifying");  // an empty text changes nothing
}

TEST_F(StatusDisplayTest, ShowNowWaitsWhenAlreadyPastEightyPercent) {
    CSimpleStatusDisp display("Copying...");
    display.Update(95);
    display.ShowNow();
    EXPECT_EQ(display.Window(), nullptr);
}

}  // namespace
