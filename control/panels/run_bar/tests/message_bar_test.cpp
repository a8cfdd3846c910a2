// The message bar as the run message window over the simulated mill: status
// texts, the pause with its interlock watch, Continue by F5, Stop, the return
// to the pause position, and sends from another thread while the
// user-interface thread waits.
#include <QKeyEvent>
#include <QPushButton>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

#include "control/kernel/tests/run_test_support.h"
#include "control/panels/run_bar/btn_message.h"
#include "control/panels/run_bar/dlg_msg.h"
#include "control/panels/run_bar/ident_line.h"
#include "control/panels/run_bar/message_fit.h"
#include "control/panels/run_bar/pause_check.h"
#include "control/panels/run_bar/qt_run_host.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {

TEST(MessageButton, RepeatedTextDoesNotRepaintAndLineBreakSwitchesFont) {
    CBtnMessage button;
    button.resize(400, 40);
    button.SetMessage("Running", 1);
    const int changes = button.Changes();
    button.SetMessage("Running", 1);
    EXPECT_EQ(button.Changes(), changes);
    EXPECT_EQ(button.BackColour(), QColor(255, 255, 128));
    button.SetMessage("two\nlines", 3);
    EXPECT_TRUE(button.TwoLines());
    EXPECT_EQ(button.TextColour(), QColor(255, 255, 0));
    EXPECT_EQ(button.BackColour(), QColor(255, 0, 0));
    button.SetMessage("one line", 0);
    EXPECT_FALSE(button.TwoLines());
}

TEST(MessageButton, ALongMessageWrapsWholeWordsOrIsShortenedAfterAWordWithTheWholeTextAsTip) {
    const QString text =
        "Starting at line 120: check that the tool is at the correct position if you continue - Press F5 to Continue";
    CBtnMessage button;
    button.resize(620, 34);
    button.show();  // sizes reach a hidden widget only when it is shown
    button.SetMessage(text, 1);
    EXPECT_FALSE(button.Fitted().shortened);
    EXPECT_EQ(button.Fitted().text, text);
    EXPECT_TRUE(button.Fitted().flags & Qt::TextWordWrap);
    EXPECT_TRUE(button.toolTip().isEmpty());

    // Far too narrow: whole words and an ellipsis, and the tip tells the rest.
    button.resize(120, 20);
    const FittedMessage& fitted = button.Fitted();
    ASSERT_TRUE(fitted.shortened);
    EXPECT_TRUE(fitted.text.endsWith(QChar(0x2026)));
    const QString kept = fitted.text.chopped(1);
    EXPECT_TRUE(text.startsWith(kept) && (kept.isEmpty() || text.at(kept.size()) == ' ')) << kept.toStdString();
    EXPECT_EQ(button.toolTip(), text);

    // A short text stays on one line.
    button.resize(620, 34);
    button.SetMessage("Running", 1);
    EXPECT_TRUE(button.Fitted().flags & Qt::TextSingleLine);
    EXPECT_TRUE(button.toolTip().isEmpty());
}

TEST(MessageButton, ColourSchemesNeedAllFourNumbers) {
    EXPECT_FALSE(CBtnMessage::ParseColours("1,2,3").has_value());
    const auto parsed = CBtnMessage::ParseColours("255,65280,16711680,0");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(CBtnMessage::FromColorRef((*parsed)[1]), QColor(0, 255, 0));
}

TEST(IdentificationLine, KindByControllerModelAndDrives) {
    struct Case {
        MachineIdentity machine;
        const char* kind;
    };
    const Case cases[] = {
        {{true, "ORVALO", 9, "", ""}, "Simulation"},
        {{false, "vemmo", 9, "", ""}, "On-Line"},
        {{false, "Pellwick", 8, "", ""}, "High Performance Drives"},
        {{false, "Pellwick", 7, "", ""}, "Standard Drives"},
    };
    for (const Case& c : cases) EXPECT_EQ(machine_kind(c.machine), c.kind) << c.machine.modelName;
    EXPECT_EQ(identification_line("On-Line", {false, "ORVALO", 0, "Orvalo 3300", "A17"}, ""),
              "[On-Line] Orvalo 3300: A17");
}

TEST(PauseRules, StopCodesThatLeaveThePauseStanding) {
    for (int code = 0; code < 40; ++code) {
        const bool survives = code == 0 || code == 3 || code == 4 || code == 23;
        EXPECT_EQ(pause_survives_stop_code(code), survives) << code;
    }
}

