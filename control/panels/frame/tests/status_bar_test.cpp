// The status bar's panes: their sizes, tool tips, double clicks and the
// greyed line position when no file is open.

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPainter>
#include <QTest>
#include <array>
#include <vector>

#include "control/panels/frame/custom_stat_bar.h"
#include "control/panels/frame/frame_ids.h"
#include "control/panels/tests/message_recorder.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {

using namespace panels;

// The order matters: entry i is the id of pane i, and the tests address the message pane as index
// 0. ID_INDICATOR_LINE, for example, is pane 4.
constexpr std::array<int, 8> kFramePanes = {ID_PANE_MESSAGE,       ID_INDICATOR_HOMED, ID_INDICATOR_CAPS,
                                            ID_INDICATOR_NUM,      ID_INDICATOR_LINE,  ID_INDICATOR_LOCK,
                                            ID_INDICATOR_MODIFIED, ID_INDICATOR_TIME};
// Seven pairs for eight panes: ID_PANE_MESSAGE is left out, and the tool tip test relies on that.
constexpr std::array<CCustomStatBar::ToolTipPair, 7> kFrameTips = {{{ID_INDICATOR_HOMED, IDS_PANE_HOMED_TIP},
                                                                    {ID_INDICATOR_CAPS, IDS_PANE_CAPS_TIP},
                                                                    {ID_INDICATOR_NUM, IDS_PANE_NUM_TIP},
                                                                    {ID_INDICATOR_LINE, IDS_PANE_LINE_TIP},
                                                                    {ID_INDICATOR_LOCK, IDS_PANE_LOCK_TIP},
                                                                    {ID_INDICATOR_MODIFIED, IDS_PANE_MODIFIED_TIP},
                                                                    {ID_INDICATOR_TIME, IDS_PANE_TIME_TIP}}};

// Gives each test a shown main window with a fully set up status bar. The window owns the bar from
// setStatusBar on, so `bar` is a plain pointer that is not deleted here. If an ASSERT in SetUp
// fails, the test body does not run.
class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before SetPanes, which needs a sizing text for each pane id and returns 0 when one
        // has none.
        register_frame_strings();
        // Wide enough for the stretching message pane to end up wider than the homed pane, which
        // the first test checks.
        window.resize(1200, 300);
        bar = new CCustomStatBar(&window);
        window.setStatusBar(bar);
        ASSERT_EQ(bar->SetPanes(kFramePanes, kFrameTips), 1);
        window.show();
        // Pane rectangles are read and clicked in the tests, so the window must be on screen and
        // laid out first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Goes from pane id to index to rectangle. The point is in the bar's own coordinates, as
    // mouseDClick, ToolHitTest and PaneFromPoint take it.
    QPoint CentreOf(int paneId) const { return bar->PaneRect(bar->CommandToIndex(paneId)).center(); }

    panels_testing::CommandRecordingFrame window;
    CCustomStatBar* bar = nullptr;
};

TEST_F(StatusBarTest, PanesSitSideBySideAndTheMessagePaneTakesTheRest) {
    ASSERT_EQ(bar->PaneCount(), 8);
    const QRect message = bar->PaneRect(0);
    const QRect homed = bar->PaneRect(1);
    // Masking with the flag keeps other style bits of the pane out of the comparison.
    EXPECT_EQ(bar->PaneStyle(0) & CCustomStatBar::SBPS_STRETCH, CCustomStatBar::SBPS_STRETCH);
    EXPECT_LT(message.right(), homed.left());
    EXPECT_GT(message.width(), homed.width());
    // A wider sizing text makes a wider pane.
    EXPECT_GT(bar->PaneRect(bar->CommandToIndex(ID_INDICATOR_LINE)).width(),
              bar->PaneRect(bar->CommandToIndex(ID_INDICATOR_CAPS)).width());
    // PaneFromPoint answers with the pane's id and not its index: the centre of pane 4 must give
    // ID_INDICATOR_LINE.
    for (int i = 1; i < bar->PaneCount(); ++i)
        EXPECT_EQ(bar->PaneFromPoint(bar->PaneRect(i).center()), kFramePanes[static_cast<size_t>(i)]);
    EXPECT_EQ(bar->PaneFromPoint(QPoint(-5, -5)), -1);
}

