// The main frame's commands on the running program with the simulated
// mill: zeroing, units, work systems, the feed keys, the light, the input
// and output bars, the drawbar, station items and station teaching of a
// tool changer, Preferences in user mode, the tool library and the 3D
// machine, the screen layouts, and the workspace and accelerators of the
// last run.

#include <QAction>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <deque>
#include <fstream>

#include "control/kernel/machine/control.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/panels/dialogs/dialog_core.h"
#include "control/panels/dialogs/dlg_password.h"
#include "control/panels/machine_info/machine_info_view.h"
#include "control/panels/operator_panel/panel_bar.h"
#include "control/panels/jog_panel/jog_bar.h"
#include "control/panels/toolbars/io_bars.h"
#include "control/frame/app_state.h"
#include "control/frame/app_strings.h"
#include "control/frame/dlg_prefs.h"
#include "control/frame/main_frame.h"
#include "control/frame/screen_layout.h"
#include "control/frame/tests/app_test_support.h"
#include "control/editor/nc_documents.h"
#include "control/services/security/admin_password.h"
#include "control/services/security/command_access_table.h"
#include "control/tooling/atc_operator.h"
#include "control/tooling/ui/dlg_tools.h"
#include "control/verify/machine3d/virtual_machine.h"
#include "ui/controls/control_id.h"

namespace app_test {
namespace {

using FrameMachineTest = AppInstallation;

// A changer with a drawbar, a collet sensor and four stations.
class DrawbarChanger : public CATC {
public:
    DrawbarChanger() {
        active = true;
        stationCount = 4;
    }
    int IsDrawbarOpen() override { return open; }
    int SetDrawbar(int o) override {
        open = o;
        return 1;
    }
    int GetColletState() override { return collet; }
    int CanOperate() override { return 1; }
    // Readings of the air pressure switch, one per question; then sufficient.
    int IsAirPressureOk() override {
        if (air.empty()) return 1;
        const int reading = air.front();
        air.pop_front();
        return reading;
    }
    int open = 0;
    int collet = COLLET_HOLDING;
    std::deque<int> air;
};

// Puts the test changer in the context for one test. The program sets its
// changer before the position thread, which reads it, starts: a swap later
// stops that thread first.
struct ChangerSwap {
    ChangerSwap(CMainFrame* frame, ControlContext* c, CATC* changer) : ctx(c), saved(c->toolChanger) {
        frame->StopPositionThread();
        ctx->toolChanger = changer;
    }
    ~ChangerSwap() { ctx->toolChanger = saved; }
    ControlContext* ctx;
    CATC* saved;
};

TEST_F(FrameMachineTest, ZeroPositionAsksFirstUnlessThePreferenceIsOff) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    ControlContext* ctx = app.Context();
    ctx->positionShift = {1, 2, 3, 0};
    presenter.answers = {shell::IDNO};
    ASSERT_TRUE(frame->OnCommand(32785));
    EXPECT_EQ(ctx->positionShift[1], 2.0) << "No changes nothing";
    EXPECT_NE(LastMessage().find("reset the current position to ZERO"), std::string::npos);
    EXPECT_EQ(presenter.shown.back().type & shell::MB_DEFBUTTON2, shell::MB_DEFBUTTON2);

    presenter.answers = {shell::IDYES};
    ASSERT_TRUE(frame->OnCommand(32785));
    EXPECT_EQ(ctx->positionShift[1], ctx->axes[1].position);

