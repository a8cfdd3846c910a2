/*
 * Tests the floating bars, the saved layouts, the screen limits and the row view against real Qt
 * widgets and real profile files, so a QApplication must exist before they run. The DockTest cases
 * share a fixture with one shown window and one bar, while the others build what they need
 * themselves. After showing, hiding or moving a window the tests usually run processEvents, so
 * that the resulting events have been delivered before they look at the outcome.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <filesystem>
#include <functional>
#include <fstream>

#include "control/panels/docking/dock_float.h"
#include "control/panels/docking/dock_state.h"
#include "control/panels/docking/virtual_screen.h"
#include "control/panels/docking/wnd_list_view.h"
#include "control/panels/tests/temp_folder.h"
#include "platform/profile/profile.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {

TEST(FloatWindowState, ElevenNumbersRoundTrip) {
    FloatWindowState s;
    s.child = QRect(10, 20, 100, 50);
    s.dockBar = DOCKBAR_LEFT;
    s.floatRect = QRect(300, 200, 120, 80);
    s.docked = 0;
    s.visible = 1;
    const std::string text = format_float_window_state(s);
    // Rectangles are written as left, top, right, bottom with the far edges exclusive: 10 + 100
    // gives 110 and 20 + 50 gives 70, where QRect::right() would give 109.
    EXPECT_EQ(text, "10,20,110,70,59420,300,200,420,280,0,1");
    FloatWindowState back;
    ASSERT_TRUE(parse_float_window_state(text, back));
    EXPECT_EQ(back.floatRect, s.floatRect);
    // Ten numbers are one too few and must be refused.
    EXPECT_FALSE(parse_float_window_state("1,2,3,4,5,6,7,8,9,10", back));
}

// Gives each test a fresh 800 by 600 window with a bar hosting one label. The bar has been created
// but neither floated nor restored, so each test brings it into the state it needs.
class DockTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame.resize(800, 600);
        panel = new QLabel("panel");
        panel->resize(200, 100);
        bar = new CDockFloat(&frame);
        // A failed assertion in SetUp also keeps the test body from running, so the tests can use
        // the bar without checking it again.
        ASSERT_EQ(bar->CreateBar(panel, 59400, 1), 1);
        frame.show();
        QApplication::processEvents();
    }
    std::filesystem::path Profile() const { return folder.path() / "App.ini"; }

    // Declared before the window and therefore destroyed after it, so the folder outlives the
    // widgets.
    panels_testing::TempFolder folder;
    QMainWindow frame;
    QLabel* panel = nullptr;
    CDockFloat* bar = nullptr;
};

// The text has ten numbers, so the restore reports 0 and the bar still gets a place, at the top
// edge.
TEST_F(DockTest, ADamagedOrShortStateDocksAtTheTop) {
    platform::write_private_profile_string("FloatWindow", "PositionMain", "1,2,3,4,5,6,7,8,9,10", Profile());
    EXPECT_EQ(bar->SaveRestoreState(false, "PositionMain", Profile()), 0);
    EXPECT_EQ(frame.dockWidgetArea(bar), Qt::TopDockWidgetArea);
}

// All eleven numbers are there, so the restore succeeds; only the id 12345 matches none of the
// four edges. The fallback is then the right edge, unlike the top used for damaged text.
TEST_F(DockTest, AnUnknownDockBarDocksOnTheRight) {
    platform::write_private_profile_string("FloatWindow", "PositionMain", "0,0,200,100,12345,0,0,0,0,1,1", Profile());
    EXPECT_EQ(bar->SaveRestoreState(false, "PositionMain", Profile()), 1);
    EXPECT_EQ(frame.dockWidgetArea(bar), Qt::RightDockWidgetArea);
}

// Each case floats the bar, hides it in its own way, checks the saved flags and then restores them
// into a second window. What counts is whether the bar was meant to be visible, not whether its
// window happened to be on the screen when the state was saved.
TEST_F(DockTest, AFloatingBarComesBackHiddenOnlyWhenItsOwnFrameWasClosed) {
    const struct {
        const char* how;
        std::function<void(CDockFloat*)> hide;
        bool visible;
    } cases[] = {
        {"closed", [](CDockFloat* b) { b->close(); }, false},  // the floating frame's close only hides it
        {"hidden with the whole program", [](CDockFloat* b) { b->hide(); }, true},
        {"hidden by the operator's command while the program was hidden",
         [](CDockFloat* b) {
             // The plain hide leaves the intention alone; ShowBar(false) must still change it
             // although the window is already hidden.
             b->hide();
             b->ShowBar(false);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        bar->Float(false);
        QApplication::processEvents();
        EXPECT_TRUE(bar->isFloating());
        c.hide(bar);
        QApplication::processEvents();
        bar->SaveRestoreState(true, "PositionMain", Profile());
        const std::string saved = platform::get_private_profile_string("FloatWindow", "PositionMain", "", Profile());
        FloatWindowState s;
        ASSERT_TRUE(parse_float_window_state(saved, s));
        EXPECT_EQ(s.docked, 0);
        EXPECT_EQ(s.visible, c.visible ? 1 : 0);

        // A new window and bar with the same id and key play the next program start, so nothing
        // but the profile can carry the state over.
        QMainWindow other;
        auto* again = new CDockFloat(&other);
        again->CreateBar(new QLabel("panel"), 59400, 1);
        other.show();
        EXPECT_EQ(again->SaveRestoreState(false, "PositionMain", Profile()), 1);
        EXPECT_TRUE(again->isFloating());
        EXPECT_EQ(again->IsBarVisible() != 0, c.visible);
        // The cases share one bar, so it is shown again before the next one floats it.
        bar->ShowBar(true);
    }
}

TEST_F(DockTest, DockingAgainKeepsTheFloatRectangleForTheNextFloat) {
    bar->Float(false);
    // Set while the bar floats, so this is the rectangle that docking has to leave in FloatRect().
    bar->setGeometry(QRect(100, 100, 260, 160));
    bar->Dock(false);
    EXPECT_FALSE(bar->isFloating());
    EXPECT_EQ(bar->FloatRect(), QRect(100, 100, 260, 160));
}

TEST_F(DockTest, HideInTheFloatingMenuHidesTheBarWhichStaysFloating) {
    bar->Float(false);
    QApplication::processEvents();
    // The caller owns the menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(bar->MakeFloatMenu());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), "&Hide");
    menu->actions().front()->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(bar->isFloating());
    EXPECT_EQ(bar->IsBarVisible(), 0);
}

TEST_F(DockTest, AFloatingBarMovedPastTheBottomOfTheScreensComesBack) {
    const QRect screen = QApplication::primaryScreen()->virtualGeometry();
    bar->Float(false);
    QApplication::processEvents();
    // This top lies within the default margin of 20 above the lower edge, so the bar is lifted
    // until its frame ends on the last screen row. The left edge is well inside and must not
    // change.
    bar->move(screen.left() + 50, screen.bottom() - 5);
    QApplication::processEvents();
    // Placed with the window system's frame, as the operator sees the window.
    EXPECT_EQ(bar->frameGeometry().bottom(), screen.bottom());
    EXPECT_EQ(bar->frameGeometry().left(), screen.left() + 50);
}

// With a margin of 20 on a 1000 by 800 screen the limits are a top of 780, a left edge of 980 and
// a right edge of 20. The cases sit on either side of them: a left edge at -185 puts the right
// edge at 15, which is moved, while -179 puts it at 21, which is left alone.
TEST(VirtualScreen, AWindowPastAnEdgeIsMovedBackWithoutResizing) {
    const QRect screen(0, 0, 1000, 800);
    struct Case {
        QRect rect;
        bool strictTop;
        QPoint expected;  // the top-left afterwards
        int moved;
    } cases[] = {
        {{100, 100, 200, 150}, true, {100, 100}, 0},   // on the screen
        {{100, 780, 200, 150}, true, {100, 650}, 1},   // top within the margin of the bottom
        {{100, 779, 200, 150}, true, {100, 779}, 0},   // just above the margin: may hang over
        {{100, -10, 200, 150}, true, {100, 0}, 1},     // the title may not leave the top
        {{100, -10, 200, 150}, false, {100, -10}, 0},  // unless allowed, within the margin
        {{100, -21, 200, 150}, false, {100, 0}, 1},
        {{985, 100, 200, 150}, true, {800, 100}, 1},  // left edge past the right minus the margin
        {{-185, 100, 200, 150}, true, {0, 100}, 1},   // right edge within the margin of the left
        {{-179, 100, 200, 150}, true, {-179, 100}, 0},
        {{990, 900, 200, 150}, true, {800, 650}, 1},  // both at once
    };
    for (const Case& c : cases) {
        QRect rect = c.rect;
        EXPECT_EQ(keep_rect_on_screen(rect, screen, 20, c.strictTop), c.moved) << c.rect.x() << "," << c.rect.y();
        EXPECT_EQ(rect.topLeft(), c.expected) << c.rect.x() << "," << c.rect.y();
        EXPECT_EQ(rect.size(), c.rect.size());
    }
    EXPECT_EQ(clamp_floatbar_overlap(3), 5);
    EXPECT_EQ(clamp_floatbar_overlap(5), 5);
    EXPECT_EQ(clamp_floatbar_overlap(30), 30);
}

// A panel that records the visibility its bar reports.
class VisibilityPanel : public QLabel {
public:
    // Returning true marks the visibility message as handled; everything else goes on to QLabel,
    // so the label still works normally.
    bool event(QEvent* e) override {
        if (auto* m = ui::WindowMessage::from(e); m && m->message() == ui::UWM_BAR_VISIBILITY) {
            reports.push_back(static_cast<int>(m->wParam()));
            return true;
        }
        return QLabel::event(e);
    }
    std::vector<int> reports;
};

TEST(DockVisibility, ThePanelHearsWhenItsBarIsShownOrHidden) {
    QMainWindow frame;
    auto* panel = new VisibilityPanel;
    CDockFloat bar(&frame);
    bar.CreateBar(panel, 59401, 1);
    frame.show();
    QApplication::processEvents();
    bar.ShowBar(false);
    QApplication::processEvents();
    // Only the first and last reports are fixed, so further reports in between do not fail the
    // test.
    ASSERT_GE(panel->reports.size(), 2u);
    EXPECT_EQ(panel->reports.front(), 1);
    EXPECT_EQ(panel->reports.back(), 0);
    EXPECT_EQ(bar.IsBarVisible(), 0);
}

TEST(DockLayout, ARepeatedBarIdCutsTheRowList) {
    panels_testing::TempFolder folder;
    const auto profile = folder.path() / "App.ini";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // profile is read.
    std::ofstream(profile) << "[TBMain-Summary]\nBars=1\n[TBMain-Bar0]\nBars=4\nBar#0=59400\nBar#1=59401\n"
                              "Bar#2=59400\nBar#3=0\n";
    // The file was written past the profile functions, so anything they have cached must be
    // dropped first.
    platform::profile_cache_clear();
    EXPECT_EQ(check_saved_bar_state("TBMain", profile), 1);
    EXPECT_EQ(platform::get_private_profile_int("TBMain-Bar0", "Bars", 0, profile), 2);
    EXPECT_EQ(platform::get_private_profile_int("TBMain-Bar0", "Bar#2", -1, profile), -1);
    // The first call repaired the file itself, so a second one finds nothing to cut.
    EXPECT_EQ(check_saved_bar_state("TBMain", profile), 0);
}

// In the first list the second 59400 becomes 0 and merges with the zeros at the end. In the
// second, the placeholder of bar 59400 is cleared because that bar was last docked at 59419, not
// 59401; the 0 it leaves stays, since only trailing zeros are trimmed.
TEST(DockLayout, CleaningDropsRepeatsAndForeignPlaceholders) {
    std::vector<DockRowList> lists{{59400, 59419, {59400, 0, 59401, 59400, 0, 0}},
                                   {59401, 59419, {59400 + 0x10000, 59401}}};
    clean_dock_rows(lists);
    EXPECT_EQ(lists[0].entries, (std::vector<int32_t>{59400, 0, 59401, 0}));
    EXPECT_EQ(lists[1].entries, (std::vector<int32_t>{0, 59401, 0}));
}

// Four rows leave 6 pixels of gaps, so a unit is 174 / 6 = 29. Row 3 starts at 3 * (29 + 2) = 93
// and is 87 high; the frame takes 2 pixels on each side, giving 95 and 83.
TEST(ListView, RowsShareTheHeightInUnits) {
    CWndListView view(4, LV_FRAME_ROWS);
    view.SetRowUnits({1, 1, 1, 3});
    view.resize(240, 180);
    EXPECT_EQ(view.TotalUnits(), 6);
    EXPECT_EQ(view.UnitHeight(), (180 - 6) / 6);
    EXPECT_EQ(view.GetRowRect(3), QRect(2, 95, 236, 83));
    EXPECT_EQ(view.SnappedHeight(185), 6 * 29 + 6);
}

}  // namespace
