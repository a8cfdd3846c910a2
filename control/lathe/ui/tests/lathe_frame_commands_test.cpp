// The lathe edition's main frame on a frame of its own: the turret's
// station items (their texts from the lathe tool library, a turret that
// only turns to a tool), the Init Station items a turret never teaches, and
// the 3D commands that send the tool on the simulated lathe.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <memory>
#include <stdexcept>

#include "control/frame/app_strings.h"
#include "control/frame/frame_host.h"
#include "control/frame/machine_3d_port.h"
#include "control/frame/main_frame.h"
#include "control/frame/station_tool_texts.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/control.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/lathe/ui/lathe_3d_commands.h"
#include "control/lathe/ui/lathe_frame_commands.h"
#include "control/panels/common/frame_command_ids.h"
#include "control/panels/frame/frame_art.h"
#include "control/services/security/command_access_table.h"
#include "control/services/testing/recording_presenter.h"
#include "control/tooling/atc_operator.h"
#include "control/services/tests/test_files.h"
#include "platform/profile/profile.h"

namespace lathe {
namespace {

// Answers the frame from three plain fields that a test may change between calls. The context and
// the access table are borrowed pointers, so whoever sets them must keep them alive while the
// frame can ask.
class LatheHost : public FrameHost {
public:
    uint32_t AppState() const override { return 0; }
    void SetAppState(uint32_t, bool) override {}
    ControlContext* Context() const override { return context; }
    int Edition() const override { return 1; }
    std::string ProfilePath() const override { return profile; }
    bool ELearning() const override { return false; }
    void FrameClosed() override {}
    bool IsLathe() const override { return true; }
    const shell::CommandAccessTable* AccessTable() const override { return access; }

    ControlContext* context = nullptr;
    const shell::CommandAccessTable* access = nullptr;
    std::string profile;
};

// A four-station turret whose stations are ready unless told otherwise.
class StationTurret : public CATC {
public:
    // Stations are numbered from 0 here, while the menu counts from 1: station 0 is "Station 1"
    // with command 38501, and station 3 is "Station 4" with 38504.
    StationTurret() {
        active = true;
        stationCount = 4;
    }
    int CanOperate() override { return 1; }
    int CanConfigure() override { return 1; }
    // The starting value -1 equals no station from 0 to 3, so all four are ready until a test
    // names one.
    int IsStationReady(int station) override { return station != notReady; }
    int HasStationPositions() override { return positions; }
    // Counting the calls lets a test prove that the drawbar command never reached the changer,
    // which its return value alone would not show.
    int SetDrawbar(int) override {
        ++drawbarCalls;
        return 1;
    }
    int notReady = -1;
    int drawbarCalls = 0;
    int positions = 0;
};

// The 3D window as far as the two commands reach it.
class View3D : public Machine3DPort {
public:
    bool IsVisible() const override { return visible; }
    bool IsMinimised() const override { return minimised; }
    bool IsActiveChild() const override { return active; }
    void Restore() override {}
    void ShowAndActivate() override {}
    void Activate() override {}
    void Hide() override {}
    void Maximise() override {}
    void Normalise() override {}
    void Place(int, int, int, int) override {}
    void UpdateWindow() override {}
    // The mode is only stored, so a test can read back which click mode a command chose; 0 means
    // none is pending.
    void SetNextClick(short mode) override { nextClick = mode; }
    short Escape() override {
        nextClick = 0;
        return 1;
    }
    short GetNextClick() override { return nextClick; }
    void SaveCameraPos() override {}
    void SetCameraPos(const CameraPosData&) override {}
    void GetCameraPos(CameraPosData&) override {}
    std::string GetResourcePath() override { return {}; }
    int MachineState() const override { return kMachine3DReady; }
    void SetWorkpieceVisible(bool) override {}
    void SaveWorkpiece() override {}
    void Render() override {}
    void Initialize() override {}
    void SetTableVisible() override {}
    void SendToolToOrigin() override { ++sentToOrigin; }
    CameraPosData& StoredCamera() override { return camera; }
    bool& WorkpieceShown() override { return workpiece; }
    CellTexts& Cells() override { return cells; }
    void SerializeEnvironment(bool) override {}
    bool RunCellDialog(const std::string&, CellTexts&) override { return false; }
    bool RunMachineDialog() override { return false; }

