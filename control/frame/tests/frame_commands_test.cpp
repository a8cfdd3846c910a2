// The main frame's command rules, menu, 3D commands, screen layout geometry
// and accelerator file, on a frame of its own (no application).

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <set>

#include "control/kernel/core/control_context.h"
#include "control/panels/frame/frame_art.h"
#include "control/frame/accel_file.h"
#include "control/frame/accel_keys.h"
#include "control/frame/app_state.h"
#include "control/frame/frame_command_rules.h"
#include "control/frame/frame_host.h"
#include "control/frame/machine_3d_port.h"
#include "control/frame/main_frame.h"
#include "control/frame/screen_layout.h"
#include "control/services/security/command_access_table.h"
#include "control/services/tests/test_files.h"
#include "platform/profile/profile.h"
#include "ui/controls/control_id.h"

namespace {

// ---- the state rules -------------------------------------------------------

shell::CommandAccessTable refusing(std::initializer_list<uint16_t> ids) {
    shell::CommandAccessTable table;
    const std::vector<uint16_t> list(ids);
    table.Build(list);
    table.SetAllowAll(0);  // listed commands refused, the rest allowed
    return table;
}

// The baseline that each rule case starts from: a three-axis simulation with a program open.
// Fields not set here keep their FrameRuleState defaults, and the cases rely on those meaning the
// base edition, nothing running, no wizard and no access table. Changing a value here shifts the
// meaning of every case below.
FrameRuleState idle_mill() {
    FrameRuleState s;
    s.hasContext = true;
    s.axisCount = 3;
    s.kind = KIND_SIMULATION;
    s.documentOpen = true;
    return s;
}

// One row of the rule table: change edits a fresh baseline, enabled is the expected result for the
// command id, and what is printed when the two disagree.
struct RuleCase {
    const char* what;
    unsigned id;
    std::function<void(FrameRuleState&)> change;
    bool enabled;
};

TEST(FrameRules, EachCommandFollowsItsRuleByRunStateAxesEditionAndAccessTable) {
    // The tables are static so that the captureless lambdas below can take their addresses. This
    // one lists 32855 and 32986 but not 32810, yet the User CS 1 case expects 32810 to be refused,
    // so that command has to follow another command's entry. 32785 is not listed and stays
    // allowed.
    static const shell::CommandAccessTable noHome = refusing({32855, 32986});
    // Lists the very command that the Preferences case still expects to be enabled, which shows
    // that its rule passes over the table.
    static const shell::CommandAccessTable userMode = refusing({32788});
    const RuleCase cases[] = {
        {"Run on the simulation in the base edition", 32773, [](auto&) {}, false},
        {"QuickRun likewise", 32858, [](auto&) {}, false},
        {"Run on the simulation with the 3D machine", 32773, [](auto& s) { s.motionEdition = true; }, true},
        {"Run on a real controller", 32773, [](auto& s) { s.kind = KIND_NEXTMOVE; }, true},
        {"Run without a program", 32773,
         [](auto& s) {
             // A real controller is chosen first because Run is already disabled on the base
             // simulation; without that, the missing program would not be what the case tests.
             s.kind = KIND_NEXTMOVE;
             s.documentOpen = false;
         },
         false},
        {"Run while running", 32773,
         [](auto& s) {
             s.kind = KIND_NEXTMOVE;
             s.runFlags = RUN_RUNNING;
         },
         false},
        {"Run while paused", 32773,
         [](auto& s) {
             // A paused run keeps its running bit, so the rule has to look at RUN_PAUSED as well:
             // RUN_RUNNING alone disables Run in the case above, while both bits together enable
             // it again.
             s.kind = KIND_NEXTMOVE;
             s.runFlags = RUN_RUNNING | RUN_PAUSED;
         },
         true},
        {"Verify on the simulation", 32774, [](auto&) {}, true},
        {"Verify with 4 axes", 32774, [](auto& s) { s.axisCount = 4; }, false},
        {"Verify while a wizard is open", 32774, [](auto& s) { s.wizardOpen = true; }, false},
        {"Verify Window with 4 axes", 59402, [](auto& s) { s.axisCount = 4; }, false},
        {"Verify Screen with 4 axes", 33024, [](auto& s) { s.axisCount = 4; }, false},
        {"Verify Screen with 3 axes while running", 33024, [](auto& s) { s.runFlags = RUN_RUNNING; }, true},
        {"Set Axis To Zero with 4 axes", 33021, [](auto& s) { s.axisCount = 4; }, false},
        {"Set Axis To Zero idle", 33021, [](auto&) {}, true},
        {"Home while running", 32855, [](auto& s) { s.runFlags = RUN_RUNNING; }, false},
        {"Home refused by the access table", 32855, [](auto& s) { s.access = &noHome; }, false},
        {"Zero Position allowed outside the table", 32785, [](auto& s) { s.access = &noHome; }, true},
        {"User CS 1 when Select Coord Sys is refused", 32810, [](auto& s) { s.access = &noHome; }, false},
        {"Fanuc Screen while a wizard is open", 33033, [](auto& s) { s.wizardOpen = true; }, true},
        {"Fanuc Screen while running", 33033, [](auto& s) { s.runFlags = RUN_RUNNING; }, false},
        {"Verify Settings with 4 axes", 32816, [](auto& s) { s.axisCount = 4; }, false},
        {"Choose Machine while a wizard is open", 32981, [](auto& s) { s.wizardOpen = true; }, false},
        {"Simulation idle", 33019, [](auto&) {}, true},
        // Preferences asks for the administrator's password itself.
        {"Preferences refused by the access table", 32788, [](auto& s) { s.access = &userMode; }, true},
        {"Preferences while running", 32788, [](auto& s) { s.runFlags = RUN_RUNNING; }, false},
        {"Init Station 1 while running", 38601, [](auto& s) { s.runFlags = RUN_RUNNING; }, false},
        {"Init Station 20 while a wizard is open", 38620, [](auto& s) { s.wizardOpen = true; }, false},
        {"an id of no rule", 12345, [](auto& s) { s.runFlags = RUN_RUNNING; }, true},
    };
    for (const RuleCase& c : cases) {
        // A new state for each row keeps one case's changes from leaking into the next.
        FrameRuleState state = idle_mill();
        c.change(state);
        EXPECT_EQ(frame_command_enabled(state, c.id), c.enabled) << c.what;
    }
}

// ---- screen layout geometry -----------------------------------------------

TEST(ScreenLayoutPlan, SizesFollowTheAxisCountAndTheDisplayScale) {
    ScreenLayoutInput in;
    in.layout = LAYOUT_PREPARATION;
    in.axisCount = 2;
    // The area is 1200 wide and 800 high, and starts at 10, 50 rather than at the origin, so a
    // plan that mixed up widths with right edges, or heights with bottom edges, would fail.
    in.left = 10, in.top = 50, in.right = 1210, in.bottom = 850;
    ScreenLayoutPlan plan = plan_screen_layout(in);
    ASSERT_TRUE(plan.info && plan.position && plan.panel && plan.jog && plan.rightColumn);
    EXPECT_EQ(plan.info->height, 114);
    EXPECT_EQ(plan.position->height, 78);
    // The panel sits in the bottom right corner: left 906, top 658.
    EXPECT_EQ(*plan.panel, (LayoutRect{1210 - 304, 850 - 192, 304, 192}));
    // The info bar stands on the bottom edge and stops where the panel's column begins, so it is
    // 1200 - 304 = 896 wide.
    EXPECT_EQ(*plan.info, (LayoutRect{10, 850 - 114, 1200 - 304, 114}));
    // Position stacks directly on top of info. With two axes the heights 114 and 78 add up to 192,
    // so its top lines up with the panel's at 658.
    EXPECT_EQ(*plan.position, (LayoutRect{10, 850 - 114 - 78, 1200 - 304, 78}));
    // The jog bar rests on the panel, so its top is 850 - 192 - 168 = 490.
    EXPECT_EQ(*plan.jog, (LayoutRect{1210 - 304, 850 - 168 - 192, 304, 168}));
    // The right column takes what is left above the jog bar, from 50 down to 490, which is 440
    // high.
    EXPECT_EQ(*plan.rightColumn, (LayoutRect{1210 - 304, 50, 304, 800 - 168 - 192}));
    EXPECT_FALSE(plan.rightColumnIsLogo);

    in.axisCount = 3;
    // The scale is 1.25, so the panel grows from 304 by 192 to 380 by 240. The expected info and
    // position heights of 135 and 105 are 108 and 84 before scaling, the three-axis sizes, not the
    // 114 and 78 used for two axes.
    in.scaleX = in.scaleY = 120.0 / 96.0;
    plan = plan_screen_layout(in);
    EXPECT_EQ(plan.panel->width, 380);
    EXPECT_EQ(plan.panel->height, 240);
    EXPECT_EQ(plan.info->height, 135);
    EXPECT_EQ(plan.position->height, 105);

    // A jog bar drawn taller than the fixed height keeps all its controls:
    // the column above gives way, the panel below stays.
    in.scaleX = in.scaleY = 1.0;
    // 240 exceeds the fixed 168, so the jog bar's top moves up from 490 to 418 and the right
    // column shrinks from 440 to 368.
    in.jogMinimumHeight = 240;
    plan = plan_screen_layout(in);
    EXPECT_EQ(*plan.jog, (LayoutRect{1210 - 304, 850 - 240 - 192, 304, 240}));
    EXPECT_EQ(*plan.rightColumn, (LayoutRect{1210 - 304, 50, 304, 800 - 240 - 192}));
    EXPECT_EQ(plan.panel->height, 192);
}

TEST(ScreenLayoutPlan, RunOnFourAxesIsPreparationWithTheLogoAndArrangementsPlaceNothing) {
    ScreenLayoutInput in;
    // Left and top are not set; the rectangles further down expect them to be 0.
    in.right = 1000, in.bottom = 700;
    in.layout = LAYOUT_RUN;
    in.axisCount = 4;
    ScreenLayoutPlan plan = plan_screen_layout(in);
    // The plan reports the layout it really used, which can differ from the one asked for. With
    // four axes Run turns into Preparation; with three, below, it stays Run.
    EXPECT_EQ(plan.layout, LAYOUT_PREPARATION);
    EXPECT_TRUE(plan.rightColumnIsLogo);
    EXPECT_EQ(plan.info->height, 108);
    EXPECT_EQ(plan.position->height, 100);
    in.axisCount = 3;
    EXPECT_EQ(plan_screen_layout(in).layout, LAYOUT_RUN);
    for (int t : {LAYOUT_ARRANGE, LAYOUT_GRAPHIC}) {
        in.layout = t;
        plan = plan_screen_layout(in);
        // These layouts leave the rectangles unset, so code using a plan must test placesWindows
        // or the optional before reading a rectangle.
        EXPECT_FALSE(plan.placesWindows);
        EXPECT_FALSE(plan.panel.has_value());
    }
    in.layout = LAYOUT_VERIFY;
    plan = plan_screen_layout(in);
    EXPECT_FALSE(plan.jog.has_value()) << "the verify screen has no jog column";
    // Without a 3D machine the verify bar spans the full width above the panel: 700 - 192 = 508
    // high.
    EXPECT_EQ(*plan.verifyBar, (LayoutRect{0, 0, 1000, 700 - 192}));
    in.motionEdition = true;
    plan = plan_screen_layout(in);
    // With the motion edition the 3D window gets the left half of that same area, 500 of the 1000
    // wide.
    EXPECT_EQ(*plan.frame3d, (LayoutRect{0, 0, 500, 700 - 192}));
}

// ---- the accelerator file --------------------------------------------------

TEST(AcceleratorFile, CommentsBadLinesAndZeroIdsOrKeysAreSkipped) {
    // Only two lines survive: 32867, despite its carriage return, and 33000, despite the spaces
    // around its parts. The others each break one rule: a comment, a blank line, a zero key, a
    // zero id, a missing key, no equals sign, and a third number after the key.
    const std::string text =
        "; my keys\n"
        "32867=9 77\r\n"
        "\n"
        "32866=1 0\n"
        "0=1 70\n"
        "32785=1\n"
        "hello\n"
        "  33000 = 1 116\n"
        "32855=0 104 7\n";
    EXPECT_EQ(parse_accel_text(text), (std::vector<AccelEntry>{{32867, 9, 77}, {33000, 1, 116}}));
    // Flags 9 are the virtual-key bit 1 plus the Control bit 8, and virtual key 77 is the letter
    // M, which gives Ctrl+M.
    EXPECT_EQ(accel_key_sequence({32867, 9, 77}), QKeySequence(Qt::CTRL | Qt::Key_M));
    EXPECT_EQ(accel_key_sequence({33000, 1, 116}), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(accel_key_sequence({33000, ACCEL_VIRTKEY | ACCEL_SHIFT | ACCEL_ALT, 0x25}),
              QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Left));
    // Without ACCEL_VIRTKEY the key is a character code, and a lower-case letter maps to the plain
    // key with no Shift added.
    EXPECT_EQ(accel_key_sequence({33000, 0, 'h'}), QKeySequence(Qt::Key_H));
    // A virtual key with no Qt counterpart yields an empty sequence, not a wrong shortcut.
    EXPECT_TRUE(accel_key_sequence({33000, 1, 0xFF}).isEmpty());
    // A file that cannot be opened gives an empty list, the same result as a file with no valid
    // entry.
    EXPECT_TRUE(read_accel_file("/nonexistent/AccelTbl.dat").empty());
}

// ---- a frame of its own ------------------------------------------------------

class Host : public FrameHost {
public:
    uint32_t AppState() const override { return state; }
    // Touches only the given bits: on adds them, off clears them, and other state bits are kept.
    void SetAppState(uint32_t bits, bool on) override { state = on ? state | bits : state & ~bits; }
    ControlContext* Context() const override { return context; }
    int Edition() const override { return edition; }
    std::string ProfilePath() const override { return profile; }
    bool ELearning() const override { return false; }
    void FrameClosed() override {}
    bool HasEmulation() const override { return emulation; }
    bool IsLathe() const override { return lathe; }

