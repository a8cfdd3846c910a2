// 309 of the serial turret over a turret whose board takes every command
// (the simulated link) and records it: the carousel strip, the interlocks
// of the part buttons, the kinds' features, the simulation's terminal and
// the spindle's home offset and its orientation.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/controller_ops.h"
#include "control/kernel/core/settings_service.h"
#include "control/services/common/message_box.h"
#include "control/tooling/atc_xt.h"
#include "control/tooling/ui/carousel_button.h"
#include "control/tooling/ui/dlg_atc_config.h"
#include "control/tooling/ui/dlg_atc_terminal.h"
#include "platform/files/tests/test_folder.h"

namespace {

using Sent = std::vector<std::string>;

// Writes a command as its code followed by the arguments in use, separated by spaces: code 24 with
// the one argument 10 becomes "24 10", and code 12 without arguments becomes "12". Only the first
// count entries of args are read.
std::string text_of(const XtCommand& c) {
    std::string s = std::to_string(c.code);
    for (int i = 0; i < c.count; ++i) s += " " + std::to_string(c.args[i]);
    return s;
}

// Can be laid over any turret kind, so the same recording serves the twenty-station simulation and
// the twelve-station turret.
template <class Kind>
class Recording : public Kind {
public:
    // Answers success without calling the base class, so a command is recorded but has no effect
    // on the turret's state. Tests that need a certain state set statusWord themselves.
    int SendCommand(const XtCommand& command) override {
        sent.push_back(text_of(command));
        return XT_OK;
    }
    Sent sent;
};

// A twelve-station turret that gets the simulated link where Attach would otherwise need a real
// board.
class Turret45K : public CAtcXT45K {
protected:
    std::unique_ptr<CAtcXTComm> MakeLink() override { return std::make_unique<CAtcXTCommSim>(); }
};

// Keeps the messages and answers No unless a test sets another answer, so a confirmation that a
// test did not expect is declined.
class Quiet : public shell::MessagePresenter {
public:
    int show(const std::string& text, unsigned, unsigned) override {
        texts.push_back(text);
        return answer;
    }
    std::vector<std::string> texts;
    int answer = shell::IDNO;
};

// Attaches a recording turret to a context of a real controller kind, so the dialog behaves as on
// a machine while the commands end in the turret's list. Each test builds its own dialog, since
// the kind, the turret or the spindle may have to change first.
class TurretControl : public ::testing::Test {
protected:
    void SetUp() override {
        shell::set_message_presenter(&quiet);
        // Not the simulation kind, on which the dialog opens its terminal at once; the one test of
        // that changes the kind itself.
        ctx.kind = KIND_NEXTMOVE;
        ASSERT_TRUE(turret.Attach(&ctx));
    }
    void TearDown() override { shell::set_message_presenter(nullptr); }
    // The commands a click sent, the dialog's own option commands aside.
    Sent Click(CDlgATCConfig& dialog, int id) {
        turret.sent.clear();
        dialog.Control(id)->click();
        // Returned as a copy, so the result stays valid when the next click clears the list.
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
    // With twenty cells the middle one is cell 10, and the position is (current + cell + 10)
    // modulo 20. Current 5 and cell 0 give 15; current 19 and cell 11 give 40, which wraps to 0.
    for (const Cell c : {Cell{0, 0, 10}, Cell{0, 10, 0}, Cell{0, 19, 9}, Cell{5, 0, 15}, Cell{19, 11, 0}}) {
        strip.SetCurrent(c.current);
        EXPECT_EQ(strip.PositionOfCell(c.cell), c.position) << "current " << c.current << " cell " << c.cell;
    }
    // Values outside 0 to 19 wrap in both directions and by more than one turn: -1 becomes 19, and
    // 41 becomes 41 - 40 = 1.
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
    // Drops what opening the dialog sent, so the list holds the click's command alone.
    turret.sent.clear();
    // Half a cell from the left edge lies inside cell 0, which shows position 10 while the current
    // position is 0.
    const int cell = strip->width() / 20;
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(cell / 2, strip->height() / 2));
    // Code 24 takes the position to turn to. The strip shows it as current right after the click,
    // without waiting for a status from the board.
    EXPECT_EQ(turret.sent, Sent{"24 10"});
    EXPECT_EQ(strip->Current(), 10);