    ctx->positionShift = {1, 2, 3, 0};
    ctx->optionFlags = ctx->optionFlags | 1u;
    const size_t asked = presenter.shown.size();
    ASSERT_TRUE(frame->OnCommand(32785));
    EXPECT_EQ(presenter.shown.size(), asked) << "the preference turns the question off";
    EXPECT_EQ(ctx->positionShift[0], ctx->axes[0].position);
    app.ExitInstance();
}

TEST_F(FrameMachineTest, UnitsWorkSystemsFeedKeysAndTheLight) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    ControlContext* ctx = app.Context();
    ASSERT_TRUE(frame->OnCommand(32867));
    EXPECT_EQ(ctx->metric, 1);
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->ActionFor(32867)->isChecked());
    EXPECT_FALSE(frame->ActionFor(32866)->isChecked());
    ASSERT_TRUE(frame->OnCommand(32866));
    EXPECT_EQ(ctx->metric, 0);

    ASSERT_TRUE(frame->OnCommand(32811));
    EXPECT_EQ(ctx->activeSystem.load(), 2);
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->ActionFor(32811)->isChecked());
    EXPECT_FALSE(frame->ActionFor(32809)->isChecked());

    struct FeedCase {
        double start;
        unsigned key;
        double expected;
    };
    for (const FeedCase& c : {FeedCase{1.98, 32875, 2.0}, FeedCase{0.03, 32876, 0.0}, FeedCase{1.0, 32875, 1.05}}) {
        ctl_set_feed_override(ctx, c.start);
        ASSERT_TRUE(frame->OnCommand(c.key));
        EXPECT_NEAR(ctx->feedOverride, c.expected, 1e-9) << c.start;
    }
    ctx->state = ctx->state | STATE_SOFT_OVERRIDES_OFF;
    ctl_set_feed_override(ctx, 1.0);
    frame->OnCommand(32875);
    EXPECT_EQ(ctx->feedOverride, 1.0) << "software overrides are off";
    ctx->state = ctx->state & ~STATE_SOFT_OVERRIDES_OFF;

    const bool lightOn = ctl_output_is_on(ctx, 2);
    ASSERT_TRUE(frame->OnCommand(32987));
    EXPECT_NE(ctl_output_is_on(ctx, 2), lightOn);
    frame->UpdateCommandStates();
    EXPECT_EQ(frame->ActionFor(32987)->isChecked(), !lightOn);
    app.ExitInstance();
}

TEST_F(FrameMachineTest, TheInputAndOutputBarsShowTheMachinesInputsAndSwitchItsOutputs) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    ControlContext* ctx = app.Context();
    ASSERT_NE(frame->InputsBar(), nullptr);
    ASSERT_NE(frame->OutputsBar(), nullptr);
    std::vector<unsigned> inputs, outputs;
    for (QAction* a : frame->InputsBar()->actions()) inputs.push_back(a->data().toUInt());
    for (QAction* a : frame->OutputsBar()->actions()) outputs.push_back(a->data().toUInt());
    EXPECT_EQ(inputs, (std::vector<unsigned>{39300, 39301, 39302}));
    EXPECT_EQ(outputs, (std::vector<unsigned>{39000, 39001, 39002, 39003}));
    EXPECT_EQ(frame->OutputsBar()->ButtonFor(39001)->toolTip(), "Flood Coolant");

    // The flood coolant output, clicked on its button.
    frame->show();
    QTest::qWait(20);
    QTest::mouseClick(frame->OutputsBar()->widgetForAction(frame->OutputsBar()->ButtonFor(39001)), Qt::LeftButton);
    EXPECT_TRUE(ctl_output_is_on(ctx, 1));
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->ActionFor(39001)->isChecked());

    // Inputs only show their state.
    ctx->inputs.Set(1, true);
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->ActionFor(39301)->isChecked());
    QTest::mouseClick(frame->InputsBar()->widgetForAction(frame->InputsBar()->ButtonFor(39301)), Qt::LeftButton);
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->ActionFor(39301)->isChecked());

    ASSERT_TRUE(frame->OnCommand(59399));
    EXPECT_FALSE(frame->InputsBar()->isVisible());
    app.ExitInstance();
}