    // Tests write these fields directly and the getters read them at the moment of the call. What
    // the frame uses while it is being built, such as the menu's contents, changes only when a new
    // frame is made.
    uint32_t state = 0;
    ControlContext* context = nullptr;
    std::string profile;
    int edition = 0;
    bool emulation = false;
    bool lathe = false;
};

// What the 3D machine window was asked, in order.
class Recording3D : public Machine3DPort {
public:
    // The three window queries and MachineState answer from fields and leave no entry in calls, so
    // asking them does not disturb the expected lists. GetNextClick does leave one, which the 3D
    // test has to filter out.
    bool IsVisible() const override { return visible; }
    bool IsMinimised() const override { return minimised; }
    bool IsActiveChild() const override { return active; }
    void Restore() override { calls.push_back("Restore"); }
    void ShowAndActivate() override { calls.push_back("ShowAndActivate"); }
    void Activate() override { calls.push_back("Activate"); }
    void Hide() override { calls.push_back("Hide"); }
    void Maximise() override { calls.push_back("Maximise"); }
    void Normalise() override { calls.push_back("Normalise"); }
    void Place(int, int, int, int) override { calls.push_back("Place"); }
    void UpdateWindow() override { calls.push_back("UpdateWindow"); }
    // Only logs the mode; nextClick stays as it was, so a test must set that field itself to play
    // a control that has taken the mode.
    void SetNextClick(short mode) override { calls.push_back("SetNextClick " + std::to_string(mode)); }
    short Escape() override {
        calls.push_back("Escape");
        return 1;
    }
    short GetNextClick() override {
        calls.push_back("GetNextClick");
        return nextClick;
    }
    void SaveCameraPos() override { calls.push_back("SaveCameraPos"); }
    // Logs the number of values, so "SetCameraPos 3" shows that a filled camera arrived, not an
    // empty one.
    void SetCameraPos(const CameraPosData& data) override {
        calls.push_back("SetCameraPos " + std::to_string(data.values.size()));
    }
    void GetCameraPos(CameraPosData& data) override {
        calls.push_back("GetCameraPos");
        // Fixed values that the test can recognise later in the stored camera.
        data.values = {1, 2, 3};
    }
    std::string GetResourcePath() override {
        calls.push_back("GetResourcePath");
        return "/res";
    }
    int MachineState() const override { return state; }
    void SetWorkpieceVisible(bool v) override { calls.push_back(v ? "Workpiece on" : "Workpiece off"); }
    void SaveWorkpiece() override { calls.push_back("SaveWorkpiece"); }
    void Render() override { calls.push_back("Render"); }
    void Initialize() override { calls.push_back("Initialize"); }
    void SetTableVisible() override { calls.push_back("SetTableVisible"); }
    // This and the next two accessors hand out references to the fields below, so whatever the
    // frame stores through them can be read back from the recorder.
    CameraPosData& StoredCamera() override { return camera; }
    bool& WorkpieceShown() override { return workpiece; }
    CellTexts& Cells() override { return cells; }
    void SerializeEnvironment(bool save) override { calls.push_back(save ? "Save environment" : "Load environment"); }
    bool RunCellDialog(const std::string& path, CellTexts& texts) override {
        calls.push_back("Cell dialog " + path);
        // Plays an operator who types one cell text. The text is written even when cellOk is
        // false, as a dialog edited and then cancelled would leave it.
        texts[0][0] = "Table";
        return cellOk;
    }
    bool RunMachineDialog() override {
        calls.push_back("Machine dialog");
        return true;
    }

