// The screen layouts of the running program at the sizes operators use, the
// logo window, the Window and Help menus, the jog panel's refusal text,
// the restart command, Choose Machine and Save a Copy.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/jog_panel/dlg_jog.h"
#include "control/panels/jog_panel/jog_bar.h"
#include "control/panels/machine_info/machine_info_view.h"
#include "control/panels/operator_panel/panel_bar.h"
#include "control/panels/position/pos_all.h"
#include "control/panels/position/pos_view.h"
#include "control/panels/small_windows/dlg_edit1.h"
#include "control/panels/small_windows/dlg_logo.h"
#include "control/frame/app_state.h"
#include "control/frame/main_frame.h"
#include "control/frame/restart_command.h"
#include "control/services/cmdline/saved_argv.h"
#include "control/frame/screen_layout.h"
#include "control/frame/tests/app_test_support.h"
#include "control/editor/nc_documents.h"
#include "control/verify/ui/verify_frame.h"
#include "control/services/machine/multi_machine_mgr.h"
#include "platform/process/self.h"
#include "platform/testing/eventually.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace app_test {
namespace {

using ScreenLayoutsTest = AppInstallation;

// Command ids the tests hand straight to OnCommand, so no menu has to be opened. The first three
// arrange the frame's windows as a layout; kCascade is expected to leave all six operator bars
// hidden.
constexpr unsigned kRunAndEdit = 33000, kVerifyScreen = 33024, kPreparation = 32998, kCascade = 33005;

// Compares titles with the '&' shortcut marks taken out, so "&Help" is found as "Help". text()
// returns a copy, so the menu itself keeps its marks. Gives null when no top menu matches, which
// the callers assert against.
QMenu* top_menu(CMainFrame* frame, const QString& title) {
    for (QAction* action : frame->menuBar()->actions())
        if (action->menu() && action->text().remove('&') == title) return action->menu();
    return nullptr;
}

// Searches depth first: an item's own data is compared before its submenu is entered, and the
// first match ends the search. An item without data reads as 0 here, so the id looked for must not
// be 0.
QAction* item_with_data(QMenu* menu, unsigned id) {
    for (QAction* action : menu->actions()) {
        if (action->data().toUInt() == id) return action;
        if (action->menu())
            if (QAction* inner = item_with_data(action->menu(), id)) return inner;
    }
    return nullptr;
}

// The name is only for failure messages; the window is what gets measured.
struct Shown {
    const char* name;
    QWidget* window;
};

// The layout's windows: each shown, inside the frame's client, no two
// overlapping, and none smaller than its own smallest size.
void expect_readable(CMainFrame* frame, const std::vector<Shown>& windows) {
    QWidget* client = frame->centralWidget();
    // The client area is put in screen coordinates because it is compared with each window's
    // geometry(), which Qt gives in screen coordinates only for top-level windows. A bar embedded
    // in a parent would need mapping first.
    const QRect area(client->mapToGlobal(QPoint(0, 0)), client->size());
    for (size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(windows[i].name);
        QWidget* w = windows[i].window;
        // A failed ASSERT leaves this helper only; the test that called it carries on with its
        // next statement.
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(area.contains(w->geometry()))
            << w->geometry().x() << "," << w->geometry().y() << " " << w->width() << "x" << w->height();
        // A widget that has no size hint reports a height of -1, so this check bites only for
        // windows that state a smallest size.
        EXPECT_GE(w->height(), w->minimumSizeHint().height());
        // Starting at i + 1 tests each pair once: six windows make 15 pairs. Windows that merely
        // touch do not intersect, since one ending at x = 99 and one starting at x = 100 share no
        // pixel.
        for (size_t j = i + 1; j < windows.size(); ++j)
            EXPECT_FALSE(w->geometry().intersects(windows[j].window->geometry())) << "over " << windows[j].name;
    }
}

// Runs every layout at both sizes in one running program, so each layout is also entered from
// whatever the one before it left behind, including the cascade that hid all the bars.
TEST_F(ScreenLayoutsTest, EachLayoutShowsItsWindowsReadableOnLargeAndSmallDisplays) {
    UseBaseEdition();  // the layouts of the windows without the 3D machine
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    QWidget* verify = frame->VerifyBar();
    QWidget* readout = frame->PositionBar();
    QWidget* jog = frame->JogBar();
    QWidget* panel = frame->OperatorPanelBar();
    QWidget* info = frame->MachineInfoBar();
    QWidget* table = frame->PositionAllBar();
    for (const QSize size : {QSize(1600, 1000), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        // The frame leaves any maximised state first, so that the size set next is the one in
        // force.
        frame->showNormal();
        frame->setGeometry(QRect(QPoint(0, 0), size));
        // Lets the resize reach the frame and its client before a layout is worked out from them.
        QCoreApplication::processEvents();
        // Both of these layouts show the same six windows, so one list serves for the two.
        for (unsigned layout : {kPreparation, kRunAndEdit}) {
            SCOPED_TRACE(layout);
            ASSERT_TRUE(frame->OnCommand(layout));
            expect_readable(frame, {{"verify", verify},
                                    {"readout", readout},
                                    {"jog", jog},
                                    {"panel", panel},
                                    {"info", info},
                                    {"table", table}});
            EXPECT_GE(verify->height(), 100) << "the backplot stays worth looking at";
        }
        // This layout lists four windows instead of six; the jog and readout bars are checked
        // separately as hidden.
        ASSERT_TRUE(frame->OnCommand(kVerifyScreen));
        EXPECT_EQ(frame->ScreenPos(), LAYOUT_VERIFY);
        expect_readable(frame, {{"verify", verify}, {"panel", panel}, {"info", info}, {"table", table}});
        // Measured against the client's real width, not the frame's size: a client 1024 wide asks
        // for a backplot of at least 513.
        EXPECT_GT(verify->width(), frame->centralWidget()->width() / 2) << "the backplot gets the screen";
        // What the verify screen does not list is out of the way.
        EXPECT_FALSE(jog->isVisible());
        EXPECT_FALSE(readout->isVisible());
        // Cascading closes each round with all bars hidden, so the next size has to bring them
        // back by itself.
        ASSERT_TRUE(frame->OnCommand(kCascade));
        for (QWidget* bar : {verify, readout, jog, panel, info, table}) EXPECT_FALSE(bar->isVisible());
    }
    app.ExitInstance();
}

// Checks the editor window, which lives inside the frame, against the operator bars, whose
// rectangles are in screen coordinates.
TEST_F(ScreenLayoutsTest, RunAndEditGivesTheProgramTheRoomTheOperatorWindowsLeave) {
    UseBaseEdition();  // the layouts of the windows without the 3D machine
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    frame->showNormal();
    frame->setGeometry(0, 0, 1600, 1000);
    QCoreApplication::processEvents();
    // A new program gives the layout an editor window to place; the assert below makes sure it
    // became the active one.
    ASSERT_TRUE(frame->OnCommand(ID_FILE_NEW));
    QMdiSubWindow* program = frame->Client()->activeSubWindow();
    ASSERT_NE(program, nullptr);
    // The starting size is far below half the client both ways, so the two size checks at the end
    // can pass only if the layout enlarged the window.
    program->resize(200, 40);  // one line, as a small window leaves it
    ASSERT_TRUE(frame->OnCommand(kRunAndEdit));
    // A sub-window's own geometry() is relative to the MDI area, so its corner is mapped to the
    // screen before it is compared with the bars.
    const QRect inScreen(program->mapToGlobal(QPoint(0, 0)), program->size());
    EXPECT_FALSE(inScreen.intersects(frame->JogBar()->geometry()));
    EXPECT_FALSE(inScreen.intersects(frame->PositionAllBar()->geometry()));
    // Staying clear of the bars is not enough, as a tiny window would do that too; the program
    // must also get more than half the client in each direction.
    EXPECT_GT(program->height(), frame->centralWidget()->height() / 2);
    EXPECT_GT(program->width(), frame->centralWidget()->width() / 2);
    app.ExitInstance();
}

// Switches the same layout from four axes back to the machine's own count, to show that the choice
// between logo and verify bar is made afresh at each command.
TEST_F(ScreenLayoutsTest, WithMoreThanThreeAxesTheLogoTakesTheVerifyBarsPlace) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    CDlgLogo* logo = frame->LogoWindow();
    ASSERT_NE(logo, nullptr);
    // The logo window exists from the start but stays hidden until a layout asks for it.
    EXPECT_FALSE(logo->isVisible());
    ControlContext* ctx = app.Context();
    const int axes = ctx->axisCount;
    // The count is raised only while the layout command runs and put back straight after, so the
    // checks, the second layout and the shut-down work with the machine's real axes.
    ctx->axisCount = 4;
    ASSERT_TRUE(frame->OnCommand(kPreparation));
    ctx->axisCount = axes;
    EXPECT_TRUE(logo->isVisible());
    EXPECT_FALSE(frame->VerifyBar()->isVisible());
    // The logo must line up with the jog bar's right edge and end above it. QRect's bottom() is
    // the last row inside the rectangle, so a logo ending at row 299 fits over a bar starting at
    // 300.
    EXPECT_EQ(logo->geometry().right(), frame->JogBar()->geometry().right());
    EXPECT_LE(logo->geometry().bottom(), frame->JogBar()->geometry().top());
    // Back on three axes the verify bar has its place again and the logo goes.
    ASSERT_TRUE(frame->OnCommand(kPreparation));
    EXPECT_FALSE(logo->isVisible());
    EXPECT_TRUE(frame->VerifyBar()->isVisible());
    app.ExitInstance();
}

// Looks the items up through the real menu bar, so an item that is missing from its menu fails
// here even if its command would work.
TEST_F(ScreenLayoutsTest, MenusHoldTipOfTheDayTheDockableVerifyBarAndTheOpenPrograms) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    QMenu* help = top_menu(frame, "Help");
    ASSERT_NE(help, nullptr);
    EXPECT_NE(item_with_data(help, ID_TIP_OF_THE_DAY), nullptr);
    QMenu* view = top_menu(frame, "View");
    ASSERT_NE(view, nullptr);
    QAction* dockableVerify = item_with_data(view, 32884);
    ASSERT_NE(dockableVerify, nullptr);
    // Triggering the menu's own action, rather than calling OnCommand, also checks that the item
    // is connected to its command.
    dockableVerify->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->VerifyBar()->IsDocked(), true) << "the layout left it floating";

    ASSERT_TRUE(frame->OnCommand(ID_FILE_NEW));
    ASSERT_TRUE(frame->OnCommand(ID_FILE_NEW));
    // Creation order keeps programs[0] the first window opened, whichever is active, which is what
    // the entry numbered 1 is compared with.
    const QList<QMdiSubWindow*> programs = frame->Client()->subWindowList(QMdiArea::CreationOrder);
    // At least two, not exactly two: the 3D edition opens a sub-window of its own at start, and
    // that one is listed as well.
    ASSERT_GE(programs.size(), 2);
    QMenu* window = top_menu(frame, "Window");
    ASSERT_NE(window, nullptr);
    // Emits aboutToShow by name so the menu refreshes its list without being opened on screen.
    // Window entries are told from the other items by being checkable and carrying no data. The
    // pointers are fetched again after each change, because a refresh may replace the actions.
    auto listed = [&] {
        QMetaObject::invokeMethod(window, "aboutToShow");
        std::vector<QAction*> items;
        for (QAction* action : window->actions())
            if (action->isCheckable() && action->data().isNull()) items.push_back(action);
        return items;
    };
    std::vector<QAction*> items = listed();
    ASSERT_EQ(items.size(), static_cast<size_t>(programs.size()));
    // Qt keeps "[*]" in a window title as the place for its modified mark. It is taken out before
    // comparing, so a title "Part[*]" is expected in the menu as "&1 Part".
    EXPECT_EQ(items[0]->text(), "&1 " + programs[0]->windowTitle().remove("[*]"));
    EXPECT_TRUE(items.back()->isChecked()) << "the active one, the last opened";
    EXPECT_FALSE(items[0]->isChecked());
    // Choosing an entry must activate its window, and the check mark must then move from the last
    // entry to the first.
    items[0]->trigger();
    EXPECT_EQ(frame->Client()->activeSubWindow(), programs[0]);
    items = listed();  // made again, not added twice
    ASSERT_EQ(items.size(), static_cast<size_t>(programs.size()));
    EXPECT_TRUE(items[0]->isChecked());
    app.ExitInstance();
}

