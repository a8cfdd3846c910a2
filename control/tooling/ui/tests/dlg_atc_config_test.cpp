// 309 of the serial turret over a turret whose board takes every command
// (the simulated link) and records it: the carousel strip, the interlocks
// of the part buttons, the kinds' features, the simulation's terminal and
// the spindle's home offset.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/controller_ops.h"
#include "control/services/common/message_box.h"
#include "control/tooling/atc_xt.h"
#include "control/tooling/ui/carousel_button.h"
#include "control/tooling/ui/dlg_atc_config.h"
#include "control/tooling/ui/dlg_atc_terminal.h"

namespace {

using Sent = std::vector<std::string>;

std::string text_of(const XtCommand& c) {
    std::string s = std::to_string(c.code);
    for (int i = 0; i < c.count; ++i) s += " " + std::to_string(c.args[i]);
    return s;
}

template <class Kind>
class Recording : public Kind {
public:
    int SendCommand(const XtCommand& command) override {
        sent.push_back(text_of(command));
        return XT_OK;
    }
    Sent sent;
};

class Turret45K : public CAtcXT45K {
protected:
    std::unique_ptr<CAtcXTComm> MakeLink() override { return std::make_unique<CAtcXTCommSim>(); }
};

class Quiet : public shell::MessagePresenter {
public:
    int show(const std::string& text, unsigned, unsigned) override {
        texts.push_back(text);
        return answer;
    }
    std::vector<std::string> texts;
    int answer = shell::IDNO;
};

class TurretControl : public ::testing::Test {
protected:
    void SetUp() override {
        shell::set_message_presenter(&quiet);
        ctx.kind = KIND_NEXTMOVE;
        ASSERT_TRUE(turret.Attach(&ctx));
    }
    void TearDown() override { shell::set_message_presenter(nullptr); }
    // The commands a click sent, the dialog's own option commands aside.
    Sent Click(CDlgATCConfig& dialog, int id) {
        turret.sent.clear();
        dialog.Control(id)->click();
        return turret.sent;
    }

    Quiet quiet;
    ControlContext ctx;
    Recording<CAtcXTSim> turret;
};

TEST(CarouselStrip, TheCurrentPositionIsInTheMiddle) {
    CAtcXTSim turret;
    CCarouselButton strip(&turret, nullptr);
    struct Cell {
        int current, cell, position;
    };
    for (const Cell c : {Cell{0, 0, 10}, Cell{0, 10, 0}, Cell{0, 19, 9}, Cell{5, 0, 15}, Cell{19, 11, 0}}) {
        strip.SetCurrent(c.current);
        EXPECT_EQ(strip.PositionOfCell(c.cell), c.position) << "current " << c.current << " cell " << c.cell;
    }
    strip.SetCurrent(-1);
    EXPECT_EQ(strip.Current(), 19) << "wraps";
    strip.SetCurrent(41);
    EXPECT_EQ(strip.Current(), 1);
}

TEST_F(TurretControl, ClickingTheLeftmostCellMovesTheCarouselToTheOppositeStation) {
    CDlgATCConfig dialog(&ctx, &turret);
    dialog.show();
    CCarouselButton* strip = dialog.Strip();
    ASSERT_EQ(strip->Count(), 20);
    ASSERT_EQ(strip->Current(), 0);
    turret.sent.clear();
    const int cell = strip->width() / 20;
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(cell / 2, strip->height() / 2));
    EXPECT_EQ(turret.sent, Sent{"24 10"});
    EXPECT_EQ(strip->Current(), 10);

    // A press that leaves its cell before the release moves nothing.
    turret.sent.clear();
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(cell / 2, 5));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(cell * 3 + cell / 2, 5));
    EXPECT_TRUE(turret.sent.empty());
}

struct Interlock {
    int button;
    uint32_t status;
    const char* sent;  // "" nothing
};

TEST_F(TurretControl, PartButtonsSendOnlyWhileTheirInterlockHolds) {
    CDlgATCConfig dialog(&ctx, &turret);
    dialog.show();
    constexpr uint32_t changerIn = 1u << 18, platterDown = 1u << 17, forkDown = 1u << 20;
    for (const Interlock i :
         {Interlock{1357, 0, ""}, Interlock{1357, changerIn, "12"}, Interlock{1358, 0, "13"}, Interlock{1359, 0, "14"},
          Interlock{1360, 0, ""}, Interlock{1360, platterDown, "15"}, Interlock{1361, 0, "17"},
          Interlock{1362, 0, "16"}, Interlock{1363, 0, "18"}, Interlock{1364, 0, "19"}, Interlock{1371, 0, ""},
          Interlock{1371, forkDown, "22"}, Interlock{1372, 0, ""}, Interlock{1372, forkDown, "21"},
          Interlock{1345, 0, "23 0"}, Interlock{1346, 0, "23 1"}}) {
        turret.statusWord = i.status;
        const Sent expected = *i.sent ? Sent{i.sent} : Sent{};
        EXPECT_EQ(Click(dialog, i.button), expected) << "button " << i.button << " status " << i.status;
    }
}