TEST_F(StatusBarTest, DoubleClicksSendTheirPanesCommandsToTheMainWindow) {
    struct Case {
        int pane;
        // The complete list of commands the double click may send. An empty list means that the
        // pane sends none, and a command sent twice fails the case as well.
        std::vector<unsigned> expected;
    } cases[] = {{ID_INDICATOR_LINE, {32832}},   // go to line
                 {ID_INDICATOR_HOMED, {32855}},  // home
                 {ID_INDICATOR_LOCK, {32781}},   // lock file
                 {ID_INDICATOR_TIME, {}},
                 {ID_INDICATOR_CAPS, {}}};
    for (const Case& c : cases) {
        // The recorder belongs to the window and keeps adding up, so the commands of the previous
        // case are dropped first.
        window.commands.clear();
        QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, CentreOf(c.pane));
        EXPECT_EQ(window.commands, c.expected) << c.pane;
    }
}

TEST_F(StatusBarTest, ToolTipsComeFromThePanesPairsOrTheirOwnIds) {
    EXPECT_EQ(bar->ToolHitTest(CentreOf(ID_INDICATOR_HOMED)), static_cast<int>(IDS_PANE_HOMED_TIP));
    EXPECT_EQ(CCustomStatBar::ToolTipText(IDS_PANE_HOMED_TIP), "Machine Homed State");
    EXPECT_EQ(CCustomStatBar::ToolTipText(IDS_PANE_LINE_TIP), "Current Line : Total Lines");
    // The message pane has no pair: its own id is the tool, and it has no tip.
    EXPECT_EQ(bar->ToolHitTest(bar->PaneRect(0).center()), 0);
    EXPECT_TRUE(CCustomStatBar::ToolTipText(0).isEmpty());
    // A point outside the panes gives -1, which must stay distinct from the 0 that the message
    // pane gives above.
    EXPECT_EQ(bar->ToolHitTest(QPoint(-1, -1)), -1);
}

TEST_F(StatusBarTest, ATildeInAPromptIsALineBreak) {
    bar->SetPaneText(0, "All Tool Stations must first be lowered~and the Draw Bar must be Clamped.");
    EXPECT_EQ(bar->PaneText(0), "All Tool Stations must first be lowered\nand the Draw Bar must be Clamped.");
}

TEST_F(StatusBarTest, AnIdWithoutSizingTextFailsTheSetUp) {
    CCustomStatBar other;
    const std::array<int, 2> panes = {ID_PANE_MESSAGE, 31999};
    // The result 0 reports the id without a sizing text, yet both panes are still created, as the
    // count of 2 shows.
    EXPECT_EQ(other.SetPanes(panes), 0);
    EXPECT_EQ(other.PaneCount(), 2);
}

TEST_F(StatusBarTest, ADisabledLinePaneShowsZerosGreyedOnTheButtonFace) {
    const int line = bar->CommandToIndex(ID_INDICATOR_LINE);
    bar->SetPaneText(line, "12 : 40");
    // Disabling must not overwrite the pane's own text: "12 : 40" is expected back at the end of
    // the test.
    bar->SetPaneEnabled(line, false);
    EXPECT_EQ(CCustomStatBar::EmptyLinePaneText(), "     0 :      0");

    QImage shot(bar->size(), QImage::Format_RGB32);
    // Magenta marks what the bar leaves unpainted, so an untouched pixel cannot pass for the
    // button colour.
    shot.fill(Qt::magenta);
    bar->render(&shot);
    const QRect rect = bar->PaneRect(line);
    // The image has the bar's size, so pane coordinates are image coordinates. Two pixels in from
    // the corner keeps the sample off the pane's outermost edge.
    EXPECT_EQ(QColor(shot.pixel(rect.left() + 2, rect.top() + 2)), bar->palette().color(QPalette::Button));
    // Enabled again, the pane shows its text on the bar's own background.
    bar->SetPaneEnabled(line, true);
    EXPECT_TRUE(bar->PaneEnabled(line));
    EXPECT_EQ(bar->PaneText(line), "12 : 40");
}

}  // namespace