// Puts the text into the label by hand instead of provoking a refused jog, so only the room for it
// is tested, at both display sizes.
TEST_F(ScreenLayoutsTest, TheJogRefusalIsReadInsideTheJogPanelOfTheFirstLayout) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    for (const QSize size : {QSize(1600, 1000), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        frame->showNormal();
        frame->setGeometry(QRect(QPoint(0, 0), size));
        QCoreApplication::processEvents();
        ASSERT_TRUE(frame->OnCommand(kPreparation));
        CDlgJog* jog = frame->JogBar()->findChild<CDlgJog*>();
        ASSERT_NE(jog, nullptr);
        QLabel* refusal = nullptr;
        // The label is recognised by its word wrap alone, and the last match wins, so it has to be
        // the only wrapping label in the jog panel.
        for (QLabel* label : jog->findChildren<QLabel*>())
            if (label->wordWrap()) refusal = label;
        ASSERT_NE(refusal, nullptr);
        // A long message is used so that it must wrap in the narrow panel.
        refusal->setText("Jog Y+ refused: the axis is on its limit switch. Jog away from the limit.");
        refusal->show();
        QCoreApplication::processEvents();
        // The label sits some levels down inside the bar, so its corner is mapped to the bar's
        // coordinates before it is compared with the bar's rectangle.
        const QRect inBar(refusal->mapTo(frame->JogBar(), QPoint(0, 0)), refusal->size());
        EXPECT_TRUE(frame->JogBar()->rect().contains(inBar));
        // heightForWidth() is the height the wrapped text needs at the label's present width; a
        // smaller label would cut off its last lines.
        EXPECT_GE(refusal->height(), refusal->heightForWidth(refusal->width())) << "every line of it";
        // Hidden again so that the second size starts from the same panel as the first.
        refusal->hide();
    }
    app.ExitInstance();
}