    // The defaults describe a window that is shown, not minimised and the active child, with its
    // model ready, so a test changes only the condition it is about.
    bool visible = true, minimised = false, active = true, workpiece = true, cellOk = true;
    short nextClick = 0;
    int state = kMachine3DReady;
    CameraPosData camera;
    CellTexts cells;
    std::vector<std::string> calls;
};

// Builds a real CMainFrame on the stub Host, with a control context and profile file belonging to
// the test. Tests adjust host and context, call Frame(), and then look at the menus, actions and
// toolbars that result.
class OwnFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        panels::register_frame_bitmaps();
        // Done before any frame exists, so profile values cached by an earlier test cannot reach
        // this one, whose profile lies in its own temporary folder.
        platform::profile_cache_clear();
        host.profile = (folder / "App.ini").string();
        context.axisCount = 3;
        context.kind = KIND_SIMULATION;
        host.context = &context;
    }
    // Each call builds a new frame and destroys the one before, so references and action pointers
    // taken from the earlier frame are dead afterwards. Host settings that shape the menus must be
    // set before the call.
    CMainFrame& Frame() {
        frame = std::make_unique<CMainFrame>(host);
        EXPECT_TRUE(frame->OnCreate());
        return *frame;
    }
    // Every command id anywhere in the menu bar.
    std::set<unsigned> MenuIds() const {
        std::set<unsigned> ids;
        // A std::function, because the lambda has to call itself for submenus.
        std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
            for (QAction* a : actions) {
                // A submenu's own entry is not collected, only the commands inside it. An action
                // that carries no id would be collected as 0.
                if (a->menu())
                    walk(a->menu()->actions());
                else if (!a->isSeparator())
                    ids.insert(a->data().toUInt());
            }
        };
        walk(frame->menuBar()->actions());
        return ids;
    }
    QMenu* MenuTitled(const QString& title) const {
        for (QAction* a : frame->menuBar()->actions())
            if (a->menu() && a->text().remove('&') == title) return a->menu();
        return nullptr;
    }

    // Declaration order matters: members are destroyed in reverse, so the frame goes first, while
    // the host it refers to, the context and the folder still exist.
    shell::testing::TempDir folder;
    Host host;
    ControlContext context;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(OwnFrameTest, TheMainMenuLosesWhatTheEditionAndTheMachineDoNotHave) {
    // The first frame uses the defaults: edition 0, no emulation, not a lathe.
    Frame();
    std::set<unsigned> ids = MenuIds();
    for (unsigned gone : {32998u, 33001u, 33002u, 33033u, 33007u, 33010u}) EXPECT_FALSE(ids.count(gone)) << gone;
    for (unsigned kept : {33000u, 33024u, 33021u, 32785u, 32943u, 59399u}) EXPECT_TRUE(ids.count(kept)) << kept;
    EXPECT_EQ(MenuTitled("3D"), nullptr);
    QMenu* window = MenuTitled("Window");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->actions().first()->isSeparator()) << "Fanuc Screen's separator goes with it";

    // All three settings change together, so the checks below cover the combined result and do not
    // show which setting brings back which command.
    host.edition = 1;
    host.emulation = true;
    host.lathe = true;
    Frame();
    ids = MenuIds();
    for (unsigned kept : {32998u, 33002u, 33033u, 33007u, 33010u}) EXPECT_TRUE(ids.count(kept)) << kept;
    // 33001 is absent from both frames, unlike its neighbours 32998 and 33002, which return with
    // the second one.
    EXPECT_FALSE(ids.count(33001u));
    EXPECT_FALSE(ids.count(33021u)) << "a lathe has no Set Axis To Zero";
    for (unsigned gone : {32943u, 32886u, 32984u}) EXPECT_FALSE(ids.count(gone)) << gone << ": not on a lathe";
    ASSERT_NE(MenuTitled("3D"), nullptr);
    // The first entry is now 33033 itself, where the earlier frame had to start with neither that
    // command nor its separator.
    EXPECT_EQ(MenuTitled("Window")->actions().first()->data().toUInt(), 33033u);
}

