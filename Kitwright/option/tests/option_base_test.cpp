/*
 * Checks when COption creates, places, enables and drops the window that a derived class supplies.
 * The fixture passes a page and a rectangle to Initialize before each test, since Show relies on
 * both; Show then reaches OneControlOption's CreateOptWindow, and `made` reveals a second
 * creation. The last test uses the bare base, which has no window to show.
 */
#include <QCheckBox>
#include <QWidget>
#include <gtest/gtest.h>

#include "Kitwright/option/option.h"

namespace kitoption {
namespace {

// A settings window with one control, counting how often it was made.
class OneControlOption : public COption {
public:
    int CreateOptWindow(void* parent) override {
        ++made;
        window_ = new QWidget(static_cast<QWidget*>(parent));
        control = new QCheckBox(window_);
        return 1;
    }
    int SaveSettings(int, int, int, int& changed) override {
        // Reports a change yet returns 0, so a test can tell this result from the 1 that
        // SaveAndClose returns.
        changed = 1;
        return 0;
    }
    QWidget* window() const { return window_; }
    int made = 0;
    QCheckBox* control = nullptr;
};

class COptionShow : public ::testing::Test {
protected:
    void SetUp() override {
        // Left, top, right and bottom: 110 - 10 and 70 - 20 give the 100 by 50 geometry expected
        // below.
        const RECT placement{10, 20, 110, 70};
        option.Initialize(&page, &placement);
    }
    // Declared before the option so that it is destroyed after it; the option's window is a child
    // of this page.
    QWidget page;
    OneControlOption option;
};

TEST_F(COptionShow, FirstShowMakesThePlacedWindowDisabledWhenAsked) {
    ASSERT_EQ(option.Show(1, 0), 1);
    ASSERT_NE(option.window(), nullptr);
    EXPECT_EQ(option.window()->geometry(), QRect(10, 20, 100, 50));
    EXPECT_FALSE(option.control->isEnabled());
    EXPECT_NE(option.IsVisible(), 0);
}

TEST_F(COptionShow, ShowingAgainAfterHidingDoesNotEnableTheControls) {
    option.Show(1, 0);
    option.Show(0, 1);
    // The window already exists, so the enable argument has no effect here; it takes the explicit
    // Enable(1) below.
    option.Show(1, 1);
    EXPECT_FALSE(option.control->isEnabled());
    option.Enable(1);
    EXPECT_TRUE(option.control->isEnabled());
    EXPECT_EQ(option.made, 1);
}

TEST_F(COptionShow, SaveAndCloseKeepsTheVisibleFlagSoTheSameRequestMakesNoWindow) {
    option.Show(1, 1);
    int changed = 0;
    EXPECT_EQ(option.SaveAndClose(1, 1, 1, changed), 1);  // the save's 0 does not count
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(option.window(), nullptr);
    EXPECT_EQ(option.Show(1, 1), 1);
    EXPECT_EQ(option.made, 1);
    EXPECT_EQ(option.window(), nullptr);
}

TEST(COptionBase, BaseWindowlessOptionShowsNothingAndCopiesItsState) {
    COption base;
    EXPECT_EQ(base.Show(1, 1), 0);  // no window was made
    EXPECT_EQ(base.Enable(1), 0);
    const RECT placement{1, 2, 3, 4};
    base.Initialize(nullptr, &placement);
    COption copy(base);
    COption assigned;
    assigned = base;
    EXPECT_EQ(copy.IsVisible(), 0);
    EXPECT_EQ(assigned.IsVisible(), 0);
}

}  // namespace
}  // namespace kitoption