// Reads the dialog from a timer while the command is waiting in it, then cancels.
TEST_F(ScreenLayoutsTest, SaveACopyAsksForTheCopysNameUnderItsTitle) {
    CWVDR32App& app = StartedApp();
    std::string caption, above, value;
    // The timer has to be set before the command, which does not return until the modal dialog
    // closes; the callback runs inside the dialog's own event loop.
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<CDlgEdit1*>(QApplication::activeModalWidget());
        // With no dialog up the strings stay empty, and the comparisons after the command fail.
        if (!dialog) return;
        caption = dialog->windowTitle().toStdString();
        // Keeps the first label that has text.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (above.empty()) above = label->text().toStdString();
        if (auto* field = dialog->findChild<QLineEdit*>()) value = field->text().toStdString();
        dialog->reject();
    });
    // Once this returns the dialog has been read and rejected, so the captured strings can be
    // compared.
    ASSERT_TRUE(app.MainFrame()->OnCommand(33020));
    EXPECT_EQ(caption, "Save a Copy of Current Configuration...");
    EXPECT_NE(above.find("SIM0001"), std::string::npos) << above;
    EXPECT_EQ(value, "Untitled");
    app.ExitInstance();
}

// Follows one work offset from the running controller into the settings file of the copy.
TEST_F(ScreenLayoutsTest, SaveACopyHoldsTheWorkOffsetsSetInThisSession) {
    CWVDR32App& app = StartedApp();
    const double g55[4] = {1.25, -0.5, 0.75, 0};
    // Index 2 comes back as the key CS2, and the count of 3 leaves out the fourth element: the
    // file is expected to hold three numbers.
    ctl_set_work_offset(app.Context(), 2, g55, 3);
    QTimer::singleShot(50, [] {
        auto* dialog = qobject_cast<CDlgEdit1*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (auto* field = dialog->findChild<QLineEdit*>()) field->setText("Copy1");
        // Without a button under id 1 the dialog is rejected, so the command still returns and the
        // test fails at the missing file instead of hanging.
        if (auto* ok = ui::find_control_as<QAbstractButton>(dialog, 1))
            ok->click();
        else
            dialog->reject();
    });
    ASSERT_TRUE(app.MainFrame()->OnCommand(33020));
    // The typed name gets a '#' in front and becomes a folder beside the sample configuration,
    // under the same model.
    const fs::path copy = DataFolder() / "+SimMill3/#Copy1";
    ASSERT_TRUE(fs::exists(copy / "Machine.mcf"));
    // The file name is taken from the running settings because the machine's layer differs between
    // simulated and real control.
    const fs::path layer = copy / fs::path(app_settings().LayerAPath()).filename();
    EXPECT_EQ(Setting(layer, "CoordSys", "CS2"), "1.25 -0.5 0.75");
    app.ExitInstance();
}