    // A press that leaves its cell before the release moves nothing.
    turret.sent.clear();
    // Pressed in cell 0 and released in cell 3, so the two ends of the click do not agree on a
    // position.
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(cell / 2, 5));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(cell * 3 + cell / 2, 5));
    EXPECT_TRUE(turret.sent.empty());
}

// One case: the button clicked, the board's status word at that moment, and the command expected
// from it.
struct Interlock {
    int button;
    uint32_t status;
    const char* sent;  // "" nothing
};

TEST_F(TurretControl, PartButtonsSendOnlyWhileTheirInterlockHolds) {
    CDlgATCConfig dialog(&ctx, &turret);
    dialog.show();
    // Each of these bits permits certain buttons: the first lets 1357 act, the second 1360, and
    // the third both 1371 and 1372.
    constexpr uint32_t changerIn = 1u << 18, platterDown = 1u << 17, forkDown = 1u << 20;
    // The buttons with an interlock appear twice, first with a clear word that must hold them back
    // and then with their bit set. The others must send even when the word is 0. Buttons 1345 and
    // 1346 share code 23 and differ in the argument.
    for (const Interlock i :
         {Interlock{1357, 0, ""}, Interlock{1357, changerIn, "12"}, Interlock{1358, 0, "13"}, Interlock{1359, 0, "14"},
          Interlock{1360, 0, ""}, Interlock{1360, platterDown, "15"}, Interlock{1361, 0, "17"},
          Interlock{1362, 0, "16"}, Interlock{1363, 0, "18"}, Interlock{1364, 0, "19"}, Interlock{1371, 0, ""},
          Interlock{1371, forkDown, "22"}, Interlock{1372, 0, ""}, Interlock{1372, forkDown, "21"},
          Interlock{1345, 0, "23 0"}, Interlock{1346, 0, "23 1"}}) {
        // No Refresh runs between this and the click, so the interlock has to be judged from the
        // word as it is when the button is clicked.
        turret.statusWord = i.status;
        // Tests the first character: an empty text means an empty list, not a list holding one
        // empty command.
        const Sent expected = *i.sent ? Sent{i.sent} : Sent{};
        EXPECT_EQ(Click(dialog, i.button), expected) << "button " << i.button << " status " << i.status;
    }
}

TEST_F(TurretControl, TheButtonsShowTheBoardsOutputsAndSensors) {
    CDlgATCConfig dialog(&ctx, &turret);
    dialog.show();
    // Combines the board's named output bits with two bits given by number, so one refresh covers
    // both groups of buttons.
    turret.statusWord = CAtcXT::XT_PLATTER_DOWN | CAtcXT::XT_FORK_UP | (1u << 16) | (1u << 20);
    // Called directly, so the test does not depend on the dialog's own timing.
    dialog.Refresh();
    EXPECT_TRUE(dialog.Control(1358)->isChecked()) << "platter down";
    EXPECT_FALSE(dialog.Control(1357)->isChecked());
    EXPECT_TRUE(dialog.Control(1361)->isChecked()) << "the fork's bit means up";
    // The sense is inverted for 1359 and 1363: they are checked because their bits are missing
    // from the word. A status of 0 would therefore not leave every button unchecked.
    EXPECT_TRUE(dialog.Control(1359)->isChecked()) << "changer in while its bit is clear";
    EXPECT_TRUE(dialog.Control(1363)->isChecked()) << "drawbar clamped while its bit is clear";
    EXPECT_TRUE(dialog.Control(1373)->isChecked());
    EXPECT_TRUE(dialog.Control(1376)->isChecked());
    EXPECT_FALSE(dialog.Control(1374)->isChecked());
}

