// Dialogs centred over their owner stay on the screen.
#include <gtest/gtest.h>

#include <QRect>

#include "ui/windows/centre_window.h"

namespace {

struct Placement {
    const char* name;
    QRect owner;
    QRect expected;  // where a 400 x 200 window ends up on a 1280 x 1024 screen
};

TEST(CentredWithin, CentresOverTheOwnerAndKeepsToTheScreen) {
    const QRect screen(0, 0, 1280, 1024), window(0, 0, 400, 200);
    // First row: the owner's centre is (500, 500), less half the window (200, 100) gives (300,
    // 400). Second row: centring gives left 940, which would end at 1340, so the window moves back
    // to 1280 - 400 = 880. Last row: top 1000 becomes 1024 - 200 = 824.
    const Placement cases[] = {
        {"well inside", QRect(200, 300, 600, 400), QRect(300, 400, 400, 200)},
        {"owner against the right edge", QRect(1000, 400, 280, 300), QRect(880, 450, 400, 200)},
        {"owner against the top left", QRect(0, 0, 100, 100), QRect(0, 0, 400, 200)},
        {"owner below the bottom", QRect(500, 1000, 200, 200), QRect(400, 824, 400, 200)},
    };
    for (const Placement& c : cases) EXPECT_EQ(ui::centred_within(window, c.owner, screen), c.expected) << c.name;
}

// Plain centring would start this window at (-60, -38).
TEST(CentredWithin, AWindowLargerThanTheScreenKeepsItsTopLeftInView) {
    const QRect placed = ui::centred_within(QRect(0, 0, 1400, 1100), QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1024));
    EXPECT_EQ(placed.topLeft(), QPoint(0, 0));
}

}  // namespace
