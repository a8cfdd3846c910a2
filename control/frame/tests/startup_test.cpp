// Start-up of the control program on the sample mill, and the ways it ends
// early: no machine, the other edition's machine, a folder it cannot make,
// a controller that does not start, another instance already running.

#include <QTest>

#include "control/kernel/machine/control.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/frame/custom_stat_bar.h"
#include "control/panels/frame/frame_ids.h"
#include "control/frame/app_process_info.h"
#include "control/frame/app_state.h"
#include "control/frame/instance_channel.h"
#include "control/frame/main_frame.h"
#include "control/frame/tests/app_test_support.h"
#include "platform/process/self.h"
#include "platform/testing/eventually.h"

namespace app_test {
namespace {

using StartupTest = AppInstallation;

// Checks a first start from the deployed files up to the shut-down, in the order in which things
// come up.
TEST_F(StartupTest, ANewUserStartsOnTheSampleMillOfflineAndSeesTheMainWindow) {
    UseBaseEdition();
    CWVDR32App& app = StartedApp();

    // First start: the sample machine was deployed into the user's folders.
    EXPECT_TRUE(Shown("The initialization was finished successfully!"));
    // The machine description lands in the configuration folder, the model and the user's App.ini
    // in the data folder.
    EXPECT_TRUE(fs::exists(ConfigFolder() / "Machine.mcf"));
    EXPECT_TRUE(fs::exists(DataFolder() / "+SimMill3/Model.dat"));
    EXPECT_EQ(Setting(DataFolder() / "App.ini", "Settings", "ActiveModel"), "SimMill3");

    // The frame is up, titled from the machine description, idle.
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->objectName(), "MivoFRAME");
    EXPECT_EQ(frame->windowTitle(), "Zazi - SimMill3");
    EXPECT_EQ(frame->StatusBar()->PaneText(0), "Ready");
    // The starting flag must be cleared once the frame is up.
    EXPECT_EQ(app.AppState() & APP_STARTING, 0u);
    EXPECT_EQ(app_main_frame(), frame);

    // The simulated controller runs on the offline settings; the switch left RunOffline alone.
    ASSERT_NE(app.Context(), nullptr);
    EXPECT_EQ(app.Context()->kind, KIND_SIMULATION);
    EXPECT_EQ(app.Context()->description, "Simulated 3-axis mill");
    EXPECT_TRUE(app.Offline());
    // Offline, the machine's settings come from the simulation's own file. The command-line switch
    // holds for this run only, so RunOffline is not written.
    EXPECT_EQ(fs::path(app_settings().LayerAPath()).filename(), "MachineSim.ini");
    EXPECT_EQ(Setting(ConfigFolder() / "App.ini", "Settings", "RunOffline"), "<none>");
    // A simulated controller that starts leaves nothing to ask the operator.
    EXPECT_EQ(controllerPrompts, 0);

    // Process-level services: the emulation's folders, the process id, the log.
    EXPECT_TRUE(fs::is_directory(DataFolder() / "+SimMill3/FANUC21/PROGRAMS/PROGPATH"));
    platform::RegistryKey key(platform::RegistryRoot::CurrentUser, kProcessIdKey, true);
    // The base edition with the emulated control.
    EXPECT_EQ(key.QueryDword("MIVOFB"), static_cast<uint32_t>(platform::current_process_id()));
    EXPECT_NE(LogText().find("Initializing Logging Services"), std::string::npos);
    EXPECT_TRUE(fs::exists(activation_socket_path()));
    EXPECT_EQ(app.Templates().All().size(), 3u);

