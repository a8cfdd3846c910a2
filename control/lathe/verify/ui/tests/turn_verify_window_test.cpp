/*
 * Runs the lathe's verify bar inside a real main window and checks its commands, its drawing and
 * its settings. Make builds the bar on a temporary folder and fetches its command list and engine;
 * the tests then call Run, which respects a command's enabled state and delivers posted messages.
 * Without the replay thread the tests play the recording themselves, step by step, so what has
 * been drawn at a given moment is fixed. RecordCut fills the recording, a redraw starts the replay
 * from it, and the pixels or the world window are compared afterwards.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QMouseEvent>
#include <QToolBar>
#include <filesystem>
#include <unistd.h>

#include "control/kernel/core/control_context.h"
#include "control/lathe/verify/turn_records.h"
#include "control/lathe/verify/ui/turn_verify_commands.h"
#include "control/lathe/verify/ui/turn_verify_frame.h"
#include "control/verify/ui/verify_frame.h"
#include "control/services/common/message_box.h"
#include "control/verify/tests/recorder_test_support.h"
#include "platform/profile/profile_file.h"
#include "platform/profile/text_convert.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace lathe_verify {
namespace {

using namespace verify;

// Collects message texts and answers OK at once, so no box waits for a user and a test can check
// what was said.
struct ListedMessages : shell::MessagePresenter {
    int show(const std::string& text, unsigned, unsigned) override {
        texts.push_back(text);
        return shell::IDOK;
    }
    std::vector<std::string> texts;
};

// A square tool of 0.1 inch whose corner is the tool's point.
const std::vector<double> kSquareTool = {0, 0, 0.1, 0, 0.1, 0.1, 0, 0.1};

class TurnVerifyWindowTest : public ::testing::Test {
protected:
    void SetUp() override { shell::set_message_presenter(&messages); }
    void TearDown() override {
        // The bar goes while the presenter, the context and the folder it was given still exist.
        // It is null when a test did not call Make, and deleting null does nothing.
        delete bar;
        // The presenter is a member of this fixture, so the shared pointer must not outlive the
        // test.
        shell::set_message_presenter(nullptr);
    }
    // With `thread` the replay thread plays; without it the test steps.
    void Make(bool thread = false) {
        VerifyWindowEnvironment env;
        env.dataFolder = folder.path.string() + "/";
        env.profilePath = folder.File("App.ini");
        env.playerThread = thread;
        // Looks at the member at each call, so a test can start or end a run by setting `running`
        // after the bar was made.
        env.runActive = [this] { return running; };
        bar = new CTurnVerifyFrame(&frame, [](int) { return kSquareTool; });
        // Commands that come from the window itself take the same path as those a test gives.
        ASSERT_TRUE(bar->Create(&ctx, env, [this](unsigned id) { Run(id); }));
        frame.resize(700, 500);
        frame.show();
        bar->ShowBar(true);
        // Several checks work in pixels, so the view gets a known size here.
        bar->View()->resize(400, 200);
        // Lets the show and resize events take effect before the engine and the commands are used.
        QApplication::processEvents();
        // A copy of the list; the functions in it still ask the live window for its state.
        commands = bar->Commands();
        engine = bar->View()->Engine();
        engine->Player()->pause = [](int) {};
    }
    const VerifyCommand& Command(unsigned id) {
        for (const VerifyCommand& c : commands)
            if (c.id == id) return c;
        // The failure is recorded and some command is returned all the same, since a reference has
        // to refer to something; this needs a list that is not empty.
        ADD_FAILURE() << "no command " << id;
        return commands.front();
    }
    // A command without an `enabled` function counts as enabled.
    bool Enabled(unsigned id) { return !Command(id).enabled || Command(id).enabled(); }
    void Run(unsigned id) {
        // A disabled command is passed over without a failure, as a greyed button would be. A test
        // that needs the command to run should check its effect.
        if (Enabled(id)) Command(id).run();
        // A command may post its follow-up work instead of doing it, so the queue is emptied
        // before the caller looks at the result.
        QApplication::processEvents();  // message 1035
    }
    // A cut from Z 1.9 to Z 0.5 at X 0.45 (recorded X negated), after the tool.
    void RecordCut(int feeds = 1) {
        CTurnVerifyRecorder* r = engine->Recorder();
        // The tool comes first in the recording, because a replay needs its outline before it can
        // cut with the moves that follow.
        r->RecordTool(1, 4, kSquareTool.data(), kToolRecordFlags);
        const double start[4] = {1.9, -0.45, 0, 0};
        r->RecordRapid(start, 3);
        for (int i = 0; i < feeds; ++i) {
            // Divides the 1.4 inches into equal feeds: with four, the ends are at Z 1.55, 1.2,
            // 0.85 and 0.5.
            const double z = 1.9 - 1.4 * (i + 1) / feeds;
            const double end[4] = {z, -0.45, 0, 0};
            r->RecordFeed(end, 3);
        }
    }
    // Steps the replay until it stops; the number of records played.
    int PlayToEnd() {
        int records = 0;
        // The event stays set while there is something to play. The limit turns a replay that does
        // not stop into a failed check instead of a hang.
        while (engine->ReplayEvent().is_set() && records < 100000) {
            engine->ReplayStep();
            // The step that finds the end is counted too, so one new record gives 2.
            ++records;
        }
        return records;
    }
    // Index 0 is the horizontal direction, along Z, and 1 the vertical, along X.
    double ViewMin(int i) { return engine->Player()->Setup().viewMin[i]; }
    double ViewMax(int i) { return engine->Player()->Setup().viewMax[i]; }

    verify_test::TempFolder folder;
    ListedMessages messages;
    ControlContext ctx;
    QMainWindow frame;
    CTurnVerifyFrame* bar = nullptr;
    TurnVerifyEngine* engine = nullptr;
    std::vector<VerifyCommand> commands;
    bool running = false;
};

TEST_F(TurnVerifyWindowTest, TheBarCarriesToolbar251AndAnUntranslatedCaption) {
    // Set before Make, because the bar gets the context when it is created.
    ctx.axisCount = 4;  // the lathe has no four-axis rule
    Make();
    EXPECT_EQ(bar->BarId(), 59402);
    EXPECT_EQ(bar->windowTitle(), "Verify");
    EXPECT_TRUE(bar->isVisible());
    // Command numbers in toolbar order, with 0 for a separator.
    const std::vector<unsigned> expected = {32821, 32822, 0, 33601, 33603, 0, 33596, 33594, 33592,
                                            33595, 33593, 0, 32816, 32798, 0, 33589, 33591};
    const QList<QAction*> actions = bar->ViewParent()->ToolBar()->actions();
    // An ASSERT, since the loop below indexes the actions by the expected list's length.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actions[i]->isSeparator(), expected[i] == 0) << i;
        if (expected[i]) {
            EXPECT_EQ(actions[i]->data().toUInt(), expected[i]) << i;
        }
    }
    EXPECT_EQ(bar->ViewParent()->ButtonAction(ID_TURN_CENTER_STOCK)->toolTip(), "Center Stock");
    EXPECT_EQ(bar->View()->toolTip(), "Verify Window");
    // The view is compared through the interface type, so that both sides are the same kind of
    // pointer.
    EXPECT_EQ(static_cast<IVerifyWindow*>(bar->View()), bar->Window());
}

TEST_F(TurnVerifyWindowTest, TheLatheEditionsFrameMakesTheTurningBar) {
    // The temporary owner lives until the end of this statement, long enough for the cast to be
    // tested, and then deletes the bar.
    EXPECT_NE(dynamic_cast<verify::CVerifyFrame*>(std::unique_ptr<CVerifyBarBase>(make_verify_bar(&frame)).get()),
              nullptr)
        << "the mill's bar by default";
    install_turn_verify_bar([](int) { return kSquareTool; });
    // Owned here and not by the fixture, whose own bar stays null in this test.
    std::unique_ptr<CVerifyBarBase> made(make_verify_bar(&frame));
    // The factory is shared by the process. It is cleared as soon as the bar is made, before a
    // failing ASSERT could leave the test and pass it on.
    set_verify_bar_factory({});
    auto* turning = dynamic_cast<CTurnVerifyFrame*>(made.get());
    ASSERT_NE(turning, nullptr);
    VerifyWindowEnvironment env;
    env.dataFolder = folder.path.string() + "/";
    env.playerThread = false;
    ASSERT_TRUE(turning->Create(&ctx, env, [](unsigned) {}));
    EXPECT_NE(turning->Window(), nullptr);
    ASSERT_TRUE(turning->OwnSettings(&frame, true));
    EXPECT_TRUE(turning->View()->lockedStock) << "the stock is locked as the edition says";
}

TEST_F(TurnVerifyWindowTest, TheContextMenuCarriesTheWindowsCommands) {
    Make();
    // Set before the menu opens, so that the entries are built with a run going on.
    running = true;
    QStringList items;
    QStringList disabled;
    // The menu runs its own event loop inside the sendEvent below. The timer fires in that loop,
    // reads the entries and closes the menu; otherwise sendEvent would not return.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            items << (a->isSeparator() ? QString("-") : a->text());
            // Separators are left out, so the list holds the texts of disabled commands alone.
            if (!a->isSeparator() && !a->isEnabled()) disabled << a->text();
        }
        menu->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), bar->View()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(bar->View(), &click);
    EXPECT_EQ(items, QStringList({"Redraw", "Stop Redraw", "Reset", "-", "Zoom In", "Zoom Out", "Center Stock", "-",
                                  "Verify Faster", "Verify Slower", "-", "Verify Settings"}));
    EXPECT_TRUE(disabled.contains("Verify Settings")) << "not during a run";
    EXPECT_TRUE(disabled.contains("Verify Faster")) << "already at the fastest";
}

TEST_F(TurnVerifyWindowTest, TheBarIsNotShownWhileTheEmulationOwnsTheWindow) {
    Make();
    bool emulation = true;
    bar->emulationOwnsWindow = [&emulation] { return emulation; };
    // Hidden first, so that the refusal shows as a bar that stays hidden.
    bar->ShowBar(false);
    // 0 tells the caller that the bar was not shown.
    EXPECT_EQ(bar->ShowBar(true), 0);
    EXPECT_FALSE(bar->isVisible());
    emulation = false;
    bar->ShowBar(true);
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(TurnVerifyWindowTest, AFullReplayCutsTheStockAndShowsItsProgress) {
    Make();
    RecordCut(4);
    // Starts again from the first record; the stepping below then has the whole recording before
    // it.
    Run(ID_VERIFY_REDRAW);
    ASSERT_TRUE(engine->ReplayEvent().is_set()) << "message 1035 resumes the replay";
    const QColor background = colour_of(turn_colours().background);
    const QColor stock = colour_of(turn_colours().stock);
    CTurnViewport& vp = engine->Player()->Viewport();
    // The square stands on the tool's point, towards the centre line.
    const QPoint cut = vp.WorldToPixel(1.0, -0.40);
    // The point lies inside the coming cut: with its corner at X -0.45 the 0.1 square reaches to
    // -0.35, and Z 1.0 is between the ends 1.9 and 0.5. It must still have the stock's colour now.
    EXPECT_EQ(bar->View()->Grab().pixelColor(cut), stock) << "not cut before the replay";

    engine->ReplayStep();  // the tool
    engine->ReplayStep();  // the rapid
    // The recorder's position is the length of the recording in bytes, in the same unit as the
    // replay offset.
    const int64_t total = engine->Recorder()->Tell();
    const int width = bar->View()->ClientWidth();
    // The progress runs from 1 to width - 1. In a view 400 wide, a replay halfway through gives
    // 0.5 * 398 + 1 = 200.
    const int d = static_cast<int>(static_cast<double>(engine->ReplayOffset()) / total * (width - 2) + 1);
    EXPECT_EQ(engine->Progress(), d);
    QImage shown = bar->View()->Grab();
    // The progress bar takes the top two rows: black up to d - 1 and background from d + 1. Pixel
    // d itself is not checked.
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(shown.pixelColor(0, y), QColor(Qt::black));
        EXPECT_EQ(shown.pixelColor(d - 1, y), QColor(Qt::black));
        EXPECT_EQ(shown.pixelColor(d + 1, y), background);
        EXPECT_EQ(shown.pixelColor(width - 1, y), background);
    }

    PlayToEnd();
    EXPECT_FALSE(engine->ReplayEvent().is_set());
    EXPECT_EQ(engine->Progress(), -1) << "the rows are cleared at the end";
    EXPECT_EQ(engine->ReplayOffset(), total) << "the offset stays at the end for new records";
    // Grabbed again, because the earlier image is a copy that does not follow the replay.
    shown = bar->View()->Grab();
    EXPECT_EQ(shown.pixelColor(cut), background) << "cut along the feeds";
    const QPoint mirror = vp.WorldToPixel(1.0, 0.40);
    EXPECT_EQ(shown.pixelColor(mirror), background) << "and its mirror about the centre line";
    EXPECT_EQ(shown.pixelColor(vp.WorldToPixel(1.0, 0)), stock) << "the core stays";
    // Row 0 has lost its progress bar and shows the picture again.
    EXPECT_NE(shown.pixelColor(width / 2, 0), QColor(Qt::black));
}

TEST_F(TurnVerifyWindowTest, TheReplayThreadPausesAfterEvery33rdRecord) {
    Make(true);
    // The pause function runs on the replay thread while the test waits here, hence the atomic
    // counter and the mutex around the offsets.
    std::atomic<int> pauses{0};
    std::vector<int64_t> offsets;
    std::mutex listed;
    // Stands in for the real wait and notes where the replay was at each pause, so the test does
    // not depend on timing.
    engine->replayPause = [&](uint32_t ms) {
        EXPECT_EQ(ms, 20u);
        std::lock_guard guard(listed);
        offsets.push_back(engine->ReplayOffset());
        ++pauses;
    };
    engine->SetPauseMs(20);
    {
        // Holding the engine's lock keeps the replay thread away from the recording until all 99
        // feeds are in it.
        std::lock_guard guard(engine->Lock());
        for (int i = 0; i < 99; ++i) {
            const double end[4] = {1.0 + i * 0.001, -0.45, 0, 0};
            engine->Recorder()->RecordFeed(end, 3);  // 10 bytes each
        }
    }
    Run(ID_VERIFY_REDRAW);
    // Waits at most 2000 times 1 ms, about two seconds, and stops as soon as the replay ends; the
    // ASSERT after it reports a replay that was too slow.
    for (int i = 0; i < 2000 && engine->ReplayEvent().is_set(); ++i) usleep(1000);
    ASSERT_FALSE(engine->ReplayEvent().is_set()) << "the replay came to the end";
    // The count goes on from the replays before (the window's first size).
    std::lock_guard guard(listed);
    // 99 records in a row contain exactly three multiples of 33 wherever the count stood before.
    // The first offset does depend on that count, so the distances are compared: 33 records of 10
    // bytes are 330.
    ASSERT_EQ(pauses.load(), 3);
    EXPECT_EQ(offsets[1] - offsets[0], 330);
    EXPECT_EQ(offsets[2] - offsets[1], 330);
}

TEST_F(TurnVerifyWindowTest, StopRedrawGoesOnFromTheEndOfTheRecordingDuringARun) {
    Make();
    RecordCut(3);
    Run(ID_VERIFY_REDRAW);
    // Plays the tool alone, which leaves the replay in the middle of the recording, where Stop
    // Redraw is enabled.
    engine->ReplayStep();
    ASSERT_TRUE(Enabled(ID_VERIFY_STOP_REDRAW));
    running = true;
    Run(ID_VERIFY_STOP_REDRAW);
    // The offset jumps over the unplayed records to the end, so the old cuts are not drawn but new
    // ones will be.
    EXPECT_EQ(engine->ReplayOffset(), engine->Recorder()->Tell());
    EXPECT_TRUE(engine->ReplayEvent().is_set()) << "a run goes on drawing its new records";
    EXPECT_FALSE(engine->Player()->DisplayOff()) << "resumed";
    const double end[4] = {0.4, -0.45, 0, 0};
    engine->Recorder()->RecordFeed(end, 3);
    EXPECT_EQ(PlayToEnd(), 2) << "only the new record, then the end";

    // The same commands without a run: now nothing new can be expected, and the replay stays
    // stopped.
    running = false;
    Run(ID_VERIFY_REDRAW);
    engine->ReplayStep();
    Run(ID_VERIFY_STOP_REDRAW);
    EXPECT_FALSE(engine->ReplayEvent().is_set()) << "outside a run Stop Redraw stays stopped";
    EXPECT_TRUE(engine->Player()->DisplayOff());
    EXPECT_FALSE(Enabled(ID_VERIFY_STOP_REDRAW));
    EXPECT_TRUE(Enabled(ID_VERIFY_REDRAW));
}

TEST_F(TurnVerifyWindowTest, ResetWhileHiddenEmptiesTheRecordingWhenShown) {
    Make();
    RecordCut();
    // Kept for comparison, to show that a reset of the hidden window touches nothing yet.
    const int64_t recorded = engine->Recorder()->Tell();
    ASSERT_GT(recorded, 0);
    bar->ShowBar(false);
    QApplication::processEvents();
    Run(ID_VERIFY_RESET);
    // The reset is remembered and carried out when the bar is shown again.
    EXPECT_TRUE(engine->ResetPending());
    EXPECT_EQ(engine->Recorder()->Tell(), recorded) << "kept while hidden";
    EXPECT_TRUE(engine->StoppedByCommand());
    bar->ShowBar(true);
    QApplication::processEvents();
    EXPECT_FALSE(engine->ResetPending());
    EXPECT_EQ(engine->Recorder()->Tell(), 0);
    EXPECT_TRUE(engine->VerifyNcEnabled());
    EXPECT_TRUE(Enabled(ID_TURN_VERIFY_NC));

    // The same command on a visible window, which does its work at once and leaves nothing
    // pending.
    RecordCut();
    Run(ID_VERIFY_RESET);
    EXPECT_EQ(engine->Recorder()->Tell(), 0) << "a shown window empties at once";
    EXPECT_TRUE(engine->ReplayEvent().is_set()) << "and replays the blank stock";
}

// Reset restarts the recording; when its file cannot be created anew the
// operator is told, and the records that follow fail rather than vanish.
TEST_F(TurnVerifyWindowTest, AResetWhoseRecordFileCannotBeCreatedSaysSo) {
    Make();
    RecordCut();
    // A folder takes the record file's place: the file cannot be opened anew.
    std::filesystem::remove(folder.File("VERIFY.NCP"));
    std::filesystem::create_directory(folder.File("VERIFY.NCP"));
    Run(ID_VERIFY_RESET);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Error resetting the state of the verify player"});
    const double end[4] = {0.4, -0.45, 0, 0};
    // With no file open the recorder reports 0 and its position stays at 0, so a caller can tell
    // that the move was not kept.
    EXPECT_EQ(engine->Recorder()->RecordFeed(end, 3), 0);
    EXPECT_EQ(engine->Recorder()->Tell(), 0);

    // Removes the empty folder, so that the next reset can create the file.
    std::filesystem::remove(folder.File("VERIFY.NCP"));
    Run(ID_VERIFY_RESET);
    EXPECT_EQ(messages.texts.size(), 1u) << "told once, not again when the file opens";
    EXPECT_EQ(engine->Recorder()->RecordFeed(end, 3), 1);
    EXPECT_GT(engine->Recorder()->Tell(), 0);
}

TEST_F(TurnVerifyWindowTest, PansMoveTheWorldWindowByATenth) {
    Make();
    struct Case {
        unsigned id;
        // A right pan raises both Z limits of the window by a tenth of its width, so the picture
        // itself moves left.
        double dx, dy;  // in tenths of the width and height
    };
    const Case cases[] = {
        {ID_TURN_PAN_RIGHT, 1, 0}, {ID_TURN_PAN_LEFT, -1, 0}, {ID_TURN_PAN_UP, 0, 1}, {ID_TURN_PAN_DOWN, 0, -1}};
    for (const Case& c : cases) {
        // Measured anew for each case, since the pans add up: right and left cancel out, and so do
        // up and down.
        const double w = ViewMax(0) - ViewMin(0), h = ViewMax(1) - ViewMin(1);
        const double min[2] = {ViewMin(0), ViewMin(1)}, max[2] = {ViewMax(0), ViewMax(1)};
        Run(c.id);
        EXPECT_NEAR(ViewMin(0) - min[0], 0.1 * w * c.dx, 1e-9) << c.id;
        EXPECT_NEAR(ViewMax(0) - max[0], 0.1 * w * c.dx, 1e-9) << c.id;
        EXPECT_NEAR(ViewMin(1) - min[1], 0.1 * h * c.dy, 1e-9) << c.id;
        EXPECT_NEAR(ViewMax(1) - max[1], 0.1 * h * c.dy, 1e-9) << c.id;
        EXPECT_TRUE(engine->ReplayEvent().is_set()) << "a full replay follows " << c.id;
        // Runs the replay out, which clears the event; otherwise the check in the next case could
        // pass on the event left over from this one.
        PlayToEnd();
    }
}

TEST_F(TurnVerifyWindowTest, ResizingKeepsTheWorldWindowTheOperatorSet) {
    Make();
    const double min[2] = {ViewMin(0), ViewMin(1)}, max[2] = {ViewMax(0), ViewMax(1)};
    // Very different shapes on the way, ending at the first size. If fitting to a shape were
    // written back to the settings, the window would have grown by the end.
    for (const QSize size : {QSize(50, 50), QSize(600, 80), QSize(120, 400), QSize(400, 200)}) {
        bar->View()->resize(size);
        QApplication::processEvents();
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(ViewMin(i), min[i]);
        EXPECT_DOUBLE_EQ(ViewMax(i), max[i]);
    }
    // The whole window shows in the last size, the longer side fitted.
    const QRect stock = engine->Player()->Viewport().WorldBoxToPixels(engine->Player()->StockBox());
    // A stock 2 long in a window 2.2 long takes about 363 of the 400 pixels; 3 are allowed for
    // rounding.
    EXPECT_GT(stock.width(), 400 * 2 / 2.2 - 3);
    EXPECT_TRUE(engine->ReplayEvent().is_set()) << "Auto Refresh replays after a resize";
}

TEST_F(TurnVerifyWindowTest, CenterStockPutsTheStockMiddleInTheViewCentre) {
    Make();
    TurnVerifySetupSolid& s = engine->Player()->Setup();
    // Written straight into the settings, with both origins off zero so that a wrong centre cannot
    // agree by chance.
    s.stockOrigin[0] = 0.5;
    s.stockOrigin[1] = 0.2;
    s.stockDims[0] = 3;
    // The pans take the window off the stock, so that centring has something to do.
    Run(ID_TURN_PAN_RIGHT);
    Run(ID_TURN_PAN_UP);
    const double w = ViewMax(0) - ViewMin(0), h = ViewMax(1) - ViewMin(1);
    Run(ID_TURN_CENTER_STOCK);
    // The origin is at one end of the length, so the middle is 0.5 + 1.5 = 2.0; in X the origin is
    // already the middle.
    EXPECT_NEAR((ViewMin(0) + ViewMax(0)) / 2, 0.5 + 3 / 2.0, 1e-9);
    EXPECT_NEAR((ViewMin(1) + ViewMax(1)) / 2, 0.2, 1e-9);
    EXPECT_NEAR(ViewMax(0) - ViewMin(0), w, 1e-9) << "the size is kept";
    EXPECT_NEAR(ViewMax(1) - ViewMin(1), h, 1e-9);
}

TEST_F(TurnVerifyWindowTest, ZoomReturnsAndStopsAtTheSmallestWidth) {
    Make();
    CTurnViewport& vp = engine->Player()->Viewport();
    // WorldBox returns a copy, so it keeps the start while `vp` follows the zooms.
    const Box shown = vp.WorldBox();
    Run(ID_VERIFY_ZOOM_OUT);
    EXPECT_NEAR(vp.Width(), 1.1 * (shown.max_x - shown.min_x), 1e-9);
    Run(ID_VERIFY_ZOOM_IN);
    // One step in undoes one step out exactly, including the centre.
    const Box back = vp.WorldBox();
    EXPECT_NEAR(back.min_x, shown.min_x, 1e-9);
    EXPECT_NEAR(back.max_x, shown.max_x, 1e-9);
    EXPECT_NEAR(back.min_y, shown.min_y, 1e-9);
    EXPECT_NEAR(back.max_y, shown.max_y, 1e-9);
    EXPECT_NEAR(ViewMin(0), back.min_x, 1e-9) << "the settings follow the zoom";
    int zooms = 0;
    // Zooms in until the refusal is reported; the limit of 200 ends the loop if it is not.
    while (messages.texts.empty() && zooms < 200) {
        Run(ID_VERIFY_ZOOM_IN);
        ++zooms;
    }
    ASSERT_EQ(messages.texts, std::vector<std::string>{"Maximum Zoom Reached"});
    const double width = engine->Player()->Viewport().Width();
    // The last accepted width is above the minimum, and one more step would reach or pass it, so
    // the refusal came at the right step and not earlier.
    EXPECT_GT(width, TurnVerifyEngine::kMinimumWidth);
    EXPECT_LE(width * TurnVerifyEngine::kZoomIn, TurnVerifyEngine::kMinimumWidth);
    const double kept = ViewMax(0) - ViewMin(0);
    Run(ID_VERIFY_ZOOM_IN);
    EXPECT_DOUBLE_EQ(ViewMax(0) - ViewMin(0), kept) << "refused zooms change nothing";
    Run(ID_VERIFY_ZOOM_OUT);
    EXPECT_GT(ViewMax(0) - ViewMin(0), kept) << "zooming out is still allowed";
}

TEST_F(TurnVerifyWindowTest, CommandsFollowTheRunAndTheSpeed) {
    Make();
    int opened = 0;
    // Counts the requests instead of opening the sheet, which would wait for input.
    bar->View()->SetShowSettings([&opened] { ++opened; });
    EXPECT_TRUE(Enabled(ID_VERIFY_SETTINGS));
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar->View(), &click);
    EXPECT_EQ(opened, 1);
    running = true;
    EXPECT_FALSE(Enabled(ID_VERIFY_SETTINGS));
    // A double click does not go through the command list, so the view must check for a run by
    // itself.
    QApplication::sendEvent(bar->View(), &click);
    EXPECT_EQ(opened, 1) << "no settings during a run";
    running = false;

    TurnVerifySetupSolid& s = engine->Player()->Setup();
    EXPECT_EQ(s.updateSpeed, 100);
    EXPECT_FALSE(Enabled(ID_VERIFY_FASTER));
    // One step down and one up end at 100 again, the top of the scale, where Faster is disabled.
    Run(ID_VERIFY_SLOWER);
    EXPECT_EQ(s.updateSpeed, 91);
    EXPECT_TRUE(Enabled(ID_VERIFY_FASTER));
    Run(ID_VERIFY_FASTER);
    EXPECT_EQ(s.updateSpeed, 100);
}

// The set-up sheet opens over the main window, whether the bar is docked in
// it or floats beside it, not over the small bar.
TEST_F(TurnVerifyWindowTest, TheSetupSheetOpensOverTheMainWindow) {
    Make();
    std::vector<QWidget*> parents;
    // Takes the sheet's place and notes the parent it would open over; the 0 is the result of a
    // cancelled sheet.
    bar->View()->runSetup = [&parents](QWidget* parent) {
        parents.push_back(parent);
        return 0;
    };
    bar->View()->ShowSettings();
    // Switches to whichever state the bar was not in, so the docked and the floating case are both
    // seen.
    bar->setFloating(!bar->isFloating());
    bar->View()->ShowSettings();
    ASSERT_EQ(parents.size(), 2u);
    EXPECT_EQ(parents[0], &frame);
    EXPECT_EQ(parents[1], &frame) << "with the bar " << (bar->isFloating() ? "floating" : "docked");
}

TEST_F(TurnVerifyWindowTest, SettingsAreSavedAndReloadedOnTheLoadSaveMessage) {
    Make();
    engine->Player()->Setup().initToolPos[0] = 3.25;
    Run(ID_TURN_PAN_RIGHT);
    const double viewMin = ViewMin(0);
    // The first argument gives the direction: 1 saves the settings and 0 loads them.
    ui::send_window_message(bar->View(), ui::UWM_LOAD_SAVE_SETTINGS, 1, 0);
    const platform::ProfileFile profile(folder.File("App.ini").c_str());
    EXPECT_EQ(profile.GetString("Verify", "InitToolPos", ""), "3.25,0.6");
    // Changes the file behind the window's back, so the value seen after the load can have come
    // from nowhere else.
    profile.WriteString("Verify", "InitToolPos", "1.5,0.25");
    ui::send_window_message(bar->View(), ui::UWM_LOAD_SAVE_SETTINGS, 0, 0);
    EXPECT_DOUBLE_EQ(engine->Player()->Setup().initToolPos[0], 1.5);
    // The limits are stored as text with six digits, so the value read back may differ slightly
    // from the one saved.
    EXPECT_NEAR(ViewMin(0), viewMin, 1e-5) << "six digits kept";
    QApplication::processEvents();
    EXPECT_TRUE(engine->ReplayEvent().is_set()) << "a load replays everything";
}

}  // namespace
}  // namespace lathe_verify

int main(int argc, char** argv) {
    // Also when the test list is taken, which runs without the test's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt needs the application object before a widget is made, and the tests create widgets in
    // their fixtures.
    QApplication app(argc, argv);
    // Comes after the QApplication, because creating that on Unix adopts the environment's locale
    // for the C library, where the decimal mark may be a comma.
    platform::keep_c_text_rules();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
