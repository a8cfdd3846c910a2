/*
 * Drives the Verify bar in a plain main window and checks its toolbar, its commands and the way
 * its settings reach the profile and come back. Make builds the bar for a number of axes, and Run
 * carries out a command by its number if the command is enabled. Commands change the session
 * behind the view, and the tests read the outcome from that session, a grabbed picture or the
 * profile. Replays finish on later turns of the event loop, so Settle comes before checks that
 * depend on them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QToolBar>
#include <unistd.h>

#include "control/kernel/core/control_context.h"
#include "control/verify/tests/recorder_test_support.h"
#include "control/verify/ui/verify_commands.h"
#include "control/verify/ui/picture_render.h"
#include "control/verify/ui/verify_frame.h"
#include "platform/profile/profile_file.h"
#include "platform/profile/text_convert.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"
#include "ui/resources/bitmap_registry.h"

namespace {

using namespace verify;

class VerifyWindowTest : public ::testing::Test {
protected:
    // The axis count is set before Create, which receives the context. The command list is filled
    // last because it is made for this very bar; a second Make in one test therefore replaces the
    // list as well. The earlier bar has to be deleted by the test.
    void Make(int axes) {
        ctx.axisCount = static_cast<uint8_t>(axes);
        CVerifyView::Environment env;
        env.dataFolder = folder.path.string() + "/";
        env.profilePath = folder.File("App.ini");
        // Reads the member at each call, so a test can end the start-up after the bar is made.
        env.stillStarting = [this] { return starting; };
        bar = new CVerifyFrame(&frame);
        ASSERT_TRUE(bar->Create(&ctx, env, [this](unsigned id) { Run(id); }));
        commands = verify_commands(bar);
    }
    // An unknown number fails the test but still returns a valid reference, the first command, so
    // the caller can go on. The list must not be empty.
    const VerifyCommand& Command(unsigned id) {
        for (const VerifyCommand& c : commands)
            if (c.id == id) return c;
        ADD_FAILURE() << "no command " << id;
        return commands.front();
    }
    // A command without an enabled function counts as enabled; calling the empty function would
    // throw.
    bool Enabled(unsigned id) { return !Command(id).enabled || Command(id).enabled(); }
    void Run(unsigned id) {
        if (Enabled(id)) Command(id).run();
    }
    // Handles events at least once and returns as soon as no replay runs. After 200 rounds it
    // gives up without a failure, and the checks that follow have to notice.
    void Settle() {
        for (int i = 0; i < 200; ++i) {
            QApplication::processEvents();
            if (!bar->View()->IsReplaying()) return;
            usleep(1000);
        }
    }

    verify_test::TempFolder folder;
    bool starting = false;  // the application's start-up is not finished
    ControlContext ctx;
    QMainWindow frame;
    CVerifyFrame* bar = nullptr;
    std::vector<VerifyCommand> commands;
};

TEST_F(VerifyWindowTest, TheBarCarriesToolbar251WithItsPicturesAndTitle) {
    Make(3);
    EXPECT_EQ(bar->BarId(), 59402);
    EXPECT_EQ(bar->windowTitle(), "Verify");
    QToolBar* tools = bar->ViewParent()->ToolBar();
    ASSERT_EQ(tools->actions().size(), 18);
    const auto& ids = verify_toolbar_buttons();
    for (int i = 0; i < 18; ++i) {
        // A 0 in the button list stands for a separator, which carries no command number to
        // compare.
        EXPECT_EQ(tools->actions()[i]->isSeparator(), ids[i] == 0) << i;
        if (ids[i]) {
            EXPECT_EQ(tools->actions()[i]->data().toUInt(), ids[i]);
        }
    }
    const QImage strip = ui::load_bitmap(IDB_VERIFY_TOOLBAR);
    EXPECT_EQ(strip.size(), QSize(14 * 12, 12));
    EXPECT_EQ(bar->ViewParent()->ButtonAction(ID_VERIFY_REDRAW)->toolTip(), "Redraw");
    bar->SetDockMode(false);
    EXPECT_EQ(bar->DockMode(), 0);
    bar->SetDockMode(true);
    EXPECT_EQ(bar->DockMode(), 27);
}

TEST_F(VerifyWindowTest, OnFourAxesTheBarStaysHiddenAndThePlayerTypesAreDisabled) {
    Make(4);
    EXPECT_FALSE(bar->IsBarVisible());
    bar->ShowBar(true);
    EXPECT_FALSE(bar->IsBarVisible());
    EXPECT_FALSE(Enabled(ID_VERIFY_SOLID));
    EXPECT_FALSE(Enabled(ID_VERIFY_CENTERLINE));
    EXPECT_FALSE(Enabled(ID_VIEW_VERIFY));
    bar->emulationOwnsWindow = [] { return true; };
    EXPECT_EQ(bar->ShowBar(false), 0);
}

TEST_F(VerifyWindowTest, CommandsFollowTheirRules) {
    Make(3);
    VerifySession* s = bar->View()->Session();
    Run(ID_VERIFY_CENTERLINE);
    Settle();
    EXPECT_EQ(s->Settings().playerType, PLAYER_CENTERLINE);
    EXPECT_TRUE(Command(ID_VERIFY_CENTERLINE).checked());
    EXPECT_TRUE(Enabled(ID_VERIFY_ZOOM_IN));
    // The scale depends on the view, so the step is checked against the value read just before it.
    const double scale = s->Settings().viewScale;
    Run(ID_VERIFY_ZOOM_IN);
    EXPECT_NEAR(s->Settings().viewScale, scale * 1.1, 1e-9);
    Run(ID_VERIFY_ROTATE_CW);
    EXPECT_DOUBLE_EQ(s->Settings().viewTheta, 55);
    Run(ID_VERIFY_TILT_UP);
    EXPECT_DOUBLE_EQ(s->Settings().viewPhi, 65);
    // One step below the top speed: Faster reaches 12 and is then disabled, so the index can't run
    // past the end through this command.
    s->SetSpeedIndex(11);
    Run(ID_VERIFY_FASTER);
    EXPECT_EQ(s->Settings().speedIndex, 12);
    EXPECT_FALSE(Enabled(ID_VERIFY_FASTER));
    Settle();
    EXPECT_FALSE(Enabled(ID_VERIFY_STOP_REDRAW));
    EXPECT_FALSE(Enabled(ID_VERIFY_REDRAW));  // the bar is not on a screen here
    // A running program blocks the speed commands unless the verify flag is set beside the running
    // flag.
    ctx.runFlags = RUN_RUNNING;
    EXPECT_FALSE(Enabled(ID_VERIFY_SLOWER));
    ctx.runFlags = RUN_RUNNING | RUN_VERIFY;
    EXPECT_TRUE(Enabled(ID_VERIFY_SLOWER));
    ctx.runFlags = 0;
    Run(ID_VERIFY_SOLID);
    EXPECT_TRUE(Command(ID_VERIFY_SOLID).checked());
    // The solid engine is beside the program: the solid player takes over.
    EXPECT_EQ(s->CenterLine(), nullptr);
    ASSERT_NE(s->Player(), nullptr);
}

// Without OpenGL (Qt's offscreen platform) the view paints the picture itself.
TEST_F(VerifyWindowTest, WithoutOpenGLTheViewPaintsThePictureItself) {
    Make(3);
    EXPECT_EQ(bar->View()->Canvas(), nullptr);
    frame.resize(500, 400);
    frame.show();
    VerifySession* s = bar->View()->Session();
    Run(ID_VERIFY_CENTERLINE);
    {
        // The guard's block ends before the redraw, so the player is not kept waiting for the
        // recorder.
        std::lock_guard guard(s->Lock());
        const double a[3] = {0, 0, 0}, b[3] = {3, 2, 0};
        s->Recorder()->RecordFeed(a, 7);
        s->Recorder()->RecordFeed(b, 7);
    }
    // The frame has been shown here, so Redraw is enabled, unlike in the test above.
    EXPECT_TRUE(Enabled(ID_VERIFY_REDRAW));
    Run(ID_VERIFY_REDRAW);
    Settle();
    EXPECT_GE(s->CenterLine()->LineCount(), 11u);
    const QImage picture = bar->View()->grab().toImage();
    int feed = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            feed += picture.pixelColor(x, y).rgb() == colour_of(s->CLine().linearColor).rgb();
    EXPECT_GT(feed, 20);
    // The command works as a toggle: the bar is visible at this point, so one run hides it.
    Run(ID_VIEW_VERIFY);
    EXPECT_FALSE(bar->IsBarVisible());
}

TEST_F(VerifyWindowTest, SettingsAreSavedAndReloadedOnTheLoadSaveMessage) {
    Make(3);
    VerifySession* s = bar->View()->Session();
    s->Settings().viewTheta = 123;
    s->CLine().showRapid = 0;
    // The first number selects the direction: 1 saves and 0 loads. The message is handled before
    // the call returns, so the file can be read at once.
    ui::send_window_message(bar->View(), ui::UWM_LOAD_SAVE_SETTINGS, 1, 0);
    const platform::ProfileFile profile(folder.File("App.ini"));
    EXPECT_EQ(profile.GetString("Verify", "ViewTheta"), "123");
    EXPECT_EQ(profile.GetString("VerifyCLine", "ShowRapid"), "0");
    profile.WriteString("Verify", "ViewTheta", "42");
    profile.WriteString("Verify", "PlayerType", "2");
    ui::send_window_message(bar->View(), ui::UWM_LOAD_SAVE_SETTINGS, 0, 0);
    EXPECT_DOUBLE_EQ(s->Settings().viewTheta, 42);
    EXPECT_EQ(s->Settings().playerType, PLAYER_CENTERLINE);
    EXPECT_NE(s->CenterLine(), nullptr);
}

// The window is made while the application starts; a reload that comes
// later (leaving the control-panel emulation) takes a changed player type
// and replays, one during start-up only reads the settings.
TEST_F(VerifyWindowTest, AReloadSwitchesToTheStoredPlayerTypeOnceStartUpIsOver) {
    for (const bool stillStarting : {false, true}) {
        SCOPED_TRACE(stillStarting);
        starting = true;
        Make(3);
        VerifySession* s = bar->View()->Session();
        Settle();
        // The second round starts from the type that the first one stored, so the type to switch
        // to is worked out from the session and not fixed.
        const int other = s->Settings().playerType == PLAYER_SOLID ? PLAYER_CENTERLINE : PLAYER_SOLID;
        platform::ProfileFile(folder.File("App.ini")).WriteString("Verify", "PlayerType", std::to_string(other));
        // Kept for comparing addresses and not followed, since the reload may have replaced the
        // player.
        const CVerifyPlayer* before = s->Player();
        starting = stillStarting;
        ui::send_window_message(bar->View(), ui::UWM_LOAD_SAVE_SETTINGS, 0, 0);
        EXPECT_EQ(s->Settings().playerType, other);
        if (stillStarting) {
            EXPECT_EQ(s->Player(), before);
        } else {
            EXPECT_NE(s->Player(), before);
            // A new player is opened only by the replay request.
            QApplication::processEvents();
            EXPECT_TRUE(s->Player()->IsOpened());
        }
        // The next round needs a new bar in the same frame. Until Make fills the list again, the
        // commands still belong to the deleted bar, so none may run in between.
        delete bar;
        bar = nullptr;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Also when the test list is taken, which runs without the test's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Comes after the application object, whose constructor on Unix takes the locale from the
    // environment.
    platform::keep_c_text_rules();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