TEST_F(FrameMachineTest, TheDrawbarOpensAndClampsAndStationItemsComeOnce) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    ControlContext* ctx = app.Context();
    DrawbarChanger changer;
    auto swap = std::make_unique<ChangerSwap>(frame, ctx, &changer);
    changer.configVerified = 1;
    ctx->currentTool = 5;

    ASSERT_TRUE(frame->OnCommand(ID_DRAWBAR));
    EXPECT_EQ(changer.open, 1);
    EXPECT_EQ(changer.configVerified, 0);
    ASSERT_TRUE(frame->OnCommand(ID_DRAWBAR));  // clamps on a collet that holds a tool
    EXPECT_EQ(changer.open, 0);
    EXPECT_EQ(ctx->currentTool.load(), 5);
    changer.collet = COLLET_EMPTY;
    frame->OnCommand(ID_DRAWBAR);
    frame->OnCommand(ID_DRAWBAR);
    EXPECT_EQ(ctx->currentTool.load(), 0);
    EXPECT_EQ(changer.GetCurrentStation(), ATC_STATION_UNKNOWN);

    ctl_set_output(ctx, 0, 1);  // the spindle turns
    frame->UpdateCommandStates();
    EXPECT_FALSE(frame->ActionFor(ID_DRAWBAR)->isEnabled());
    ctl_set_output(ctx, 0, 0);

    // The tool-change menu: the placeholder gives way to one item per station, once.
    changer.SetStationTool(1, 7);
    QMenu* change = nullptr;
    for (QMenu* m : frame->menuBar()->findChildren<QMenu*>())
        if (m->title().remove('&') == "Change Tool") change = m;
    ASSERT_NE(change, nullptr);
    for (int i = 0; i < 2; ++i) emit change->aboutToShow();
    ASSERT_EQ(change->actions().size(), 4);
    EXPECT_EQ(change->actions()[0]->text(), "Station &1");
    EXPECT_TRUE(change->actions()[1]->text().startsWith("Station &2 : (T7 - "))
        << change->actions()[1]->text().toStdString();

    // Inserting station 2's tool asks first; No runs nothing.
    presenter.answers = {shell::IDNO};
    ASSERT_TRUE(frame->OnCommand(38502));
    EXPECT_EQ(LastMessage(), "Insert Tool 7?");
    // An empty station must get its tool first, through the changer's
    // station dialog (here a stand-in that first names none, then tool 9).
    const AtcOperator installed = atc_operator();
    int chosen = 0, asked = 0;
    atc_operator().selectStationTool = [&](ControlContext*, int station, int& tool) {
        ++asked;
        EXPECT_EQ(station, 2);
        tool = chosen;
        return chosen != 0 ? 1 : 0;
    };
    ASSERT_TRUE(frame->OnCommand(38503));
    EXPECT_EQ(LastMessage(), "You must specify which tool is in the station before it can be inserted!");
    chosen = 9;
    presenter.answers = {shell::IDNO};
    ASSERT_TRUE(frame->OnCommand(38503));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(changer.GetStationTool(2), 9);
    EXPECT_EQ(LastMessage(), "Insert Tool 9?");
    atc_operator() = installed;
    // The toolbar's palette offers stations the menu has no room for.
    changer.stationCount = 24;
    changer.SetStationTool(22, 11);
    presenter.answers = {shell::IDNO};
    ASSERT_TRUE(frame->OnCommand(38501 + 22));
    EXPECT_EQ(LastMessage(), "Insert Tool 11?");
    changer.stationCount = 4;
    // The door open: nothing but the message.
    ctx->interlocks = 0x2;
    ASSERT_TRUE(frame->OnCommand(38502));
    EXPECT_EQ(LastMessage(), "You cannot insert/remove tool when the door is open.");
    ctx->interlocks = 0;
    swap.reset();  // the controller deletes its own changer at exit
    app.ExitInstance();
}

// The pressure sufficient when the command is offered and low when it runs:
// the operator waits for it (the changer's wait dialog) or gives up.
TEST_F(FrameMachineTest, TheDrawbarWaitsForAirPressureAndStopsWhenTheOperatorGivesUp) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    ControlContext* ctx = app.Context();
    DrawbarChanger changer;
    auto swap = std::make_unique<ChangerSwap>(frame, ctx, &changer);
    const AtcOperator installed = atc_operator();
    std::vector<int> waits;
    int pressureComes = 0;
    atc_operator().waitDialog = [&](ControlContext*, const std::string& text, int mode) {
        EXPECT_FALSE(text.empty());
        waits.push_back(mode);
        return pressureComes;
    };
    changer.air = {1, 0};
    ASSERT_TRUE(frame->OnCommand(ID_DRAWBAR));
    EXPECT_EQ(waits, std::vector<int>{0}) << "the operator was asked to wait for the air";
    EXPECT_EQ(changer.open, 0) << "given up: the drawbar stays";
    pressureComes = 1;
    changer.air = {1, 0};
    ASSERT_TRUE(frame->OnCommand(ID_DRAWBAR));
    EXPECT_EQ(waits.size(), 2u);
    EXPECT_EQ(changer.open, 1) << "the pressure came: the drawbar opens";
    atc_operator() = installed;
    swap.reset();
    app.ExitInstance();
}