    // These defaults are the state in which the send-tool commands are allowed as far as the view
    // goes: shown, not minimised and active. A test spoils one of them at a time.
    bool visible = true, minimised = false, active = true, workpiece = true;
    short nextClick = 0;
    int sentToOrigin = 0;
    CameraPosData camera;
    CellTexts cells;
};

// Builds a real main frame over the fakes and installs the lathe's commands on it. The tests then
// drive it through menu signals and command ids, and read the results from the context, the
// turret, the view and the recorded messages.
class LatheFrameCommands : public ::testing::Test {
protected:
    void SetUp() override {
        panels::register_frame_bitmaps();
        platform::profile_cache_clear();
        // The profile lives in a temporary folder, so a run neither reads nor changes a real
        // settings file.
        host.profile = (folder / "App.ini").string();
        context.axisCount = 2;
        context.kind = KIND_SIMULATION;
        context.toolChanger = &turret;
        host.context = &context;
        // The program's context is one shared pointer. The previous one is kept so that TearDown
        // can put it back.
        saved = ctl_get_context();
        ctl_set_context(&context);  // the changer is found through the program's context
        // Stands in for the tool library with its three outcomes: tool 4 has a two-line
        // description, tool 13 fails with an exception, and any other tool is unknown.
        set_station_tool_description([](int tool, bool) -> std::optional<std::string> {
            if (tool == 13) throw std::runtime_error("server gone");
            if (tool == 4) return std::string("Diamond\nR 0.0156");
            return std::nullopt;
        });
        // The frame is built only after the host and the context are filled in, and the lathe
        // commands are added once OnCreate has succeeded.
        frame = std::make_unique<CMainFrame>(host);
        ASSERT_TRUE(frame->OnCreate());
        install_lathe_3d_commands(*frame, host);
        install_lathe_frame_commands(*frame);
    }
    void TearDown() override {
        // The frame goes first, while the host, turret and context it refers to still exist. The
        // description hook and the context pointer are shared by the whole program, so both are
        // undone here; otherwise the next test would find a pointer to this fixture's destroyed
        // context.
        frame.reset();
        set_station_tool_description(nullptr);
        ctl_set_context(saved);
    }
    // Titles are compared without their '&' shortcut marks, so "Change Tool" matches wherever the
    // mark stands. The title is a copy, so removing the mark leaves the menu itself alone. Null
    // means there is no such menu.
    QMenu* Submenu(const QString& title) const {
        for (QMenu* m : frame->menuBar()->findChildren<QMenu*>())
            if (m->title().remove('&') == title) return m;
        return nullptr;
    }
    // States are refreshed before the action is handed out, so it reflects whatever the test has
    // just changed in the context, turret or view. An action pointer kept from an earlier call
    // would not be refreshed by itself.
    QAction* Item(unsigned id) const {
        frame->UpdateCommandStates();
        return frame->ActionFor(id);
    }

