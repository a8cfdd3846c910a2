// The main frame on its own: its private messages from other threads, the
// machine-button timer, its layout in the profile, the input and output
// picture caches, and the door a second start knocks at.

#include <QGuiApplication>
#include <QDialog>
#include <QLocalSocket>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <atomic>
#include <thread>
#include <vector>

#include "control/kernel/machine/control.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/frame/custom_stat_bar.h"
#include "control/panels/frame/frame_art.h"
#include "control/panels/toolbars/tool_bar_ex.h"
#include "control/frame/app_state.h"
#include "control/frame/app_strings.h"
#include "control/frame/bitmap_cache.h"
#include "control/frame/frame_host.h"
#include "control/frame/instance_channel.h"
#include "control/frame/main_frame.h"
#include "control/services/language/language_file.h"
#include "control/services/tests/test_files.h"
#include "ui/controls/control_id.h"
#include "platform/profile/profile.h"
#include "ui/messages/message_ids.h"
#include "ui/resources/bitmap_registry.h"

namespace frame_test {

namespace fs = std::filesystem;
using shell::testing::write_text;

// Stands in for the program around the frame. The frame reads and writes the state word through
// the interface, while the tests set or check the same members directly; closed counts how often
// the frame reported its closing.
class FakeHost : public FrameHost {
public:
    uint32_t AppState() const override { return state; }
    // Switches just the given bits and leaves the others as they are: with state 5, turning bit 4
    // off leaves 1.
    void SetAppState(uint32_t bits, bool on) override { state = on ? state | bits : state & ~bits; }
    ControlContext* Context() const override { return context; }
    int Edition() const override { return 0; }
    std::string ProfilePath() const override { return profile; }
    bool ELearning() const override { return false; }
    void FrameClosed() override { ++closed; }

    uint32_t state = 0;
    ControlContext* context = nullptr;
    std::string profile;
    int closed = 0;
};

// Gives each test a created but not yet shown frame, with its own profile in a temporary folder
// and its own control context.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        panels::register_frame_bitmaps();
        platform::profile_cache_clear();
        // The profile path and the context must be in the host before the frame is built, so that
        // they are there for whatever the frame asks during construction and OnCreate.
        host.profile = (folder / "App.ini").string();
        host.context = &context;
        frame = std::make_unique<CMainFrame>(host);
        ASSERT_TRUE(frame->OnCreate());
        // These three commands only record their number, so a test can see what the frame ran
        // without anything being switched. The casts give the braced list one element type.
        for (unsigned id : {unsigned{ID_QUICK_RUN}, unsigned{ID_OUTPUT_FIRST}, ID_OUTPUT_FIRST + 1u})
            frame->SetCommand(id, {[this, id] { commands.push_back(id); }, {}, {}});
    }

    // Members are destroyed in reverse order: the frame goes while the host, the context and the
    // folder it works with still exist.
    shell::testing::TempDir folder;
    FakeHost host;
    ControlContext context;
    std::unique_ptr<CMainFrame> frame;
    std::vector<unsigned> commands;
};

TEST_F(FrameTest, OtherThreadsSetTheStatusTextAndHaveFunctionsCalledOnTheUserInterfaceThread) {
    // set_status_text takes no frame, so this registration tells it where to show the text. It is
    // undone at the end because the frame dies with the test.
    set_app_main_frame(frame.get());
    std::atomic<bool> done{false};
    std::thread worker([&] {
        set_status_text("Homing the Z axis");  // waits until shown
        done = true;
    });
    // The worker is blocked until this thread handles its message, so events must be processed
    // here first; joining straight away would hang both threads.
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
    worker.join();
    EXPECT_EQ(frame->StatusBar()->PaneText(0), "Homing the Z axis");

    // Static because the function travels as a plain pointer: a lambda that captured locals could
    // not be converted to one.
    static std::atomic<std::thread::id> calledOn;
    static std::atomic<uintptr_t> argument;
    auto function = +[](ui::WParam w) {
        calledOn = std::this_thread::get_id();
        // Stored last: once the wait below sees 42, the thread id has been written too.
        argument = w;
    };
    std::thread poster([&] {
        ui::post_window_message(frame.get(), ui::UWM_CALL_IN_UI_THREAD, 42, reinterpret_cast<ui::LParam>(function));
    });
    // Posting does not wait for an answer, so this join needs no event processing; the message
    // stays queued until the next line runs the loop.
    poster.join();
    QTRY_COMPARE_WITH_TIMEOUT(argument.load(), uintptr_t{42}, 5000);
    EXPECT_EQ(calledOn.load(), std::this_thread::get_id());
    set_app_main_frame(nullptr);
}