// While it lives the manual clock no longer jumps when something sleeps
// but moves on with real time (ten times as fast).
class RealTimeClock {
public:
    explicit RealTimeClock(platform::ManualClock& clock) : clock_(clock) {
        clock_.set_auto_advance(false);
        ticker_ = std::thread([this] {
            while (!stop_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                clock_.advance(10);
            }
        });
    }
    ~RealTimeClock() {
        stop_ = true;
        ticker_.join();
        clock_.set_auto_advance(true);
        clock_.advance(1000);  // releases whoever began a nap meanwhile
    }

private:
    platform::ManualClock& clock_;
    std::atomic<bool> stop_{false};
    std::thread ticker_;
};

class MessageBarTest : public run_test::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        StartMill();
        bar = std::make_unique<CDlgMsg>(ctx);
        bar->CreateBar();
        bar->soundPath = "data/Pause.wav";
        bar->playSound = [this](const std::string& path) { sounds.push_back(path); };
        qtHost = std::make_unique<QtRunHost>();
        qtHost->SetBar(bar.get());
        run_set_host(qtHost.get());
        bar->show();
    }
    void TearDown() override {
        // A test that failed half-way must not leave a run behind: the run
        // thread keeps the host it started with.
        if (ctx && ctx->HasRunFlags(RUN_RUNNING)) {
            if (bar->Paused()) bar->OnStop();
            ctx->stopCode = STOP_OPERATOR;
            ctl_abort(ctx);
            EXPECT_TRUE(WaitRunEnd()) << "the run did not end";
        }
        run_set_host(nullptr);
        qtHost.reset();
        bar.reset();
        RunFixture::TearDown();
    }
    void Key(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(bar.get(), &press);
    }
    // Pumps as the program's waits do until `done`, for at most ten real
    // seconds (the machine's clock is simulated and runs much faster).
    template <typename F>
    bool PumpUntil(F done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (qtHost->PumpMessages() == RunHost::Pumped::Nothing) qtHost->IdleProcessing();
        }
        return true;
    }
    bool WaitRunEnd() {
        return PumpUntil([&] { return !ctx->HasRunFlags(RUN_RUNNING); });
    }
    // The run started with run_program, to its end.
    RunOutcome Finish() {
        EXPECT_TRUE(WaitRunEnd());
        return run_last_outcome();
    }
    bool WaitStand() {
        return PumpUntil([&] {
            ctl_update_positions(ctx);
            return ctl_moving_axes(ctx, 0xF) == 0;
        });
    }
    // Runs a program that pauses (M0) at X1 before it goes on to X5; true
    // once the pause shows.
    bool RunToPause() {
        Load("G0 X1\nM0\nG0 X5\nM30\n");
        run_program(ctx, &document);
        return PumpUntil([&] { return bar->StopButton()->isVisible(); });
    }
    // Jogs X to `x` during the pause; true once the machine stands.
    bool JogAwayTo(double x) {
        const double to[4] = {x, 0, 0, 0};
        ctl_move_to(ctx, to, 600);
        return WaitStand();
    }
    // The door switch is input 1 of the simulated machine, the emergency
    // stop input 0.
    void Input(int n, bool on) {
        ctx->inputs.Set(n, on);
        ctl_poll(ctx);
    }
    void Door(bool open) { Input(1, open); }
    std::string Shown() { return bar->MessageButton()->Shown().toStdString(); }

    std::unique_ptr<CDlgMsg> bar;
    std::unique_ptr<QtRunHost> qtHost;
    std::vector<std::string> sounds;
};

TEST_F(MessageBarTest, QueryAndStatusFromTheRunThreadsSide) {
    intptr_t answer = 0;
    std::atomic<bool> sent{false};
    std::thread other([&] {
        answer = qtHost->Send(UWM_RUN_QUERY, 0, 0);
        qtHost->Send(UWM_RUN_STATUS, 2, reinterpret_cast<intptr_t>("Drilling"));
        sent = true;
    });
    const bool answered = PumpUntil([&] { return sent.load(); });
    other.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answer, RUN_QUERY_ANSWER);
    EXPECT_EQ(Shown(), "Drilling");
    EXPECT_EQ(bar->MessageButton()->BackColour(), QColor(255, 120, 120));
}

// Other windows reach the bar by window messages: the query, and the first
// restore of the layout, which builds the identification line (once).
TEST_F(MessageBarTest, WindowMessagesAnswerTheQueryAndBuildTheIdentificationLineOnce) {
    EXPECT_EQ(ui::send_window_message(bar.get(), UWM_RUN_QUERY, 0, 0), RUN_QUERY_ANSWER);
    ui::send_window_message(bar.get(), ui::UWM_SAVE_LAYOUT, 1, 0);  // a save builds nothing
    EXPECT_EQ(bar->IdentificationLine(), "");
    ui::send_window_message(bar.get(), ui::UWM_SAVE_LAYOUT, 0, 0);
    EXPECT_EQ(bar->IdentificationLine().rfind("[Simulation] ", 0), 0u) << bar->IdentificationLine();
    EXPECT_EQ(Shown(), bar->IdentificationLine());
    bar->SetIdentificationLine("kept");
    ui::send_window_message(bar.get(), ui::UWM_SAVE_LAYOUT, 0, 0);
    EXPECT_EQ(Shown(), "kept");
}