    shell::testing::TempDir folder;
    LatheHost host;
    StationTurret turret;
    ControlContext context;
    ControlContext* saved = nullptr;
    std::unique_ptr<CMainFrame> frame;
    // Records each message instead of showing it and replies from its answers list, which a test
    // has to fill before it gives the command that asks.
    shell::testing::RecordingPresenter presenter;
};

TEST_F(LatheFrameCommands, StationItemsDescribeTheirToolsAndMarkTheCurrentOne) {
    // Station 0 is left without a tool, so the four items cover an empty station, a described
    // tool, an unknown tool and a library fault.
    turret.SetStationTool(1, 4);
    turret.SetStationTool(2, 9);
    turret.SetStationTool(3, 13);
    context.currentTool = 4;
    QMenu* change = Submenu("Change Tool");
    ASSERT_NE(change, nullptr);
    // Qt sends this signal when a user opens the menu. Here it is sent by hand, after the station
    // tools are set, so that the items are there to be checked.
    emit change->aboutToShow();
    ASSERT_EQ(change->actions().size(), 4);
    struct Case {
        unsigned id;
        const char* text;
        bool checked;
    };
    // The line break in tool 4's description becomes "; " and the tool number goes in front,
    // giving "T4 - Diamond; R 0.0156". Tool 9 has no description and ends up with the same
    // "Invalid" as the tool whose lookup throws. Only station 1 holds the current tool 4, so only
    // 38502 is checked.
    const Case cases[] = {
        {38501, "Station &1", false},
        {38502, "Station &2 : (T4 - Diamond; R 0.0156)", true},
        {38503, "Station &3 : Invalid", false},
        // A library fault shows the tool as unknown; the menu goes on.
        {38504, "Station &4 : Invalid", false},
    };
    for (const Case& c : cases) {
        QAction* item = Item(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(item->text().toStdString(), c.text);
        EXPECT_EQ(item->isChecked(), c.checked) << c.id;
        EXPECT_TRUE(item->isEnabled()) << c.id;
    }
    // The current tool and station 0's tool are now both 0. A bare comparison of the two would
    // check the item, so zero has to be ruled out separately.
    context.currentTool = 0;
    turret.SetStationTool(0, 0);
    EXPECT_FALSE(Item(38501)->isChecked()) << "tool 0 is never checked";

    // Index 2 is the third station, hence command 38503. The palette stays enabled because it
    // looks at station 0 alone.
    turret.notReady = 2;
    EXPECT_FALSE(Item(38503)->isEnabled());
    EXPECT_TRUE(Item(ID_ATC_PALETTE)->isEnabled());
    turret.notReady = 0;
    EXPECT_FALSE(Item(ID_ATC_PALETTE)->isEnabled()) << "the pop-down follows station 0";
}

TEST_F(LatheFrameCommands, ATurretTurnsToAnotherToolAndLeavesTheCurrentOne) {
    turret.SetStationTool(1, 4);
    turret.SetStationTool(2, 9);
    context.currentTool = 4;
    emit Submenu("Change Tool")->aboutToShow();

    // Command 38502 is station 1, which holds tool 4, already the current one. The command still
    // counts as handled although nothing is asked.
    ASSERT_TRUE(frame->OnCommand(38502));
    EXPECT_TRUE(presenter.shown.empty()) << "the current tool: no question, no change";
    // With No as the answer the question is asked once and the current tool stays 4, so the change
    // happens only after consent.
    presenter.answers = {shell::IDNO};
    ASSERT_TRUE(frame->OnCommand(38503));
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, "Insert Tool 9?");
    EXPECT_EQ(context.currentTool.load(), 4);
}

TEST_F(LatheFrameCommands, AnEmptyStationAsksForItsToolAndCancelEndsQuietly) {
    turret.SetStationTool(1, 4);
    context.currentTool = 4;
    int chosen = 0;
    // The hook returns 1 with a tool filled in, or 0 for a cancelled choice. It holds a reference
    // to the local variable, so changing that variable switches the same hook from cancel to tool
    // 9, and the reset at the end takes the hook out of the shared operator again.
    atc_operator().selectStationTool = [&chosen](ControlContext*, int, int& tool) {
        tool = chosen;
        return chosen != 0 ? 1 : 0;
    };
    emit Submenu("Change Tool")->aboutToShow();

    ASSERT_TRUE(frame->OnCommand(38501));
    EXPECT_TRUE(presenter.shown.empty()) << "cancelling the tool choice ends the command";
    EXPECT_EQ(turret.GetStationTool(0), 0);

    chosen = 9;
    presenter.answers = {shell::IDNO};
    ASSERT_TRUE(frame->OnCommand(38501));
    // The chosen tool is stored in the station even though the question about inserting it was
    // answered No: loading a station and changing to its tool are separate steps.
    EXPECT_EQ(turret.GetStationTool(0), 9);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, "Insert Tool 9?");
    reset_atc_operator();
}

TEST_F(LatheFrameCommands, InitStationItemsAreNeverEnabled) {
    // A changer that knows station places gets the items, homed or not.
    turret.positions = 1;
    // The homed flag is set so that a missing homing run cannot be the reason the items are
    // disabled.
    context.runFlags = RUN_HOMED;
    QMenu* teach = Submenu("Init Station Location");
    ASSERT_NE(teach, nullptr);
    emit teach->aboutToShow();
    ASSERT_EQ(teach->actions().size(), 4);
    EXPECT_EQ(teach->actions()[2]->text(), "Station &3");
    // The ids run on from ID_FIRST_TEACH, one for each station index from 0 to 3.
    for (unsigned id = ID_FIRST_TEACH; id < ID_FIRST_TEACH + 4; ++id) EXPECT_FALSE(Item(id)->isEnabled()) << id;
}

// The lathe's access list names the turret's operation "Operate Turret":
// that right, not the mill's "Operate ATC", gates the command, and the
// security page lists it by its name.
TEST_F(LatheFrameCommands, OperatingTheTurretFollowsItsAccessRight) {
    shell::CommandAccessTable table;
    shell::build_default_access_table(table, true);
    // The host now points at a local table. It is cleared at the end because the frame lives on
    // until TearDown, after the table is gone.
    host.access = &table;
    EXPECT_TRUE(Item(ID_OPERATE_ATC)->isEnabled());
    table.SetAllowAll(0);  // the operator's rights in force
    // The right is withdrawn under ID_OPERATE_TURRET, while the menu item that must react has the
    // id ID_OPERATE_ATC. Both ids have to stay paired for the lathe.
    table.SetAllowed(ID_OPERATE_TURRET, 0);
    EXPECT_FALSE(Item(ID_OPERATE_ATC)->isEnabled());
    EXPECT_EQ(shell::get_command_name(ID_OPERATE_TURRET), "Operate Turret");
    host.access = nullptr;
}

TEST_F(LatheFrameCommands, TheMillsDrawbarAndSensorCommandsDoNothing) {
    // Tool and station start at values other than 0, so a drawbar command that cleared either
    // would be noticed.
    context.currentTool = 2;
    turret.SetCurrentStation(1);
    EXPECT_FALSE(frame->OnCommand(ID_DRAWBAR));
    EXPECT_EQ(turret.drawbarCalls, 0);
    EXPECT_EQ(context.currentTool.load(), 2) << "a turret keeps its tool";
    EXPECT_EQ(turret.GetCurrentStation(), 1);
    EXPECT_FALSE(frame->OnCommand(ID_TOOL_PROBE));
    // These two commands are taken as handled, unlike the drawbar and probe commands, which are
    // refused; none of the four shows a message.
    EXPECT_TRUE(frame->OnCommand(ID_TOOL_WIZARD));
    EXPECT_TRUE(frame->OnCommand(ID_SET_AXIS_TO_ZERO));
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(LatheFrameCommands, SendingTheToolNeedsAnIdleSimulatedLatheWithItsViewShown) {
    EXPECT_FALSE(Item(ID_TOOL_TO_CORNER)->isEnabled()) << "no 3D window";
    View3D view;
    // The frame keeps a pointer to this local view, so it is taken away again at the end of the
    // test, before the view is destroyed.
    frame->Set3DFrame(&view);
    struct Case {
        const char* what;
        std::function<void()> make;
        bool enabled;
    };
    // Each row after the first spoils exactly one condition, so a failure names the check that is
    // missing. The first row changes nothing and proves that the starting state does enable both
    // commands.
    const Case cases[] = {
        {"idle simulation, turret active, view shown", [] {}, true},
        {"another controller", [&] { context.kind = 1; }, false},
        {"no active changer", [&] { turret.active = false; }, false},
        {"view hidden", [&] { view.visible = false; }, false},
        {"view minimised", [&] { view.minimised = true; }, false},
        {"a program window active", [&] { view.active = false; }, false},
        {"a program runs", [&] { context.runFlags = RUN_RUNNING; }, false},
        {"the spindle turns", [&] { context.outputs.Set(0, true); }, false},
    };
    for (const Case& c : cases) {
        c.make();
        for (unsigned id : {ID_TOOL_TO_CORNER, ID_TOOL_TO_POINT}) {
            EXPECT_EQ(Item(id)->isEnabled(), c.enabled) << c.what << " " << id;
            EXPECT_FALSE(Item(id)->isChecked()) << c.what << " " << id;
        }
        // Everything a row may have changed is put back, so the rows do not add up. The last pass
        // also leaves the state in which the two commands below can run.
        context.kind = KIND_SIMULATION;
        turret.active = true;
        view.visible = view.active = true;
        view.minimised = false;
        context.runFlags = 0;
        context.outputs.Set(0, false);
    }
    // The two commands take different paths: the corner calls the view's move once and leaves the
    // click mode at 0, while the point only sets a click mode and waits for the user.
    ASSERT_TRUE(frame->OnCommand(ID_TOOL_TO_CORNER));
    EXPECT_EQ(view.sentToOrigin, 1);
    EXPECT_EQ(view.nextClick, 0) << "the corner is a move, not a click mode";
    ASSERT_TRUE(frame->OnCommand(ID_TOOL_TO_POINT));
    EXPECT_EQ(view.nextClick, CLICK_TOOL_TO_POINT);
    frame->Set3DFrame(nullptr);
}

}  // namespace
}  // namespace lathe