// Teaching stores the machine's position as the station's: not while a run
// moves the machine, nor while a wizard drives it.
TEST_F(FrameMachineTest, InitStationIsRefusedWhileAProgramRunsOrAWizardIsOpen) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    ControlContext* ctx = app.Context();
    DrawbarChanger changer;
    auto swap = std::make_unique<ChangerSwap>(frame, ctx, &changer);
    ctx->runFlags = ctx->runFlags | RUN_HOMED;
    struct TeachCase {
        const char* what;
        uint32_t runFlags;
        bool wizard;
        bool enabled;
    };
    for (const TeachCase& c : {TeachCase{"running", RUN_RUNNING, false, false},
                               TeachCase{"a wizard open", 0, true, false}, TeachCase{"idle", 0, false, true}}) {
        ctx->runFlags = (ctx->runFlags & ~RUN_RUNNING) | c.runFlags;
        app.SetAppState(APP_WIZARD_OPEN, c.wizard);
        presenter.answers = {shell::IDNO};
        const size_t before = presenter.shown.size();
        EXPECT_EQ(frame->OnCommand(ID_FIRST_TEACH + 1), c.enabled) << c.what;
        EXPECT_EQ(presenter.shown.size() > before, c.enabled) << c.what;
    }
    EXPECT_EQ(LastMessage(), "Are you sure you want to set the location of Tool Station 2?");
    ctx->runFlags = ctx->runFlags & ~(RUN_RUNNING | RUN_HOMED);
    app.SetAppState(APP_WIZARD_OPEN, false);
    swap.reset();
    app.ExitInstance();
}

// In user mode Preferences stays offered: the administrator's password,
// asked after string 2016, is the only way back to administrator mode.
TEST_F(FrameMachineTest, PreferencesInUserModeAskForTheAdministratorsPasswordThenOpen) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    ASSERT_TRUE(shell::store_admin_password(app.ModelIni(), "Mill42"));
    auto& table = const_cast<shell::CommandAccessTable&>(*app.AccessTable());
    table.SetAllowed(ID_PREFERENCES, 0);
    table.SetAllowAll(0);
    ASSERT_EQ(table.IsAllowed(ID_PREFERENCES), 0);
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->ActionFor(ID_PREFERENCES)->isEnabled());

    struct PrefsCase {
        const char* what;
        int answer;  // to string 2016
        const char* password;
        int passwords, sheets, allowAll;
    };
    for (const PrefsCase& c : {PrefsCase{"Cancel", shell::IDCANCEL, "Mill42", 0, 0, 0},
                               PrefsCase{"a wrong password", shell::IDOK, "Mill43", 1, 0, 0},
                               PrefsCase{"the password", shell::IDOK, "Mill42", 1, 1, 1}}) {
        int passwords = 0, sheets = 0;
        QTimer modal;
        QObject::connect(&modal, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (auto* enter = qobject_cast<CDlgEnterPassword*>(dialog)) {
                ++passwords;
                ui::find_control_as<QLineEdit>(enter, CDlgEnterPassword::kPasswordId)->setText(c.password);
                ui::find_control_as<QPushButton>(enter, IDOK_CONTROL)->click();
            } else if (auto* other = qobject_cast<QDialog*>(dialog)) {
                sheets += qobject_cast<CDlgPrefs*>(other) != nullptr;
                other->reject();
            }
        });
        modal.start(10);
        presenter.answers = {c.answer};
        const size_t before = presenter.shown.size();
        ASSERT_TRUE(frame->OnCommand(ID_PREFERENCES)) << c.what;
        modal.stop();
        ASSERT_GT(presenter.shown.size(), before) << c.what;
        EXPECT_EQ(presenter.shown[before].text,
                  "You are not authorized to do this. Select OK to enter the administrator's password.")
            << c.what;
        EXPECT_EQ(passwords, c.passwords) << c.what;
        EXPECT_EQ(sheets, c.sheets) << c.what;
        EXPECT_EQ(table.GetAllowAll(), c.allowAll) << c.what;
    }
    app.ExitInstance();
}