// The run start check: the door blocks, the 250 ms watch notices it closed,
// F5 continues.
TEST_F(MessageBarTest, StartWithDoorOpenWaitsUntilClosedThenF5Continues) {
    Door(true);
    Load("G0 X1\nG0 X2\nM30\n");
    run_program(ctx, &document);
    ASSERT_TRUE(ctx->HasRunFlags(RUN_RUNNING));
    EXPECT_TRUE(ctx->HasRunFlags(RUN_PAUSED));
    EXPECT_TRUE(app_paused());
    EXPECT_EQ(Shown(), "Unable to continue until the Shield is closed.");
    EXPECT_EQ(bar->MessageButton()->TextColour(), QColor(255, 255, 0));
    EXPECT_EQ(bar->MessageButton()->BackColour(), QColor(255, 0, 0));
    EXPECT_FALSE(bar->ContinueButton()->isVisible());
    EXPECT_TRUE(bar->StopButton()->isVisible());
    Key(Qt::Key_F5);  // refused while the door is open
    EXPECT_TRUE(ctx->HasRunFlags(RUN_PAUSED));

    Door(false);
    ASSERT_TRUE(PumpUntil([&] { return bar->ContinueButton()->isVisible(); }));  // by the watch's timer
    EXPECT_EQ(Shown(), "Program Paused - Press F5 to Continue");
    EXPECT_TRUE(ctx->HasRunFlags(RUN_PAUSED));
    Key(Qt::Key_F5);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_PAUSED));
    EXPECT_FALSE(app_paused());
    EXPECT_FALSE(bar->StopButton()->isVisible());
    EXPECT_EQ(Finish().stopCode, STOP_NORMAL);
    EXPECT_NEAR(At(0), 2.0, 1e-6);
    EXPECT_TRUE(sounds.empty());  // a start check is no pause of the program
}

TEST_F(MessageBarTest, BlockedStartsShowWhatBlocksAndRunOnceReleased) {
    struct Case {
        std::vector<int> inputs;
        std::string text;
    };
    const Case cases[] = {
        {{0}, "Unable to continue until the E-Stop is released."},
        {{0, 1}, "Unable to continue until the E-Stop is released.\nUnable to continue until the Shield is closed."},
    };
    for (const Case& c : cases) {
        for (int n : c.inputs) Input(n, true);
        Load("G0 X1\nM30\n");
        run_program(ctx, &document);
        EXPECT_TRUE(ctx->HasRunFlags(RUN_PAUSED)) << c.text;
        EXPECT_EQ(Shown(), c.text);
        EXPECT_EQ(bar->MessageButton()->TwoLines(), c.inputs.size() > 1);
        EXPECT_FALSE(bar->ContinueButton()->isVisible());
        for (int n : c.inputs) Input(n, false);
        bar->OnContinue();
        EXPECT_FALSE(ctx->HasRunFlags(RUN_PAUSED)) << c.text;
        EXPECT_EQ(Finish().stopCode, STOP_NORMAL) << c.text;
        Input(0, false);
    }
}

TEST_F(MessageBarTest, StartWithNothingBlockingRunsAtOnceAndShowsTheIdleLineAfter) {
    bar->SetIdentificationLine("[Simulation] Mill: 42");
    Load("G0 X1\nM30\n");
    run_program(ctx, &document);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_PAUSED));
    EXPECT_FALSE(bar->Paused());
    EXPECT_EQ(Shown(), "Running 'test.nc'");
    EXPECT_EQ(Finish().stopCode, STOP_NORMAL);
    EXPECT_EQ(Shown(), "[Simulation] Mill: 42");
    EXPECT_NEAR(At(0), 1.0, 1e-6);
}

// The run thread hands the end of the run over while the user-interface
// thread waits for RUN_RUNNING to clear, once in the program's own wait and
// once inside a nested event loop (as under a modal dialog).
TEST_F(MessageBarTest, TheEndOfARunCompletesOnTheUserInterfaceThread) {
    struct Seen {
        std::thread::id thread;
        int calls = 0;
    } seen;
    const auto finish = [](ControlContext*, int, void* data) {
        auto* s = static_cast<Seen*>(data);
        s->thread = std::this_thread::get_id();
        ++s->calls;
    };
    Load("G0 X1\nG0 X0\nM30\n");
    ASSERT_EQ(run_start(ctx, finish, &seen), 1);
    ASSERT_TRUE(WaitRunEnd());
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.thread, std::this_thread::get_id());

    ASSERT_EQ(run_start(ctx, finish, &seen), 1);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ctl_update_positions(ctx);  // as the position readout's thread does
        if (!ctx->HasRunFlags(RUN_RUNNING)) loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // the bound
    loop.exec();
    EXPECT_FALSE(ctx->HasRunFlags(RUN_RUNNING));
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.thread, std::this_thread::get_id());
}