TEST_F(TurretControl, TheButtonsShowTheBoardsOutputsAndSensors) {
    CDlgATCConfig dialog(&ctx, &turret);
    dialog.show();
    turret.statusWord = CAtcXT::XT_PLATTER_DOWN | CAtcXT::XT_FORK_UP | (1u << 16) | (1u << 20);
    dialog.Refresh();
    EXPECT_TRUE(dialog.Control(1358)->isChecked()) << "platter down";
    EXPECT_FALSE(dialog.Control(1357)->isChecked());
    EXPECT_TRUE(dialog.Control(1361)->isChecked()) << "the fork's bit means up";
    EXPECT_TRUE(dialog.Control(1359)->isChecked()) << "changer in while its bit is clear";
    EXPECT_TRUE(dialog.Control(1363)->isChecked()) << "drawbar clamped while its bit is clear";
    EXPECT_TRUE(dialog.Control(1373)->isChecked());
    EXPECT_TRUE(dialog.Control(1376)->isChecked());
    EXPECT_FALSE(dialog.Control(1374)->isChecked());
}

TEST_F(TurretControl, TheTwelveStationTurretHasNoForkControls) {
    Recording<Turret45K> small;
    ASSERT_TRUE(small.Attach(&ctx));
    CDlgATCConfig dialog(&ctx, &small);
    dialog.show();
    for (int id : {1361, 1362, 1375, 1376}) EXPECT_FALSE(dialog.Control(id)->isVisible()) << id;
    for (int id : {1357, 1358, 1359, 1360}) EXPECT_TRUE(dialog.Control(id)->isVisible()) << id;
    EXPECT_EQ(dialog.Strip()->Count(), 12);
    CDlgATCConfig full(&ctx, &turret);
    full.show();
    EXPECT_TRUE(full.Control(1361)->isVisible());
}

TEST_F(TurretControl, OnTheSimulationTheTerminalOpensAtOnceAndClosesTheControlDialog) {
    ctx.kind = KIND_SIMULATION;
    CDlgATCConfig dialog(&ctx, &turret);
    bool terminalSeen = false;
    // The terminal is modal over the control dialog: close it once it shows.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* terminal = dynamic_cast<CDlgATCTerminal*>(QApplication::activeModalWidget());
        if (!terminal) return;
        terminalSeen = true;
        terminal->done(QDialog::Rejected);
    });
    poll.start(10);
    QTimer::singleShot(3000, &dialog, [&] { dialog.done(QDialog::Accepted); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(terminalSeen);
    EXPECT_FALSE(dialog.Control(1397)->isVisible()) << "no spindle homing without the card";
}

// The card's spindle homes, turns to 0 degrees and reads 370 degrees.
std::vector<std::string> g_spindle;
ControllerOps spindle_ops() {
    ControllerOps ops{};
    ops.ops_home_spindle = [](ControlContext*) { return g_spindle.push_back("home"), 1; };
    ops.ops_orient_spindle = [](ControlContext*, double angle, double speed) {
        return g_spindle.push_back("orient " + std::to_string(int(angle)) + " at " + std::to_string(int(speed))), 1;
    };
    ops.ops_set_spindle_mode = [](ControlContext*, uint32_t mode) {
        return g_spindle.push_back("mode " + std::to_string(mode)), 1;
    };
    ops.ops_read_spindle_angle = [](ControlContext*, double* angle) { return *angle = 370, 1; };
    return ops;
}

TEST_F(TurretControl, HomingTheSpindleEnablesSetOffsetWhichAddsTheAngle) {
    const ControllerOps ops = spindle_ops();
    ctx.ops = &ops;
    ctx.spindleFlags = SPINDLE_NEEDS_HOMING;
    g_spindle.clear();
    {
        CDlgATCConfig dialog(&ctx, &turret);
        dialog.show();
        EXPECT_FALSE(dialog.Control(1398)->isEnabled());
        ctx.inputs.Set(1, true);  // the door
        dialog.Control(1397)->click();
        EXPECT_TRUE(g_spindle.empty());
        EXPECT_EQ(quiet.texts.back(), "The door must be closed and the E-Stop must be released");
        ctx.inputs.Set(1, false);
        dialog.Control(1397)->click();
        EXPECT_EQ(g_spindle, (std::vector<std::string>{"mode 1", "home", "orient 0 at 100"}));
        ASSERT_TRUE(dialog.Control(1398)->isEnabled());
        quiet.answer = shell::IDYES;
        const double before = dialog.HomeOffset();
        dialog.Control(1398)->click();
        EXPECT_DOUBLE_EQ(dialog.HomeOffset(), before + 10.0 / 360);
    }
    EXPECT_EQ(g_spindle.back(), "mode 0") << "the mode the dialog switched goes back";
    ctx.ops = nullptr;
}

TEST(SpindleHomeOffset, SetAtAnAngleAddsItsPartOfARevolution) {
    EXPECT_DOUBLE_EQ(xt_home_offset_after(0.25, 370), 0.25 + 10.0 / 360);
    EXPECT_DOUBLE_EQ(xt_home_offset_after(0, 90), 0.25);
    EXPECT_DOUBLE_EQ(xt_home_offset_after(0, 720), 0);
}

}  // namespace