// The first word is replaced by the program name given. Of the rest, -M:, -C:, -F with its program
// and -L: go, while -OFFLINE, /ds, -SIMATC, -T and -X: stay in their order and spelling.
TEST(RestartCommand, KeepsTheStartUpSwitchesAndDropsWhatTheFirstStartApplied) {
    const std::vector<std::string> words{"zazi",    "-OFFLINE", "-M:MILL", "-C:SN1",   "/ds",       "-F",
                                         "PART.NC", "-SIMATC",  "-T",      "-X:FANUC", "-L:job.wsp"};
    EXPECT_EQ(shell::restart_command("zazi", words, true, true), "zazi -OFFLINE /ds -SIMATC -T -X:FANUC");
    // The third argument decides about -OFFLINE alone: the same words with false give the same
    // command without it.
    EXPECT_EQ(shell::restart_command("Divuz", words, false, true), "Divuz /ds -SIMATC -T -X:FANUC")
        << "going on-line leaves the offline switch behind";
    EXPECT_EQ(shell::restart_command("zazi", {"zazi"}, true, true), "zazi");
}

// The fourth argument decides about a machine file among the words: true keeps it, false drops it.
TEST(RestartCommand, ComesBackOnTheMachineFileItStartedOnUnlessAnotherWasChosen) {
    const std::vector<std::string> words{"divuz", "-OFFLINE", "/tmp/lc/+SimLathe2/#SIML0001/Machine.mcf"};
    EXPECT_EQ(shell::restart_command("Divuz", words, false, true), "Divuz /tmp/lc/+SimLathe2/#SIML0001/Machine.mcf");
    EXPECT_EQ(shell::restart_command("Divuz", words, true, false), "Divuz -OFFLINE")
        << "a machine chosen in the chooser is the active one";
    // The launcher splits its command at blanks outside quotes.
    const std::string command =
        shell::restart_command("zazi", {"zazi", "/data/My Machines/+SimMill3/#SIM0001/Machine.mcf"}, true, true);
    // Quotes are added only where a word holds a blank; the lathe's path above has none and stays
    // bare.
    EXPECT_EQ(command, "zazi \"/data/My Machines/+SimMill3/#SIM0001/Machine.mcf\"");
    // Splitting the command must give back the two original words, with the quotes gone and the
    // blank in the path kept.
    EXPECT_EQ(shell::split_command_line({}, command),
              (std::vector<std::string>{"zazi", "/data/My Machines/+SimMill3/#SIM0001/Machine.mcf"}));
}