TEST_F(OwnFrameTest, TheLatheHasATurretToolbarWithoutADrawbar) {
    // Looks up the toolbar through the fixture's frame on each call, so it keeps working after
    // Frame() has replaced the frame.
    auto barIds = [this] {
        std::set<unsigned> ids;
        for (QAction* a : frame->AtcToolBar()->actions()) ids.insert(a->data().toUInt());
        return ids;
    };
    Frame();
    EXPECT_EQ(frame->AtcToolBar()->windowTitle(), "ATC Control");
    EXPECT_TRUE(barIds().count(32943u));
    host.lathe = true;
    Frame();
    EXPECT_EQ(frame->AtcToolBar()->windowTitle(), "Turret Control");
    // The turret bar has its own control id, 59406, and 59405 must not exist beside it on a lathe,
    // so code looking for the bar by id has to allow for the machine type.
    EXPECT_EQ(ui::find_control(frame.get(), 59406), frame->AtcToolBar());
    EXPECT_EQ(ui::find_control(frame.get(), 59405), nullptr);
    const std::set<unsigned> ids = barIds();
    EXPECT_FALSE(ids.count(32943u)) << "a turret has no drawbar";
    for (unsigned id : {32849u, 32791u, 38500u}) EXPECT_TRUE(ids.count(id)) << id;
}

