// Coordinate systems on the simulated mill with eight user systems: the
// list, the rulers, dragging in the top view (pick within reach, snapping,
// Shift, Escape, the edge), copy and paste, and what OK, Cancel and
// "Work CS" leave in the context.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cmath>

#include "control/panels/setup_dialogs/cs_views.h"
#include "control/panels/setup_dialogs/dlg_set_value.h"
#include "control/panels/setup_dialogs/dlg_setup_cs.h"
#include "control/panels/setup_dialogs/tests/setup_fixture.h"

namespace {

using namespace setup_testing;

// Eight user systems with the second one active at 1, 2, -3. That system is list row 1 and
// Record(1) in the dialog but workOffsets[2] in the context, whose index is one higher.
const std::string kEightSystems =
    std::string(control_test::kThreeAxisMill) + "[CoordSys]\nNumCoordSys=8\nCurrent=2\nCS2=1 2 -3\n";

// A release reports no button as held, while the button that caused the event is still the left
// one. sendEvent delivers at once, so a test can check the effect on its next line.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held, mods);
    QApplication::sendEvent(w, &event);
}

void key(QWidget* w, int k) {
    QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

class CoordSystemsTest : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        StartMill(kEightSystems);
    }
    // The pixel at which the top view places a system, taken from the view's own mapping. Call it
    // after the layout has settled, since a resize moves the point.
    static QPoint PointOf(CDlgSetupCS& d, int system) {
        const CsMapping& m = d.TopView()->Mapping();
        return {m.Column(d.Record(system)[0]), m.Row(d.Record(system)[1])};
    }
};

// The first six systems are named G54 to G59 and the later ones count from U01, so row 7 is U02.
// Work CS follows the eight user systems as the ninth row. Make Active is disabled here because
// the selected system is already the active one.
TEST_F(CoordSystemsTest, ListsTheUserSystemsThenWorkCsWithTheActiveOneSelected) {
    when_shown<CDlgSetupCS>([&](CDlgSetupCS& dialog) {
        auto* list = ui::find_control_as<QListWidget>(&dialog, CDlgSetupCS::kList);
        ASSERT_EQ(list->count(), 9);
        EXPECT_EQ(list->item(0)->text(), "G54 - User CS 1");
        EXPECT_EQ(list->item(5)->text(), "G59 - User CS 6");
        EXPECT_EQ(list->item(7)->text(), "U02 - User CS 8");
        EXPECT_EQ(list->item(8)->text(), "Work CS");
        EXPECT_EQ(list->currentRow(), 1);  // G55 is active
        EXPECT_TRUE(list->item(1)->font().bold());
        EXPECT_EQ(text_of(dialog, CDlgSetupCS::kFieldX), "1");
        EXPECT_EQ(dialog.UserSystemCount(), 8);
        EXPECT_FALSE(ui::find_control(&dialog, CDlgSetupCS::kMakeActive)->isEnabled());
        click(dialog, 2);
    });
    coord_systems_command(nullptr, ctx, control.get());
}

TEST_F(CoordSystemsTest, MetricRulersInMillimetresWithTicksEveryTen) {
    // The travel is 10 inches each way, and 10 x 25.4 gives the 254 expected at both ends of the
    // ruler.
    ctx->metric = 1;
    when_shown<CDlgSetupCS>([&](CDlgSetupCS& dialog) {
        auto* ruler = ui::find_control_as<CBtnCSLabel>(&dialog, CDlgSetupCS::kRulerX);
        EXPECT_EQ(ruler->Minimum(), -254);
        EXPECT_EQ(ruler->Maximum(), 254);
        EXPECT_EQ(ruler->TickSpacing(), 10);
        EXPECT_EQ(ui::find_control_as<QLabel>(&dialog, 1248)->text(), "254");
        EXPECT_EQ(ui::find_control_as<QLabel>(&dialog, 1249)->text(), "-254");
        click(dialog, 2);
    });
    coord_systems_command(nullptr, ctx, control.get());
    ctx->metric = 0;
}