TEST_F(MessageBarTest, ProgramPauseThenStopEndsTheRunWithTheOperatorCode) {
    ASSERT_TRUE(RunToPause());
    EXPECT_EQ(Shown(), "Pause at Line 2 - Press F5 to Continue");
    EXPECT_TRUE(bar->ContinueButton()->isVisible());
    EXPECT_EQ(sounds, std::vector<std::string>{"data/Pause.wav"});
    bar->StopButton()->click();
    EXPECT_EQ(Finish().stopCode, STOP_OPERATOR);
    EXPECT_NEAR(At(0), 1.0, 1e-6);
}

TEST_F(MessageBarTest, AStatusTextWithExclamationMarkPausesTheRun) {
    Load("G0 X1\nM70 (Check the vise!)\nG0 X2\nM30\n");
    run_program(ctx, &document);
    ASSERT_TRUE(PumpUntil([&] { return bar->Paused(); }));
    EXPECT_TRUE(ctx->HasRunFlags(RUN_PAUSED));
    EXPECT_EQ(Shown(), "Check the vise! - Press F5 to Continue");
    Key(Qt::Key_F5);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_PAUSED));
    EXPECT_EQ(Finish().stopCode, STOP_NORMAL);
    EXPECT_NEAR(At(0), 2.0, 1e-6);
}

// A fault during a pause (here a lost connection) ends it without resuming;
// an emergency stop leaves it standing.
TEST_F(MessageBarTest, StopCodesDuringAPauseEndItOrLeaveItStanding) {
    ASSERT_TRUE(RunToPause());
    ctx->stopCode = STOP_ESTOP;
    bar->RefreshPause();
    EXPECT_TRUE(bar->Paused());
    ctx->stopCode = STOP_COMM_ERROR;
    ASSERT_TRUE(PumpUntil([&] { return !bar->Paused(); }));  // at the next tick
    EXPECT_FALSE(bar->StopButton()->isVisible());
    EXPECT_EQ(Finish().stopCode, STOP_COMM_ERROR);
    EXPECT_NEAR(At(0), 1.0, 1e-6);
}

// Jogged away during the pause: Continue asks the resume dialog, moves the
// axes back and resumes only once the machine stands at the pause position,
// however long the return takes (here 2 inches at feed 30: four seconds).
TEST_F(MessageBarTest, ContinueAfterJoggingAwayReturnsAndWaitsUntilTheMachineStands) {
    bool dialogShown = false;
    bar->resumeDialog = [&](const std::array<double, 4>& resume) {
        EXPECT_NEAR(resume[0], 1.0, 1e-9);
        return dialogShown = true;
    };
    ASSERT_TRUE(RunToPause());
    ASSERT_TRUE(JogAwayTo(3.0));
    ASSERT_NEAR(At(0), 3.0, 1e-6);
    Key(Qt::Key_F5);
    EXPECT_TRUE(dialogShown);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_PAUSED));
    EXPECT_EQ(ctl_moving_axes(ctx, 0xF), 0);
    EXPECT_NEAR(At(0), 1.0, 0.002);
    EXPECT_EQ(Finish().stopCode, STOP_NORMAL);
    EXPECT_NEAR(At(0), 5.0, 1e-6);
}

// Stop pressed while the axes return: the run ends, nothing resumes. The
// clock is driven in real time here, so that the return move (two inches
// at feed 30) is still under way when Stop comes.
TEST_F(MessageBarTest, StopDuringTheReturnMoveEndsTheRun) {
    bar->resumeDialog = [&](const std::array<double, 4>&) {
        QTimer::singleShot(0, bar.get(), [&] { bar->StopButton()->click(); });
        return true;
    };
    ASSERT_TRUE(RunToPause());
    ASSERT_TRUE(JogAwayTo(3.0));
    {
        RealTimeClock realTime(manualClock);
        bar->OnContinue();
    }
    EXPECT_FALSE(bar->Paused());
    EXPECT_EQ(Finish().stopCode, STOP_OPERATOR);
    EXPECT_GT(At(0), 2.0);  // stopped on its way back
}

TEST_F(MessageBarTest, WithoutResumeDialogTheRunStaysPaused) {
    ASSERT_TRUE(RunToPause());
    ASSERT_TRUE(JogAwayTo(2.0));
    bar->OnContinue();
    EXPECT_TRUE(ctx->HasRunFlags(RUN_PAUSED));
    EXPECT_TRUE(bar->Paused());
    bar->OnStop();
    EXPECT_EQ(Finish().stopCode, STOP_OPERATOR);
}

}  // namespace