TEST_F(FrameTest, CommandsAndTheIdlePrompt) {
    // A result of 0 means the command was handled, 1 that nobody took it.
    EXPECT_EQ(ui::send_window_message(frame.get(), ui::WM_COMMAND, ui::make_wparam(ID_QUICK_RUN, 0), 0), 0);
    EXPECT_EQ(commands, std::vector<unsigned>{ID_QUICK_RUN});
    EXPECT_EQ(ui::send_window_message(frame.get(), ui::WM_COMMAND, ui::make_wparam(31234, 0), 0), 1);  // nobody's
    frame->ShowIdlePrompt();
    EXPECT_EQ(frame->StatusBar()->PaneText(0), "Ready");
    // Toolbar buttons without a part behind them stay disabled; Stop works.
    frame->UpdateCommandStates();
    EXPECT_FALSE(frame->ActionFor(ID_RUN)->isEnabled());
    EXPECT_TRUE(frame->ActionFor(ID_STOP)->isEnabled());
    context.stopCode = STOP_NONE;
    frame->ActionFor(ID_STOP)->trigger();
    EXPECT_EQ(context.stopCode, STOP_OPERATOR);
}

TEST_F(FrameTest, AToggleInputSwitchesItsOutputOnlyWhenItChangesToTheOtherState) {
    context.outputMap.resize(2);
    // Input 5 toggles output 7, yet the command expected below is ID_OUTPUT_FIRST + 1: it follows
    // the index in the map, not the output's number.
    context.outputMap[1].mapTo = 7;
    context.outputMap[1].controlInput = 5;
    frame->OnTimer();  // the first tick only records the inputs

    // Plays one timer tick with the given readings. The list is emptied first so the result holds
    // this tick's commands alone, and events are processed in case a command comes through the
    // queue. The recorder switches nothing, so the output stays as passed in.
    auto tick = [&](bool input, bool output) {
        context.inputs.Set(5, input);
        context.outputs.Set(7, output);
        commands.clear();
        frame->OnTimer();
        QCoreApplication::processEvents();
        return commands;
    };
    EXPECT_EQ(tick(true, false), std::vector<unsigned>{ID_OUTPUT_FIRST + 1});  // pressed: output goes on
    EXPECT_TRUE(tick(true, false).empty());                                    // held: no change
    EXPECT_TRUE(tick(false, false).empty());                                   // released, output already off
    EXPECT_TRUE(tick(true, true).empty());                                     // pressed, output already on
    host.state = APP_STARTING;
    // The input changes here and differs from the output, so neither a held button nor a matching
    // output explains the empty result.
    EXPECT_TRUE(tick(false, true).empty());  // nothing while starting
}

TEST_F(FrameTest, TheMachineStartButtonRunsOnlyWhenTheFrameIsInFrontAndIdle) {
    frame->show();
    frame->activateWindow();
    // The window system activates windows in its own time, and the start button counts only with
    // the frame in front.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    context.inputs.Set(124, true);
    frame->OnTimer();
    EXPECT_EQ(commands, std::vector<unsigned>{ID_QUICK_RUN});
    commands.clear();
    context.runFlags = RUN_RUNNING;
    frame->OnTimer();
    EXPECT_TRUE(commands.empty());
}