TEST_F(TurretControl, TheTwelveStationTurretHasNoForkControls) {
    // Attached to the same context as the fixture's turret, so the two dialogs below differ in
    // their turret and nothing else.
    Recording<Turret45K> small;
    ASSERT_TRUE(small.Attach(&ctx));
    CDlgATCConfig dialog(&ctx, &small);
    dialog.show();
    // Both halves matter: the fork's controls go, while the platter and changer controls beside
    // them must stay.
    for (int id : {1361, 1362, 1375, 1376}) EXPECT_FALSE(dialog.Control(id)->isVisible()) << id;
    for (int id : {1357, 1358, 1359, 1360}) EXPECT_TRUE(dialog.Control(id)->isVisible()) << id;
    EXPECT_EQ(dialog.Strip()->Count(), 12);
    // The twenty-station turret still shows the control in the same process, so the hiding follows
    // the turret given to each dialog.
    CDlgATCConfig full(&ctx, &turret);
    full.show();
    EXPECT_TRUE(full.Control(1361)->isVisible());
}

TEST_F(TurretControl, OnTheSimulationTheTerminalOpensAtOnceAndClosesTheControlDialog) {
    // Changed before the dialog is built, because the kind decides whether the terminal opens by
    // itself.
    ctx.kind = KIND_SIMULATION;
    CDlgATCConfig dialog(&ctx, &turret);
    bool terminalSeen = false;
    // The terminal is modal over the control dialog: close it once it shows.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The cast gives null both when no modal window is up and when the active one is the
        // control dialog, so the poll simply tries again 10 ms later.
        auto* terminal = dynamic_cast<CDlgATCTerminal*>(QApplication::activeModalWidget());
        if (!terminal) return;
        terminalSeen = true;
        terminal->done(QDialog::Rejected);
    });
    poll.start(10);
    // A way out if the terminal never comes: after three seconds the dialog ends as Accepted, so
    // the check below fails and the test does not hang. With the dialog as context object, the
    // call is dropped once the dialog is gone.
    QTimer::singleShot(3000, &dialog, [&] { dialog.done(QDialog::Accepted); });
    // Only the terminal is closed by the test, with Rejected; exec returning the same shows that
    // the control dialog closed along with it.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(terminalSeen);
    EXPECT_FALSE(dialog.Control(1397)->isVisible()) << "no spindle homing without the card";
}

// The card's spindle homes, turns to 0 degrees and reads 370 degrees.
std::vector<std::string> g_spindle;
// The lambdas capture nothing and so cannot reach the fixture; they record into the global
// g_spindle, which SetUp clears for each test. Each one yields 1 after its record, through the
// comma.
ControllerOps spindle_ops() {
    ControllerOps ops{};
    ops.ops_home_spindle = [](ControlContext*) { return g_spindle.push_back("home"), 1; };
    ops.ops_orient_spindle = [](ControlContext*, double angle, double speed) {
        // Angle and speed are cut to whole numbers to keep the text short, so a fraction of a
        // degree would not show in the record.
        return g_spindle.push_back("orient " + std::to_string(int(angle)) + " at " + std::to_string(int(speed))), 1;
    };
    ops.ops_set_spindle_mode = [](ControlContext*, uint32_t mode) {
        return g_spindle.push_back("mode " + std::to_string(mode)), 1;
    };
    // More than one full turn on purpose: 370 - 360 leaves 10 degrees, the part that should count
    // towards the offset.
    ops.ops_read_spindle_angle = [](ControlContext*, double* angle) { return *angle = 370, 1; };
    return ops;
}

// The card's orienting spindle: its live home offset, and none when the
// machine's spindle cannot orient.
struct FakeSpindle {
    bool orients = true;
    double offset = 0.5;
};