// Goes the whole way from the menu command to the started process, and checks that the switches of
// this start are handed on.
TEST_F(ScreenLayoutsTest, ChooseMachineRestartsOfflineWhenStartedOffline) {
    // A second configuration gives the chooser something other than the active one to pick.
    fs::copy(MasterData() / "+SimMill3/#SIM0001", MasterData() / "+SimMill3/#SIM0009", fs::copy_options::recursive);
    // The probe stands in the program folder under the launcher's name, so the restart runs it and
    // its output file shows the command it was given.
    fs::create_symlink(platform::executable_folder() / "services_launch_probe", Program() / "Tolvane");
    struct PickOther : shell::MachineChooser {
        std::optional<size_t> choose(const std::vector<shell::MachineIdent>& list, size_t selected,
                                     const std::string&) override {
            // Picks the next entry and wraps at the end: with two entries and the second selected,
            // (1 + 1) % 2 gives the first. With a single entry it picks nothing.
            return list.size() > 1 ? std::optional<size_t>((selected + 1) % list.size()) : std::nullopt;
        }
    } chooser;
    // The chooser is a local of this test, and the app that uses it is shut down before the test
    // returns.
    machineChooser = &chooser;
    CWVDR32App& app = NewApp({"-OFFLINE", "-DS"});
    ASSERT_EQ(app.InitInstance(), 1) << LastMessage();
    // The answer is queued beforehand because the question comes up while the command is running.
    presenter.answers.push_back(shell::IDYES);  // the restart is confirmed
    ASSERT_TRUE(app.MainFrame()->OnCommand(32981));
    ASSERT_NE(app.AppState() & APP_START_OTHER_PROGRAM, 0u) << LastMessage();
    app.ExitInstance();
    const fs::path probe = Program() / "probe.out";
    // The launcher is a process of its own, so its output is waited for, with events processed
    // between looks.
    EXPECT_TRUE(platform::testing::eventually([&] {
        QTest::qWait(5);
        return fs::exists(probe);
    }));
    // Only the first line is the command.
    EXPECT_EQ(read_text(probe).substr(0, read_text(probe).find('\n')), "ZAZI -OFFLINE -DS");
}