    app.ExitInstance();
    // Shutting down sets the exit event, saves the simulated machine's settings and gives up the
    // frame pointer.
    EXPECT_TRUE(platform::app_exit_event().is_set());
    EXPECT_NE(read_text(ConfigFolder() / "MachineSim.ini").find("[Settings]"), std::string::npos);
    EXPECT_EQ(app_main_frame(), nullptr);
}

// Starts without UseBaseEdition, so the 3D edition runs: its title differs, and it opens its
// machine window by itself.
TEST_F(StartupTest, TheSampleInstallationIsThe3DEditionWithItsMachineWindow) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), "Zazi 3D - SimMill3");
    machine3d::CCNC3DFrame* window = nullptr;
    // The machine window is picked out by type, since the MDI area may hold other sub-windows.
    for (QMdiSubWindow* w : frame->Client()->subWindowList())
        if (auto* f = dynamic_cast<machine3d::CCNC3DFrame*>(w)) window = f;
    ASSERT_NE(window, nullptr) << "opened at start";
    EXPECT_EQ(window->windowTitle(), "3D Image");
    // The sample's PELLION mill with its settings, ready for the tool.
    ASSERT_NE(machine3d::program_machine_model(), nullptr);
    EXPECT_NE(dynamic_cast<machine3d::CVirtualPellion*>(machine3d::program_machine_model().get()), nullptr);
    EXPECT_EQ(machine3d::program_machine_model()->State(), 3);
    EXPECT_EQ(machine3d::program_machine_model()->viseType, 1);
    EXPECT_NE(machine3d::program_machine_model()->MachineClump(), 0) << "the scene's machine was found";
    app.ExitInstance();
    // The model belongs to the run and must be gone after the shut-down.
    EXPECT_EQ(machine3d::program_machine_model(), nullptr);
}

TEST_F(StartupTest, IdleWorkKeepsTheStatusPanesCurrent) {
    CWVDR32App& app = StartedApp();
    CCustomStatBar* bar = app.MainFrame()->StatusBar();
    // Panes are looked up by command id, so the test does not depend on their order in the bar.
    const int homed = bar->CommandToIndex(panels::ID_INDICATOR_HOMED);
    // The idle work is called by hand, so the pane follows the flag without waiting for the
    // program to be idle: first not homed, then homed.
    app.RunIdleCycle();
    EXPECT_FALSE(bar->PaneEnabled(homed));
    app.Context()->runFlags.fetch_or(RUN_HOMED);
    app.RunIdleCycle();
    EXPECT_TRUE(bar->PaneEnabled(homed));
    // "%#I:%M %p": the hour without a leading zero.
    EXPECT_TRUE(QRegularExpression("^(1[0-2]|[1-9]):[0-5][0-9] (AM|PM)$")
                    .match(bar->PaneText(bar->CommandToIndex(panels::ID_INDICATOR_TIME)))
                    .hasMatch());
    app.ExitInstance();
}

// Leaves the files of the first start in place and starts again; an empty message list shows that
// nothing was deployed a second time.
TEST_F(StartupTest, ASecondStartDoesNotShowTheDeploymentMessageAgain) {
    StartedApp().ExitInstance();
    DestroyApps();
    // The exit event belongs to the whole process and stays set after a shut-down, so it is reset
    // or the second start would find it already set.
    platform::app_exit_event().reset();
    // Drops the first start's messages, among them the one about the deployment.
    presenter.shown.clear();
    CWVDR32App& again = StartedApp();
    EXPECT_TRUE(presenter.shown.empty()) << LastMessage();
    again.ExitInstance();
}

// Started without -OFFLINE, so the simulation is the operator's choice in the prompt and not a
// switch.
TEST_F(StartupTest, AControllerThatFailsCanBeSimulatedAndStaysSimulatedNextTime) {
    UseBaseEdition();
    write_text(MasterModelDat(), "[Model]\nMachineType=Zazi\nControllerType=NextMove\nAppName=Sim\n");
    // One answer is used per prompt: the retry fails and brings the second prompt, where
    // simulating ends the questions. That makes two prompts.
    controllerAnswers = {4, 3};  // Retry (fails again), then Simulate
    CWVDR32App& app = StartedApp({});
    EXPECT_EQ(controllerPrompts, 2);
    ASSERT_NE(app.Context(), nullptr);
    EXPECT_EQ(app.Context()->kind, KIND_SIMULATION);
    EXPECT_EQ(app.ControllerType(), 0);
    EXPECT_EQ(app.GetOfflineControllerType(), 4);
    EXPECT_EQ(fs::path(app_settings().LayerAPath()).filename(), "MachineSim.ini");
    // Unlike the switch, this choice is written down, so the next start simulates as well.
    EXPECT_EQ(Setting(ConfigFolder() / "App.ini", "Settings", "RunOffline"), "1");
    app.ExitInstance();
}