// Adds to the turret a card whose spindle homes and orients, a live offset the dialog reaches
// through a link, and settings files of the test's own. Live offset and stored offset are thus
// separate, and a test can check each at the moment it should change.
class SpindleOffset : public TurretControl {
protected:
    void SetUp() override {
        // The base goes first, because it attaches the turret and sets the presenter that the
        // spindle's questions go to.
        TurretControl::SetUp();
        ctx.ops = &ops;
        ctx.spindleFlags = SPINDLE_NEEDS_HOMING;
        g_spindle.clear();
        // The factory looks at the fixture's spindle each time it is asked, so a test can change
        // orients between two dialogs. The getter and setter work on the same live offset that the
        // tests read.
        set_orienting_spindle_link_factory([this](ControlContext*) -> std::optional<OrientingSpindleLink> {
            if (!spindle.orients) return std::nullopt;
            return OrientingSpindleLink{[this] { return spindle.offset; }, [this](double v) { spindle.offset = v; }};
        });
        savedA_ = app_settings().LayerAPath();
        savedB_ = app_settings().LayerBPath();
        // A folder of the test's own: tests run side by side would share files in the temp folder.
        app_settings().SetLayerPaths((folder_.path() / "a.ini").string(), (folder_.path() / "b.ini").string());
    }
    void TearDown() override {
        app_settings().SetLayerPaths(savedA_, savedB_);
        // The factory holds the fixture's address, so it must be gone before the fixture is.
        set_orienting_spindle_link_factory(nullptr);
        ctx.ops = nullptr;
        TurretControl::TearDown();
    }
    // Homes the spindle and sets its offset where it stands (370 degrees).
    void HomeAndSetOffset(CDlgATCConfig& dialog) {
        dialog.Control(1397)->click();
        // A failed assertion here leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(dialog.Control(1398)->isEnabled());
        // Yes is given for the offset's confirmation alone and No is put back after it, so a later
        // question is not accepted by accident.
        quiet.answer = shell::IDYES;
        dialog.Control(1398)->click();
        quiet.answer = shell::IDNO;
    }
    double Stored() {
        SettingSectionScope section("Spindle");
        // The default of -1 is no offset used in these tests, so it marks that nothing is stored.
        return app_settings().GetSettingDouble("HomeOffset", -1);
    }

    const ControllerOps ops = spindle_ops();
    FakeSpindle spindle;
    std::string savedA_, savedB_;
    platform::test::TempFolder folder_;
};

TEST_F(SpindleOffset, HomingWaitsForTheDoorAndEnablesSetOffset) {
    CDlgATCConfig dialog(&ctx, &turret);
    dialog.show();
    EXPECT_FALSE(dialog.Control(1398)->isEnabled());
    ctx.inputs.Set(1, true);  // the door
    // With the input on, the click must end in the message before anything reaches the spindle,
    // not even the change of mode.
    dialog.Control(1397)->click();
    EXPECT_TRUE(g_spindle.empty());
    EXPECT_EQ(quiet.texts.back(), "The door must be closed and the E-Stop must be released");
    ctx.inputs.Set(1, false);
    dialog.Control(1397)->click();
    // The order counts: the mode is switched before homing, and the turn to 0 degrees comes last,
    // since it needs the zero that homing finds.
    EXPECT_EQ(g_spindle, (std::vector<std::string>{"mode 1", "home", "orient 0 at 100"}));
    EXPECT_TRUE(dialog.Control(1398)->isEnabled());
}

TEST_F(SpindleOffset, TheModeTheDialogSwitchedGoesBack) {
    {
        CDlgATCConfig dialog(&ctx, &turret);
        dialog.show();
        // No button closes this dialog; it is destroyed at the end of the block, and that alone
        // must return the mode.
        dialog.Control(1399)->click();
    }
    EXPECT_EQ(g_spindle.back(), "mode 0");
}