// The sample mill and a lathe beside it; Choose Machine in the mill picks the lathe.
class ChooseMachineTest : public AppInstallation {
protected:
    void SetUp() override {
        // The base set-up comes first, since the lathe is added to the master folder it prepares.
        AppInstallation::SetUp();
        const fs::path lathe = MasterData() / "+SimLathe2";
        fs::create_directories(lathe / "#SIML0001");
        // MachineType names the program that runs this machine, which is how the restart comes to
        // choose Divuz.
        write_text(lathe / "Model.dat", "[Model]\nMachineType=Divuz\nControllerType=Simulation\n");
        write_text(lathe / "#SIML0001/Machine.mcf", "[Settings]\nModel=SimLathe2\n");
        fs::create_symlink(platform::executable_folder() / "services_launch_probe", Program() / "Tolvane");
    }

    // The command the restart launcher gets once the lathe is chosen in a
    // mill started with -OFFLINE -DS; `gone`: its description vanishes
    // between the list and the load.
    std::string RestartAfterChoosingTheLathe(bool gone) {
        struct PickLathe : shell::MachineChooser {
            bool gone = false;
            std::optional<size_t> choose(const std::vector<shell::MachineIdent>& list, size_t,
                                         const std::string&) override {
                for (size_t i = 0; i < list.size(); ++i) {
                    // The lathe is found by its folder, so its place in the list does not matter.
                    if (list[i].folder.find("+SimLathe2/#SIML0001/") == std::string::npos) continue;
                    // The description is removed after the list was made, so the index returned is
                    // still valid but the file behind it is gone.
                    if (gone) fs::remove(fs::path(list[i].folder) / "Machine.mcf");
                    return i;
                }
                return std::nullopt;
            }
        } chooser;
        chooser.gone = gone;
        machineChooser = &chooser;
        CWVDR32App& app = NewApp({"-OFFLINE", "-DS"});
        // EXPECT is used throughout because a failing ASSERT cannot leave a function that returns
        // a value.
        EXPECT_EQ(app.InitInstance(), 1) << LastMessage();
        presenter.answers.push_back(shell::IDYES);  // the restart is confirmed
        // A failed start does not stop this function, so the frame is tested for null before it is
        // used.
        EXPECT_TRUE(app.MainFrame() && app.MainFrame()->OnCommand(32981));
        EXPECT_NE(app.AppState() & APP_START_OTHER_PROGRAM, 0u) << LastMessage();
        app.ExitInstance();
        const fs::path probe = Program() / "probe.out";
        if (!platform::testing::eventually([&] {
                QTest::qWait(5);
                return fs::exists(probe);
            }))
            return "<not restarted>";
        const std::string text = read_text(probe);
        return text.substr(0, text.find('\n'));
    }
};

// The program name comes from the lathe's model, the switches from the mill's own start.
TEST_F(ChooseMachineTest, ALatheChosenInTheMillStartsTheLatheEdition) {
    EXPECT_EQ(RestartAfterChoosingTheLathe(false), "Divuz -OFFLINE -DS");
}

// When the chosen description is gone, no other edition can be read from it, so the command keeps
// the running program's name.
TEST_F(ChooseMachineTest, AChosenConfigurationThatCannotBeReadRestartsTheRunningEdition) {
    EXPECT_EQ(RestartAfterChoosingTheLathe(true), "ZAZI -OFFLINE -DS");
}

}  // namespace
}  // namespace app_test