// The 3D machine cuts with the library's tool sizes: it takes them again
// after the tool dialog, OK or not.
TEST_F(FrameMachineTest, TheToolLibraryResetsThe3DMachinesToolTable) {
    CWVDR32App& app = StartedApp();
    const std::shared_ptr<machine3d::CVirtualMachine> model = machine3d::program_machine_model();
    ASSERT_NE(model, nullptr);
    model->Tool(99).radius = 0.5;
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CDlgTools*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
    });
    ASSERT_TRUE(app.MainFrame()->OnCommand(ID_TOOL_LIBRARY));
    EXPECT_EQ(model->Tool(99).radius, 0.0);
    app.ExitInstance();
}

TEST_F(FrameMachineTest, ScreenLayoutsPlaceThePanelsForTheDisplayScale) {
    set_screen_dpi_scale_source([] { return std::pair{1.25, 1.25}; });
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    // A display big enough at this scale for the whole right column
    // (smaller ones hand the panel to the bottom row).
    frame->showNormal();
    frame->resize(2000, 1250);
    QCoreApplication::processEvents();
    QWidget* client = frame->centralWidget();
    ASSERT_TRUE(frame->OnCommand(33000));
    EXPECT_EQ(frame->ScreenPos(), LAYOUT_RUN_AND_EDIT);
    const QPoint origin = client->mapToGlobal(QPoint(0, 0));
    const int right = origin.x() + client->width(), bottom = origin.y() + client->height();
    CDockFloat* panel = frame->findChild<CPanelBarEx*>();
    CDockFloat* jog = frame->findChild<CJogBarEx*>();
    ASSERT_TRUE(panel && jog);
    EXPECT_TRUE(panel->isFloating());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry().topLeft(), QPoint(right - 380, bottom - 240));
    // The jog bar is 210 px high at this scale, or its own smallest height
    // where its controls need more.
    const int jogHeight = std::max(210, jog->minimumSizeHint().height());
    EXPECT_EQ(jog->geometry().topLeft(), QPoint(right - 380, bottom - jogHeight - 240));
    EXPECT_EQ(frame->MachineInfoBar()->geometry().left(), origin.x());

    ASSERT_TRUE(frame->OnCommand(33005));  // an arrangement keeps the layout number
    EXPECT_EQ(frame->ScreenPos(), LAYOUT_RUN_AND_EDIT);
    ASSERT_TRUE(frame->OnCommand(33023));
    EXPECT_EQ(frame->ScreenPos(), LAYOUT_NONE);
    set_screen_dpi_scale_source({});
    app.ExitInstance();
}

TEST_F(FrameMachineTest, TheWorkspaceComesBackOnceAndAFreshLayoutStartsOnThePreparationScreen) {
    const fs::path program = root / "home/Documents/PART.NC";
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "G0 X1\nM2\n";
    {
        CWVDR32App& app = StartedApp();
        EXPECT_EQ(app.MainFrame()->ScreenPos(), LAYOUT_PREPARATION) << "a fresh layout";
        NCDocuments::Instance().OpenDocumentFile(program.string());
        app.MainFrame()->showMaximized();
        QTest::qWait(20);
        ASSERT_TRUE(app.MainFrame()->close());
        app.ExitInstance();
    }
    DestroyApps();
    EXPECT_EQ(Setting(ConfigFolder() / "App.ini", "Defaults", "WindowStateVersion"), "1");
    EXPECT_EQ(Setting(ConfigFolder() / "App.ini", "Defaults", "ScreenPos"), "0");
    EXPECT_EQ(Setting(ConfigFolder() / "App.ini", "NCDOC0", "FilePath"), program.string());
    {
        CWVDR32App& app = StartedApp();
        EXPECT_NE(NCDocuments::Instance().FindByPath(program.string()), nullptr) << "reopened";
        EXPECT_TRUE(app.MainFrame()->isMaximized()) << "closed maximised, back maximised";
        EXPECT_EQ(app.MainFrame()->ScreenPos(), LAYOUT_PREPARATION) << "read back from the profile";
        // Used entries are cleared at once: a start that does not end in
        // order reopens nothing next time.
        EXPECT_EQ(Setting(ConfigFolder() / "App.ini", "NCDOC0", "FilePath"), "");
        EXPECT_EQ(Setting(ConfigFolder() / "App.ini", "NCDOC0", "WindowPos"), "");
    }
}