TEST_F(OwnFrameTest, ItemsMarkedNotAtStartKeepTheirStateWhileStarting) {
    CMainFrame& f = Frame();
    host.state = APP_STARTING;
    // Metric is switched on while the start-up bit is set, so an update that ignored the bit would
    // tick 32867 here.
    context.metric = 1;
    f.UpdateCommandStates();
    EXPECT_FALSE(f.ActionFor(32867)->isChecked()) << "Metric is left alone during start-up";
    host.state = 0;
    // Nothing but the start-up bit has changed since the last update, so the tick now appearing
    // proves that the bit alone held it back.
    f.UpdateCommandStates();
    EXPECT_TRUE(f.ActionFor(32867)->isChecked());
    EXPECT_FALSE(f.ActionFor(32866)->isChecked());
}

TEST_F(OwnFrameTest, The3DCommandsCallTheControlThroughTheirMethodsAndAreDisabledWithoutA3DWindow) {
    // Set before Frame(), so that the actions are judged with the right edition and the missing 3D
    // window is the reason they are disabled.
    host.edition = 1;
    CMainFrame& f = Frame();
    f.UpdateCommandStates();
    for (unsigned id : {33007u, 33010u, 33013u, 33016u, 33022u, 33008u})
        EXPECT_FALSE(f.ActionFor(id)->isEnabled()) << id;

    Recording3D view;
    // The frame is given the address of a local object and keeps using it from here on, so it has
    // to be detached before the test ends.
    f.Set3DFrame(&view);
    f.UpdateCommandStates();
    EXPECT_TRUE(f.ActionFor(33010)->isEnabled());
    EXPECT_TRUE(f.ActionFor(33014)->isEnabled()) << "simulation, idle and the model ready";
    ASSERT_TRUE(f.OnCommand(33010));
    // The recorder does not remember the mode it was sent, so the test plays the control's part.
    // From now on the mode is active, which ticks the command and makes the second press send
    // Escape instead of SetNextClick.
    view.nextClick = CLICK_REDIRECT_CAMERA;
    f.UpdateCommandStates();
    EXPECT_TRUE(f.ActionFor(33010)->isChecked());
    ASSERT_TRUE(f.OnCommand(33010));  // the same mode again cancels it
    ASSERT_FALSE(view.calls.empty());
    EXPECT_EQ(view.calls.front(), "GetNextClick") << "the mode is asked first";
    // How often the updates ask is not what is tested, so these entries are removed before the
    // list is compared; the check above has already fixed that the question comes first.
    std::erase(view.calls, std::string("GetNextClick"));  // the ticks ask it too
    EXPECT_EQ(view.calls, (std::vector<std::string>{"SetNextClick 4", "Escape"}));

    view.calls.clear();
    // The log is not cleared between the next four commands, so the expected list fixes the order
    // across all of them: camera calls, then the cell dialog with its saving and table update,
    // then the machine dialog with its refresh.
    ASSERT_TRUE(f.OnCommand(33013));
    ASSERT_TRUE(f.OnCommand(33032));
    // The recorder's 1, 2, 3 must have ended up in StoredCamera, the copy that the recall command
    // sends back.
    EXPECT_EQ(view.camera.values, (std::vector<double>{1, 2, 3}));
    ASSERT_TRUE(f.OnCommand(33008));
    EXPECT_EQ(view.cells[0][0], "Table");
    ASSERT_TRUE(f.OnCommand(33009));
    EXPECT_EQ(view.calls, (std::vector<std::string>{
                              "SaveCameraPos", "GetCameraPos", "SetCameraPos 3", "GetResourcePath", "Cell dialog /res",
                              "Save environment", "SetTableVisible", "Machine dialog", "UpdateWindow", "Initialize"}));

    // The model is no longer ready and a program is running. 33014 and 33022 must go grey, while
    // 33016 stays usable even then.
    view.state = 0;
    context.runFlags = RUN_RUNNING;
    f.UpdateCommandStates();
    EXPECT_FALSE(f.ActionFor(33014)->isEnabled());
    EXPECT_FALSE(f.ActionFor(33022)->isEnabled());
    EXPECT_TRUE(f.ActionFor(33016)->isEnabled());
    context.runFlags = 0;
    // The run is over, so the inactive window is what disables 33010 and takes the tick off 33007.
    view.active = false;  // a program window is the active child
    f.UpdateCommandStates();
    EXPECT_FALSE(f.ActionFor(33010)->isEnabled());
    EXPECT_FALSE(f.ActionFor(33007)->isChecked());
    view.calls.clear();
    // The window is visible but not in front, so the command only brings it forward; it neither
    // hides it nor shows it anew.
    f.OnCommand(33007);
    EXPECT_EQ(view.calls, std::vector<std::string>{"Activate"});
    // Detaches the recorder, which is destroyed at the end of this test, before the fixture's
    // frame.
    f.Set3DFrame(nullptr);
}

}  // namespace
