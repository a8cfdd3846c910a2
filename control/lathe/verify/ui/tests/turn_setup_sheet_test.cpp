#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include "control/lathe/verify/ui/turn_setup_sheet.h"
#include "control/lathe/verify/ui/turn_verify_commands.h"

namespace lathe_verify {
namespace {

struct SheetWindow : verify::PlayerWindow {
    int ClientWidth() const override { return 400; }
    int ClientHeight() const override { return 200; }
    void Invalidate(int, int, int, int) override {}
};

class TurnSetupSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_turn_verify_strings();
        turn_colours() = TurnColours{};
        player.pause = [](int) {};
        ASSERT_EQ(player.Open(&window), 1);
    }
    // Runs the sheet; `edit` works on it, then OK (or Cancel).
    int Run(const std::function<void(CDlgTurnVerSetup&)>& edit, bool ok = true, bool lockedStock = false) {
        return run_turn_setup(nullptr, player, lock, lockedStock, [&](CDlgTurnVerSetup& sheet) {
            title = sheet.windowTitle();
            edit(sheet);
            return ok ? QDialog::Accepted : QDialog::Rejected;
        });
    }

    SheetWindow window;
    CTurnSolidPlayer player;
    std::mutex lock;
    QString title;
};

TEST_F(TurnSetupSheetTest, OnlySpeedAndAutoRefreshAcceptWithoutRebuilding) {
    const int result = Run([](CDlgTurnVerSetup& sheet) {
        EXPECT_EQ(sheet.Pages()->tabText(0), "Display");
        EXPECT_EQ(sheet.Pages()->tabText(1), "Tool Position");
        EXPECT_EQ(sheet.Pages()->tabText(2), "Stock");
        sheet.Speed()->setValue(40);
        sheet.AutoRefresh()->setChecked(false);
    });
    EXPECT_EQ(title, "Verify Setup");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(player.Setup().updateSpeed, 40);
    EXPECT_FALSE(player.Setup().autoRefresh);
    EXPECT_EQ(player.Setup().stepsPerShow, speed_step(40).steps) << "steps and pause recomputed";
}

TEST_F(TurnSetupSheetTest, ChangesThatRebuildThePicture) {
    struct Case {
        const char* what;
        std::function<void(CDlgTurnVerSetup&)> edit;
    };
    const Case cases[] = {
        {"stock origin", [](CDlgTurnVerSetup& s) { s.OriginZ()->setValue(2); }},
        {"stock length", [](CDlgTurnVerSetup& s) { s.Length()->setValue(3); }},
        {"chuck shown", [](CDlgTurnVerSetup& s) { s.ShowChuck()->setChecked(false); }},
        {"tool position", [](CDlgTurnVerSetup& s) { s.ToolZ()->setValue(1.5); }},
        {"tool side", [](CDlgTurnVerSetup& s) { s.AboveStock()->setChecked(true); }},
        {"colour", [](CDlgTurnVerSetup& s) { s.SetColour(1, 0x00FF00); }},
        {"pan", [](CDlgTurnVerSetup& s) { s.PanPreview(1, 0); }},
    };
    for (const Case& c : cases) {
        player.Setup() = TurnVerifySetupSolid{};
        EXPECT_EQ(Run(c.edit), 2) << c.what;
    }
    player.Setup() = TurnVerifySetupSolid{};
    Run([](CDlgTurnVerSetup& s) { s.OriginZ()->setValue(2); });
    EXPECT_DOUBLE_EQ(player.Setup().stockOrigin[0], -2) << "the origin field shows StockOrigin negated";
}

TEST_F(TurnSetupSheetTest, CancelPutsColoursAndTheWorldWindowBack) {
    const TurnVerifySetupSolid before = player.Setup();
    const int result = Run(
        [](CDlgTurnVerSetup& sheet) {
            sheet.SetColour(0, 0x000000);
            sheet.SetColour(2, 0x0000FF);
            EXPECT_EQ(turn_colours().background, 0x000000u) << "a colour applies at once";
            sheet.PanPreview(0, 1);
            sheet.ZoomPreview(TurnVerifyEngine::kZoomIn);
        },
        false);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(turn_colours().background, TurnColours{}.background);
    EXPECT_EQ(turn_colours().tool, TurnColours{}.tool);
    EXPECT_DOUBLE_EQ(player.Setup().viewMin[1], before.viewMin[1]);
    EXPECT_DOUBLE_EQ(player.Setup().viewMax[0], before.viewMax[0]);
}