TEST_F(FrameMachineTest, AProgramOnTheCommandLineOfAFreshLayoutGetsTheRunAndEditScreen) {
    const fs::path program = root / "home/Documents/CMD.NC";
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "M2\n";
    CWVDR32App& app = StartedApp({"-OFFLINE", program.string()});
    EXPECT_EQ(app.MainFrame()->ScreenPos(), LAYOUT_RUN_AND_EDIT);
    app.ExitInstance();
}

TEST_F(FrameMachineTest, TheAcceleratorFileAddsKeysThatRunTheirCommandsThroughTheirRules) {
    fs::create_directories(DataFolder());
    std::ofstream(DataFolder() / "AccelTbl.dat") << "; extra keys\n"
                                                    "32867=9 77\n"  // Ctrl+M: Metric
                                                    "32866=9 0\n"   // no key
                                                    "32866=9 67\n"  // Ctrl+C: Copy keeps it
                                                    "rubbish\n";
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    QAction* metricKey = nullptr;
    int copies = 0;
    for (QAction* a : frame->findChildren<QAction*>()) {
        if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_M)) metricKey = a;
        if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_C))) ++copies;
    }
    ASSERT_NE(metricKey, nullptr);
    EXPECT_EQ(copies, 1) << "a key the program uses keeps its command";
    app.SetAppState(APP_WIZARD_OPEN, true);
    metricKey->trigger();
    EXPECT_EQ(app.Context()->metric, 0) << "the key goes through the command's rule";
    app.SetAppState(APP_WIZARD_OPEN, false);
    metricKey->trigger();
    EXPECT_EQ(app.Context()->metric, 1);
    app.ExitInstance();
}

TEST_F(FrameMachineTest, OnLineWhileSimulatingAsksWritesTheModeAndRestartsSimulationDoesNothing) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->ActionFor(33019)->isChecked());
    EXPECT_FALSE(frame->ActionFor(33018)->isChecked());
    const size_t asked = presenter.shown.size();
    ASSERT_TRUE(frame->OnCommand(33019));
    EXPECT_EQ(presenter.shown.size(), asked) << "already simulating";

    presenter.answers = {shell::IDNO};
    ASSERT_TRUE(frame->OnCommand(33018));
    EXPECT_EQ(LastMessage().rfind("If you change the Mode, the application will be restarted", 0), 0u);
    EXPECT_FALSE(app.AppState() & APP_START_OTHER_PROGRAM);
    presenter.answers = {shell::IDYES};
    ASSERT_TRUE(frame->OnCommand(33018));
    EXPECT_EQ(Setting(ConfigFolder() / "App.ini", "Settings", "RunOffline"), "0");
    EXPECT_TRUE(app.AppState() & APP_START_OTHER_PROGRAM);
    QCoreApplication::sendPostedEvents(frame);  // the exit command closes the frame
    EXPECT_TRUE(app.FrameWasClosed());
    app.SetAppState(APP_START_OTHER_PROGRAM, false);  // no second program from a test
    app.ExitInstance();
}

}  // namespace
// A new installation lays out the data folder's machines again, their
// profiles with them. A machine opened by its file from a folder of its own
// is none of them: what its operator set stays.
TEST_F(FrameMachineTest, ANewInstallationKeepsTheProfileOfAMachineOpenedFromElsewhere) {
    const fs::path own = root / "own/+SimMill3";
    fs::create_directories(own.parent_path());
    fs::copy(fs::path(MIVO_DATA_DIR) / "+SimMill3", own, fs::copy_options::recursive);
    write_text(own / "#SIM0001/App.ini", "[Settings]\nRunOffline=1\n[Operator]\nNote=kept\n");
    CWVDR32App& app = StartedApp({"-OFFLINE", (own / "#SIM0001/Machine.mcf").string()});
    app.ExitInstance();
    EXPECT_EQ(Setting(own / "#SIM0001/App.ini", "Operator", "Note"), "kept");
}

}  // namespace app_test