TEST_F(FrameTest, CloseIsRefusedWhileRunningOrInTheWizardAndOtherwiseSavesTheLayout) {
    context.runFlags = RUN_RUNNING;
    EXPECT_FALSE(frame->close());
    context.runFlags = 0;
    host.state = APP_WIZARD_OPEN;
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(host.closed, 0);
    host.state = 0;
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(host.closed, 1);
    // Drops the values held in memory, so the check reads what closing wrote to the file. The
    // default of 0 makes a missing entry fail.
    platform::profile_cache_clear();
    EXPECT_EQ(platform::get_private_profile_int("Defaults", "WindowStateVersion", 0, host.profile), 1);
}

TEST_F(FrameTest, TheLayoutComesBackAsItWasSaved) {
    frame->show();
    frame->setGeometry(40, 50, 700, 500);
    frame->AtcToolBar()->hide();
    frame->SaveLoadLayout(true);
    // Taken from the frame rather than from the numbers above, as the platform may have adjusted
    // them.
    const QRect saved = frame->geometry();

    // A second frame on the same host reads the same profile, as the next start of the program
    // would.
    CMainFrame again(host);
    ASSERT_TRUE(again.OnCreate());
    again.SaveLoadLayout(false);
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(again.geometry(), saved);
    EXPECT_FALSE(again.AtcToolBar()->isVisible());
    // Loading leaves the restoring bit set; it is the later idle refresh that clears it.
    EXPECT_NE(host.state & APP_RESTORING_LAYOUT, 0u);
    again.OnIdleRefresh(6);
    EXPECT_EQ(host.state & APP_RESTORING_LAYOUT, 0u);
}

TEST_F(FrameTest, ADamagedLayoutRestoresTheDefaults) {
    // QRect's right and bottom are inclusive: an area 1920 wide from x = 0 has right() 1919, hence
    // the + 1 in the size expected below.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    for (const char* placement :
         {"garbage", "1,2,3", "0,1,-1,-1,-1,-1,10,10,5,5", "0,1,-1,-1,-1,-1,90000,90000,91000,91000"}) {
        SCOPED_TRACE(placement);
        write_text(host.profile, std::string("[WindowSettings]\nMainWindowPos=") + placement +
                                     "\n[TBMain-Summary]\nBars=2\nState=bm90IGEgc3RhdGU=\n");
        // The file was just rewritten, so the placement of the previous round must not be served
        // from memory.
        platform::profile_cache_clear();
        CMainFrame restored(host);
        ASSERT_TRUE(restored.OnCreate());
        restored.SaveLoadLayout(false);
        // The default fills the work area (the platform may move it by its frame's width).
        EXPECT_EQ(restored.geometry().size(), QSize(work.right() + 1, work.bottom() + 1));
        EXPECT_LE(restored.geometry().left(), work.left() + 10);
        EXPECT_TRUE(restored.StandardToolBar()->isVisible());
    }
}