struct Closing {
    bool done;
    double live;    // the spindle's offset after closing
    double stored;  // "HomeOffset" of the spindle's section, -1 none
};

// Set Offset moves the zero the spindle orients to at once, each time from
// the zero in force; Done keeps it and stores it, Cancel puts back the one
// of opening.
TEST_F(SpindleOffset, SetOffsetChangesTheLiveZeroUntilTheDialogCloses) {
    // The spindle reads 370 degrees, 10 past a full turn, which is 10 / 360 or about 0.0278 of a
    // revolution.
    const double step = 10.0 / 360;
    // Two settings of the offset give 0.5 + 2 x 0.0278, about 0.5556. Done leaves that live and
    // stored, while Cancel returns to 0.5 and leaves nothing stored.
    for (const Closing c : {Closing{true, 0.5 + 2 * step, 0.5 + 2 * step}, Closing{false, 0.5, -1}}) {
        spindle.offset = 0.5;
        // Removes what the round before stored, so the second round again starts with no stored
        // offset.
        std::remove(app_settings().LayerAPath().c_str());
        CDlgATCConfig dialog(&ctx, &turret);
        dialog.show();
        HomeAndSetOffset(dialog);
        // One step after the first setting and two after the second: each adds to the offset in
        // force, not to the one of opening.
        EXPECT_DOUBLE_EQ(spindle.offset, 0.5 + step) << "the next test turns to the new zero";
        HomeAndSetOffset(dialog);
        EXPECT_DOUBLE_EQ(spindle.offset, 0.5 + 2 * step);
        EXPECT_EQ(Stored(), -1) << "nothing stored before the dialog closes";
        c.done ? dialog.accept() : dialog.reject();
        EXPECT_DOUBLE_EQ(spindle.offset, c.live) << (c.done ? "done" : "cancel");
        // The stored value has gone through the settings, so it is compared within a tolerance,
        // unlike the live one.
        EXPECT_NEAR(Stored(), c.stored, 1e-6) << (c.done ? "done" : "cancel");
    }
}

// Cancel puts back only what Set Offset changed: an offset the spindle took
// from elsewhere while the window was open (set up anew) stays.
TEST_F(SpindleOffset, CancelWithoutSetOffsetLeavesTheOffsetAlone) {
    spindle.offset = 0.5;
    CDlgATCConfig dialog(&ctx, &turret);
    dialog.show();
    // Comes from outside the dialog. Putting back the 0.5 seen at opening would wrongly undo it.
    spindle.offset = 0.75;
    dialog.reject();
    EXPECT_DOUBLE_EQ(spindle.offset, 0.75);
}

TEST_F(SpindleOffset, ASpindleThatCannotOrientHasNoHomeOrTest) {
    spindle.orients = false;
    CDlgATCConfig dialog(&ctx, &turret);
    dialog.show();
    for (int id : {1397, 1399}) EXPECT_FALSE(dialog.Control(id)->isVisible()) << id;
    spindle.orients = true;
    // The first dialog is still open; the new one asks the factory again and gets a spindle that
    // orients.
    CDlgATCConfig orienting(&ctx, &turret);
    orienting.show();
    for (int id : {1397, 1399}) EXPECT_TRUE(orienting.Control(id)->isVisible()) << id;
}

TEST(SpindleHomeOffset, SetAtAnAngleAddsItsPartOfARevolution) {
    // Whole turns drop out and the rest is divided by 360: 370 leaves 10 / 360, 90 gives 0.25, and
    // 720 leaves nothing to add.
    EXPECT_DOUBLE_EQ(xt_home_offset_after(0.25, 370), 0.25 + 10.0 / 360);
    EXPECT_DOUBLE_EQ(xt_home_offset_after(0, 90), 0.25);
    EXPECT_DOUBLE_EQ(xt_home_offset_after(0, 720), 0);
}

}  // namespace