// Each case presses near G55, moves once, perhaps hits Escape, and releases. keepX and keepY
// demand that the coordinate comes back exactly as it was, and pinnedX that X stops at the travel
// limit of 10. The dialog is then cancelled, so each case starts from the same offsets in the
// context.
TEST_F(CoordSystemsTest, DragRules) {
    struct Case {
        const char* name;
        QPoint move;  // pixels from the press
        Qt::KeyboardModifiers mods;
        bool escape;
        bool keepY, keepX, pinnedX;
    } cases[] = {
        {"free drag", {23, -17}, Qt::NoModifier, false, false, false, false},
        {"shift mostly sideways keeps Y", {40, -6}, Qt::ShiftModifier, false, true, false, false},
        {"shift mostly upwards keeps X", {5, -30}, Qt::ShiftModifier, false, false, true, false},
        {"escape restores", {30, 30}, Qt::NoModifier, true, true, true, false},
        {"beyond the edge pins at the travel", {4000, 0}, Qt::NoModifier, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        when_shown<CDlgSetupCS>([&](CDlgSetupCS& dialog) {
            // The size is fixed and the layout processed before any pixel is worked out, because
            // the mapping follows the size of the view.
            dialog.resize(700, 600);
            QApplication::processEvents();
            const auto before = dialog.Record(1);
            const QPoint at = PointOf(dialog, 1) + QPoint(2, 1);  // within reach of G55
            CBtnCSXY* view = dialog.TopView();
            mouse(view, QEvent::MouseButtonPress, at);
            EXPECT_TRUE(view->Dragging());
            mouse(view, QEvent::MouseMove, at + c.move, c.mods);
            // Escape arrives while the button is still down, so it has to undo a drag in progress,
            // and the release that follows must not bring the move back.
            if (c.escape) key(view, Qt::Key_Escape);
            // The release carries no Shift, so an axis held during the move must stay held when
            // the key is no longer reported.
            mouse(view, QEvent::MouseButtonRelease, at + c.move);
            const auto after = dialog.Record(1);
            if (c.keepY) {
                EXPECT_EQ(after[1], before[1]);
            }
            if (c.keepX) {
                EXPECT_EQ(after[0], before[0]);
            }
            // Only the free drag gets here; its 23 pixels sideways must change X.
            if (!c.keepX && !c.keepY && !c.pinnedX) {
                EXPECT_NE(after[0], before[0]);
            }
            if (c.pinnedX) {
                EXPECT_DOUBLE_EQ(after[0], 10.0);
            }
            if (!c.escape) {
                // Dragged values lie on the 0.1 grid and the fields show them.
                for (int axis : {0, 1})
                    if (after[axis] != before[axis]) {
                        // An axis that did not move may lie off the grid, so only changed values
                        // are checked: 1.3 x 10 is the whole number 13, while 1.34 x 10 is not
                        // whole.
                        EXPECT_NEAR(std::round(after[axis] * 10), after[axis] * 10, 1e-6);
                    }
                EXPECT_NEAR(std::stod(text_of(dialog, CDlgSetupCS::kFieldX)), after[0], 1e-4);
            }
            // The top view shows X and Y, so a drag must leave Z alone.
            EXPECT_EQ(after[2], before[2]);
            click(dialog, 2);
        });
        coord_systems_command(nullptr, ctx, control.get());
        EXPECT_EQ(ctx->workOffsets[2][0], 1);  // Cancel: nothing reached the context
        EXPECT_EQ(ctx->workOffsets[2][1], 2);
    }
}

TEST_F(CoordSystemsTest, APressOutOfReachPicksNothing) {
    when_shown<CDlgSetupCS>([&](CDlgSetupCS& dialog) {
        dialog.resize(700, 600);
        QApplication::processEvents();
        CBtnCSXY* view = dialog.TopView();
        // G54 and the others stand at 0,0; G55 at 1,2. Far from both:
        const CsMapping& m = view->Mapping();
        // The point -5,-5 lies about 7.1 from the origin and 9.2 from G55, which is beyond reach
        // of both, and the selection must stay on row 1.
        mouse(view, QEvent::MouseButtonPress, {m.Column(-5), m.Row(-5)});
        EXPECT_FALSE(view->Dragging());
        EXPECT_EQ(dialog.SelectedRow(), 1);
        // At the origin several systems are equally near: the first (G54) wins.
        mouse(view, QEvent::MouseButtonPress, PointOf(dialog, 0));
        EXPECT_EQ(dialog.SelectedRow(), 0);
        mouse(view, QEvent::MouseButtonRelease, PointOf(dialog, 0));
        click(dialog, 2);
    });
    coord_systems_command(nullptr, ctx, control.get());
}

// Row 4 is G58, the fifth system, so the pasted offsets and the new active system are expected
// under index 5 of the context.
TEST_F(CoordSystemsTest, CopyPasteAndOkWriteBackAndActivate) {
    when_shown<CDlgSetupCS>([&](CDlgSetupCS& dialog) {
        click(dialog, CDlgSetupCS::kCopy);  // G55: 1 2 -3
        auto* list = ui::find_control_as<QListWidget>(&dialog, CDlgSetupCS::kList);
        list->setCurrentRow(6);
        list->setCurrentRow(4);  // the clipboard survives row changes
        click(dialog, CDlgSetupCS::kPaste);
        // The axis fields have consecutive ids, so kFieldX + 2 is the Z field.
        EXPECT_EQ(text_of(dialog, CDlgSetupCS::kFieldX + 2), "-3");
        click(dialog, CDlgSetupCS::kMakeActive);
        click(dialog, 1);
    });
    EXPECT_EQ(coord_systems_command(nullptr, ctx, control.get()), QDialog::Accepted);
    EXPECT_EQ(ctx->workOffsets[5], (AxisValues{1, 2, -3, 0}));
    EXPECT_EQ(ctx->activeSystem.load(), 5);
}

// The typed 25 lies outside the travel and is stored as 10, not refused. Work CS is the last row,
// 8, and making it active leaves activeSystem at 0, which stands for no user system.
TEST_F(CoordSystemsTest, FieldsStayWithinTheTravelAndWorkCsMakesNoSystemActive) {
    when_shown<CDlgSetupCS>([&](CDlgSetupCS& dialog) {
        type_into(dialog, CDlgSetupCS::kFieldX, "25");
        auto* list = ui::find_control_as<QListWidget>(&dialog, CDlgSetupCS::kList);
        list->setCurrentRow(8);
        click(dialog, CDlgSetupCS::kMakeActive);
        click(dialog, 1);
    });
    coord_systems_command(nullptr, ctx, control.get());
    EXPECT_EQ(ctx->workOffsets[2][0], 10);
    EXPECT_EQ(ctx->activeSystem.load(), 0);
}

// Current Position stores the machine position: X becomes 2 and not 1.5, so the shift of 0.5 plays
// no part. Goto Offset closes the dialog with its own id as the result, keeps the edits as OK
// does, and makes the selected system active without a click on Make Active.
TEST_F(CoordSystemsTest, CurrentPositionThenGotoOffsetOpensTheGotoAtTheMachineOffset) {
    PlaceAxes(2, -3, -4);
    ctx->positionShift = {0.5, 0, 0, 0};
    auto* list = static_cast<QListWidget*>(nullptr);
    when_shown<CDlgSetupCS>([&](CDlgSetupCS& dialog) {
        list = ui::find_control_as<QListWidget>(&dialog, CDlgSetupCS::kList);
        list->setCurrentRow(3);
        click(dialog, CDlgSetupCS::kCurrentPos);
        EXPECT_EQ(dialog.Record(3)[0], 2);
        EXPECT_EQ(dialog.Record(3)[1], -3);
        EXPECT_EQ(dialog.Record(3)[2], -4);  // tool 0 has no length
        click(dialog, CDlgSetupCS::kGotoOffset);
    });
    // Shows that the second dialog really opened; without the flag, a goto that never came up
    // would skip its checks unnoticed.
    bool gotoShown = false;
    // Both scripts are registered before the command runs, because the goto opens from within the
    // same call once the first dialog has closed.
    when_shown<CDlgGoto>([&](CDlgGoto& dialog) {
        gotoShown = true;
        EXPECT_EQ(text_of(dialog, 1021), "0");  // the machine offset less itself
        click(dialog, 2);
    });
    EXPECT_EQ(coord_systems_command(nullptr, ctx, control.get()), CDlgSetupCS::kGotoOffset);
    EXPECT_TRUE(gotoShown);
    // Row 3 is the fourth system.
    EXPECT_EQ(ctx->activeSystem.load(), 4);
    EXPECT_EQ(ctx->workOffsets[4], (AxisValues{2, -3, -4, 0}));
    // The goto was cancelled, so no NC line may have been sent.
    EXPECT_TRUE(lines.empty());
}

}  // namespace