TEST_F(TurnSetupSheetTest, AllShowsTheStockATenthLargerAboutItsCentre) {
    Run([](CDlgTurnVerSetup& sheet) { sheet.ZoomAll(); });
    const TurnVerifySetupSolid& s = player.Setup();
    const Box stock{s.stockOrigin[0], s.stockOrigin[1] - s.stockDims[1] / 2, s.stockOrigin[0] + s.stockDims[0],
                    s.stockOrigin[1] + s.stockDims[1] / 2};
    EXPECT_NEAR((s.viewMin[0] + s.viewMax[0]) / 2, (stock.min_x + stock.max_x) / 2, 1e-9);
    EXPECT_NEAR((s.viewMin[1] + s.viewMax[1]) / 2, 0, 1e-9);
    // 1.1 times the stock's length, and the little more the preview's aspect adds.
    EXPECT_GE(s.viewMax[0] - s.viewMin[0], 1.1 * s.stockDims[0] - 1e-9);
    EXPECT_LT(s.viewMax[0] - s.viewMin[0], 1.1 * s.stockDims[0] * 1.03);
    EXPECT_GE(s.viewMax[1] - s.viewMin[1], 1.1 * s.stockDims[1] - 1e-9);
}

TEST_F(TurnSetupSheetTest, DraggingThePreviewPansAndEscapePutsItBack) {
    // The operator drags the picture 40 pixels to the right, then lets go
    // or presses Escape.
    const auto drag = [](bool escape) {
        return [escape](CDlgTurnVerSetup& sheet) {
            CVerPreviewButton* preview = sheet.Preview();
            const auto send = [preview](QEvent::Type type, QPoint at) {
                QMouseEvent e(type, QPointF(at), preview->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(preview, &e);
            };
            send(QEvent::MouseButtonPress, QPoint(100, 80));
            send(QEvent::MouseMove, QPoint(140, 80));
            if (escape) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(preview, &key);
            } else {
                send(QEvent::MouseButtonRelease, QPoint(140, 80));
            }
        };
    };
    const TurnVerifySetupSolid before = player.Setup();
    Run(drag(false));
    const double moved = player.Setup().viewMin[0] - before.viewMin[0];
    EXPECT_LT(moved, 0) << "the picture follows the mouse: the window moves left";
    EXPECT_NEAR(player.Setup().viewMax[0] - before.viewMax[0], moved, 1e-9);
    EXPECT_NEAR(player.Setup().viewMin[1], before.viewMin[1], 1e-9) << "no vertical movement";
    player.Setup() = before;
    EXPECT_EQ(Run(drag(true)), 1) << "a drag taken back leaves nothing to rebuild";
    EXPECT_DOUBLE_EQ(player.Setup().viewMin[0], before.viewMin[0]) << "Escape puts the window back";
    EXPECT_DOUBLE_EQ(player.Setup().viewMax[0], before.viewMax[0]);
}

TEST_F(TurnSetupSheetTest, TheStockIsReadOnlyInTheLockedEdition) {
    Run(
        [](CDlgTurnVerSetup& sheet) {
            EXPECT_TRUE(sheet.Length()->isReadOnly());
            EXPECT_TRUE(sheet.OriginX()->isReadOnly());
            EXPECT_EQ(sheet.Length()->minimum(), 0.1);
            EXPECT_EQ(sheet.Length()->maximum(), 12);
            EXPECT_EQ(sheet.Diameter()->maximum(), 4);
        },
        true, true);
}

// A user whose numbers have a comma still types and reads the lengths with
// a point, as in every other field of the program.
TEST_F(TurnSetupSheetTest, LengthsTakeAPointWhateverTheUsersLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Run([](CDlgTurnVerSetup& sheet) {
        sheet.Length()->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(sheet.Length(), "2.5");
        sheet.Length()->interpretText();
        EXPECT_EQ(sheet.Length()->value(), 2.5);
        EXPECT_EQ(sheet.Length()->text(), "2.5000");
    });
    QLocale::setDefault(saved);
}

}  // namespace
}  // namespace lathe_verify