// Leaving at the prompt makes InitInstance return 0, and RunOffline stays unwritten because
// simulation was not chosen.
TEST_F(StartupTest, ExitInTheControllerPromptEndsTheStart) {
    UseBaseEdition();
    write_text(MasterModelDat(), "[Model]\nMachineType=Zazi\nControllerType=NextMove\n");
    controllerAnswers = {2};
    CWVDR32App& app = NewApp({});
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_EQ(controllerPrompts, 1);
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(Setting(ConfigFolder() / "App.ini", "Settings", "RunOffline"), "<none>");
}

// Each case spoils a fresh installation in one way and must end before there is a frame, with its
// own message as the last one shown.
TEST_F(StartupTest, StartsThatEndEarlySayWhy) {
    struct Case {
        const char* name;
        void (*prepare)(AppInstallation&);
        const char* message;
    } cases[] = {
        {"no machine", [](AppInstallation& t) { fs::remove_all(t.MasterData() / "+SimMill3"); },
         "No machine configurations available.  Unable to run. Install a machine configuration and try again."},
        {"emulation folder", [](AppInstallation& t) { write_text(t.MasterData() / "+SimMill3/FANUC21", "a file"); },
         "Cannot create Fanuc emulator folder!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The apps of the case before go first, since the folders they worked in are removed next.
        DestroyApps();
        fs::remove_all(DataFolder());
        fs::remove_all(MasterData());
        fs::create_directories(MasterData());
        // The sample is copied afresh, so the damage of one case does not reach the next, and the
        // cached profiles are dropped with the old files.
        fs::copy(fs::path(MIVO_DATA_DIR) / "+SimMill3", MasterData() / "+SimMill3", fs::copy_options::recursive);
        platform::profile_cache_clear();
        // The damage is done after the copy and before the start: the model is removed, or a plain
        // file takes the name of the folder to be made.
        c.prepare(*this);
        presenter.shown.clear();
        CWVDR32App& app = NewApp();
        EXPECT_EQ(app.InitInstance(), 0);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(app.MainFrame(), nullptr);
        app.ExitInstance();
    }
}

// The lathe edition starts as this one was started: offline, spindle off.
TEST_F(StartupTest, ALatheMachineStartsTheLatheEditionThroughTheLauncherAtExit) {
    // The model in the master folder names another program before the first start, so the deployed
    // machine is already one this edition does not run.
    write_text(MasterModelDat(), "[Model]\nMachineType=Divuz\nControllerType=Simulation\n");
    fs::create_symlink(platform::executable_folder() / "services_launch_probe", Program() / "Tolvane");
    CWVDR32App& app = NewApp({"-OFFLINE", "-DS"});
    EXPECT_EQ(app.InitInstance(), 0);
    // The start ends with 0, but the program name is already the other edition's and the flag
    // tells the shut-down to launch it.
    EXPECT_EQ(app.ProgramName(), "Divuz");
    EXPECT_NE(app.AppState() & APP_START_OTHER_PROGRAM, 0u);
    app.ExitInstance();
    const fs::path probe = Program() / "probe.out";
    EXPECT_TRUE(platform::testing::eventually([&] {
        QTest::qWait(5);
        return fs::exists(probe);
    }));
    // The first 33 characters hold the command (18), the name MivoAppMutex (12), their two line
    // ends and the first letter of the line after.
    EXPECT_EQ(read_text(probe).substr(0, 33), "Divuz -OFFLINE -DS\nMivoAppMutex\nl");
}

// Takes the environment by value, so the fixture's own stays as it was.
AppEnvironment LatheEdition(AppEnvironment environment) {
    environment.programName = "LATHE";
    return environment;
}

TEST_F(StartupTest, TheLatheEditionRunsALatheMachineOfAnyCase) {
    // The model says "lathe" and the program is called "LATHE"; they must count as the same
    // edition, with no restart asked for.
    write_text(MasterModelDat(), "[Model]\nMachineType=lathe\nControllerType=Simulation\n");
    CWVDR32App& app = NewAppIn(LatheEdition(Environment()));
    EXPECT_EQ(app.InitInstance(), 1) << LastMessage();
    EXPECT_EQ(app.ProgramName(), "LATHE");
    EXPECT_EQ(app.AppState() & APP_START_OTHER_PROGRAM, 0u);
    app.ExitInstance();
}

// The reverse hand-over: the lathe edition meets a mill and gives way before it makes a frame.
TEST_F(StartupTest, TheLatheEditionHandsAMillToZaziBeforeTheFrame) {
    write_text(MasterModelDat(), "[Model]\nMachineType=Zazi\nControllerType=Simulation\n");
    fs::create_symlink(platform::executable_folder() / "services_launch_probe", Program() / "Tolvane");
    CWVDR32App& app = NewAppIn(LatheEdition(Environment()));
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_EQ(app.ProgramName(), "Zazi");
    app.ExitInstance();
    const fs::path probe = Program() / "probe.out";
    EXPECT_TRUE(platform::testing::eventually([&] {
        QTest::qWait(5);
        return fs::exists(probe);
    }));
    // These 27 characters are the command (13), the mutex name (12) and their two line ends.
    EXPECT_EQ(read_text(probe).substr(0, 27), "Zazi -OFFLINE\nMivoAppMutex\n");
}

// No launcher is put in the program folder here, so starting it at exit fails.
TEST_F(StartupTest, WithoutTheLauncherTheOperatorIsToldToRestartByHand) {
    write_text(MasterModelDat(), "[Model]\nMachineType=Divuz\n");
    CWVDR32App& app = NewApp();
    EXPECT_EQ(app.InitInstance(), 0);
    app.ExitInstance();
    // rfind with position 0 tests for a beginning only; what follows the colon is the reason,
    // which the test leaves open.
    EXPECT_EQ(LastMessage().rfind("Error running Restart Helper App: ", 0), 0u) << LastMessage();
    EXPECT_NE(LastMessage().find("\nYou must manually restart the application."), std::string::npos);
}

// Both instances live in this one process, so the second must not take down what the first still
// uses.
TEST_F(StartupTest, ASecondStartBringsTheRunningWindowForwardAndLeavesIt) {
    CWVDR32App& first = StartedApp();
    CMainFrame* frame = first.MainFrame();
    // Minimised, so that being brought forward can be seen.
    frame->showMinimized();
    ASSERT_TRUE(frame->isMinimized());
    presenter.shown.clear();

    CWVDR32App& second = NewApp();
    EXPECT_EQ(second.InitInstance(), 0);
    EXPECT_EQ(LastMessage(), "Application Already Running");
    EXPECT_EQ(presenter.shown.size(), 1u);
    // The request reaches the first instance through its event loop, so the check repeats with
    // events processed for up to two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!frame->isMinimized(), 2000);
    second.ExitInstance();

    // The first runs on undisturbed: its frame, its door for the next start, its controller.
    EXPECT_EQ(app_main_frame(), frame);
    EXPECT_TRUE(fs::exists(activation_socket_path()));
    frame->showMinimized();
    // Asks again directly, without a further start, to prove that the first instance still listens
    // after the second has shut down.
    EXPECT_TRUE(request_activation());
    QTRY_VERIFY_WITH_TIMEOUT(!frame->isMinimized(), 2000);
    ASSERT_NE(first.Context(), nullptr);
    // The second instance's shut-down must not set the exit event that the first one's threads
    // wait for.
    EXPECT_FALSE(platform::app_exit_event().is_set());
    first.ExitInstance();
}

}  // namespace
}  // namespace app_test