TEST_F(FrameTest, PicturesOfInputsAndOutputsAreLoadedOnceAndKeptByName) {
    QImage picture(22, 22, QImage::Format_RGB32);
    picture.fill(QColor(0xC0, 0xC0, 0xC0));
    picture.setPixel(3, 3, qRgb(255, 0, 0));
    ui::register_bitmap(4711, picture);
    const std::string file = (folder / "Lamp.png").string();
    picture.save(QString::fromStdString(file));

    int first = -1, again = -1, fromFile = -1, missing = 0;
    EXPECT_EQ(frame->GetInputBitmap(4711L, first), 0);  // loaded now
    EXPECT_EQ(frame->GetInputBitmap(4711L, again), 1);  // held already
    EXPECT_EQ(first, again);
    EXPECT_EQ(frame->GetInputBitmap(file, fromFile), 0);
    // Indexes follow the order of loading: the file is the second picture in the input cache,
    // right after the registered one.
    EXPECT_EQ(fromFile, first + 1);
    EXPECT_EQ(frame->GetOutputBitmap(file, missing), 0);
    EXPECT_NE(missing, fromFile);  // each cache keeps its own list
    // A failed load also returns 0, just like a first load; only the index of -1 tells them apart.
    // The variable held a valid index before, so the call must have written it.
    EXPECT_EQ(frame->GetInputBitmap((folder / "none.png").string(), missing), 0);
    EXPECT_EQ(missing, -1);

    BitmapCache cache(4711, 22);
    ASSERT_EQ(cache.ImageCount(), 1);
    const QImage shown = cache.Image(0).toImage();
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);  // light grey is transparent
    EXPECT_EQ(qAlpha(shown.pixel(3, 3)), 255);
    // The registry outlives the fixture, so picture 4711 would otherwise still be there for later
    // tests.
    ui::unregister_bitmaps();
}

TEST_F(FrameTest, ComponentDialogsAreTranslatedWhileTheyExist) {
    shell::testing::TempDir program;
    write_text(program / "Language.INI", "[General]\r\nApplicationLanguage=TST\r\n");
    write_text(program / "MIVO.TST", "[DlgToolMatrlTypeLathe]\r\n&Close=&Fermer\r\n");
    platform::profile_cache_clear();
    // The path carries no extension: Language.INI beside it names TST, which leads to the texts in
    // MIVO.TST.
    ASSERT_EQ(shell::init_language((program / "MIVO").string()), 1);

    auto makeDialog = [] {
        auto* dialog = new QDialog;
        auto* close = new QPushButton("&Close", dialog);
        ui::set_control_id(close, 1);
        return dialog;
    };
    QDialog* other = makeDialog();
    ui::send_window_message(frame.get(), CMainFrame::kCopyDataMessage, 99999, 0, other);  // not a known dialog
    EXPECT_EQ(ui::find_control_as<QPushButton>(other, 1)->text(), "&Close");
    // The number selects the dialog's section of the language file: 32869 leads to
    // DlgToolMatrlTypeLathe, where 99999 above matched nothing.
    ui::send_window_message(frame.get(), CMainFrame::kCopyDataMessage, 32869, 0, other);
    EXPECT_EQ(ui::find_control_as<QPushButton>(other, 1)->text(), "&Fermer");
    delete other;

    // A request whose dialog is gone before the frame gets to it changes nothing.
    QDialog* gone = makeDialog();
    ui::post_window_message(frame.get(), CMainFrame::kCopyDataMessage, 32869, 0, gone);
    // Deleted while the request is still queued, so the frame must notice that the dialog is gone
    // before touching it.
    delete gone;
    QCoreApplication::processEvents();
    shell::reset_language();
}

TEST(ActivationChannel, OnlyTheActivateRequestBringsTheWindowForward) {
    shell::testing::TempDir runtime;
    const std::string path = (runtime / "frame.socket").string();
    int activations = 0;
    ActivationServer server([&] { ++activations; });
    ASSERT_TRUE(server.Listen(path));

    EXPECT_TRUE(request_activation(path));
    // The request returns once it is sent; the callback runs only when this thread's event loop
    // lets the server read it.
    QTRY_COMPARE_WITH_TIMEOUT(activations, 1, 5000);

    QLocalSocket other;
    other.connectToServer(QString::fromStdString(path));
    ASSERT_TRUE(other.waitForConnected(1000));
    other.write("shutdown\n");
    other.waitForBytesWritten(1000);
    // Nothing signals a request that was ignored, so the server gets a fixed time to read it
    // before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(activations, 1);

    server.Close();
    // A false result tells a second start that no running program answered, whether the server has
    // closed or, as below, never existed.
    EXPECT_FALSE(request_activation(path));
    EXPECT_FALSE(request_activation((runtime / "nobody.socket").string()));
}

}  // namespace frame_test
