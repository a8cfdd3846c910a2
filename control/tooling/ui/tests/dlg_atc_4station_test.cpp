// 179 of the four-station changer over the simulated kind: the radios move
// the stations and the drawbar and show where they stand, and closing with
// a station raised asks first; the box's unlock controls show for debugging.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QRadioButton>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/settings_service.h"
#include "control/services/common/message_box.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/atc4_station_sim.h"
#include "control/tooling/tool_library.h"
#include "control/tooling/ui/dlg_atc_4station.h"
#include "platform/files/tests/test_folder.h"
#include "ui/controls/control_id.h"

namespace {

// Takes the place of the message box: each text is kept in order and the preset answer comes back
// at once, so a question from the dialog needs no user. The default is No, so a test that wants
// Yes sets it before the step that asks.
class Answer : public shell::MessagePresenter {
public:
    int show(const std::string& text, unsigned, unsigned) override {
        texts.push_back(text);
        return answer;
    }
    std::vector<std::string> texts;
    int answer = shell::IDNO;
};

// The dialog is built together with the fixture, before SetUp gives the context its kind and
// attaches the changer; it is shown only after both. Being declared last, it is also destroyed
// first, while the context and changer it points to still exist.
class OperateFourStation : public ::testing::Test {
protected:
    void SetUp() override {
        shell::set_message_presenter(&presenter);
        ctx.kind = KIND_SIMULATION;
        ASSERT_TRUE(changer.Attach(&ctx));
        dialog.show();
    }
    // The presenter is registered by address and dies with the fixture, so it has to be taken out
    // before that.
    void TearDown() override { shell::set_message_presenter(nullptr); }

    Answer presenter;
    ControlContext ctx;
    CAtc4StationSim changer;
    CDlgATC dialog{&ctx, &changer};
};

TEST_F(OperateFourStation, RadiosMoveTheStationsAndTheDrawbar) {
    // The two radios are a pair for one station: 1189 lowers it and 1190 raises it. IsStationUp
    // counts from 0, so the station called 2 in the message is index 1 below.
    EXPECT_TRUE(dialog.Radio(1190)->isChecked() == false && dialog.Radio(1189)->isChecked()) << "station 2 lowered";
    dialog.Radio(1190)->click();
    EXPECT_TRUE(changer.IsStationUp(1));
    EXPECT_FALSE(changer.IsStationUp(0));
    // 1196 opens the drawbar and 1195 closes it; the air value is expected to read YES while it is
    // open.
    dialog.Radio(1196)->click();
    EXPECT_TRUE(changer.IsDrawbarOpen());
    EXPECT_EQ(dialog.Value(1202).toStdString(), "YES") << "air";
    dialog.Radio(1189)->click();
    dialog.Radio(1195)->click();
    EXPECT_FALSE(changer.IsStationUp(1));
    EXPECT_FALSE(changer.IsDrawbarOpen());
}

TEST_F(OperateFourStation, ClosingWithAStationRaisedAsksAndYesKeepsTheDialog) {
    // Raises the station on the changer itself, not through a radio, so the closing check has to
    // look at the changer's state.
    changer.SetStationUp(3, 1);
    // Yes leaves the dialog open to lower the station first, and No closes it as things stand. The
    // station stays raised through both attempts, so only the answer differs.
    presenter.answer = shell::IDYES;
    dialog.accept();
    ASSERT_EQ(presenter.texts.size(), 1u);
    // With a start of 0, rfind tries position 0 alone, which makes this a test of the text's
    // beginning; any other text gives npos.
    EXPECT_EQ(presenter.texts[0].rfind("Warning: You should lower all tool stations", 0), 0u);
    EXPECT_TRUE(dialog.isVisible());
    presenter.answer = shell::IDNO;
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
}

// A changer whose spindle has no collet sensor (as "ATCSimNoToolInSpindle").
class NoColletSensor : public CAtc4StationSim {
public:
    // With no sensor to report a tool, the text of control 1199 has to come from the tool number
    // in the context.
    int GetColletState() override { return COLLET_NO_SENSOR; }
};

TEST(OperateFourStationWithoutColletSensor, ToolInSpindleNamesTheControlsTool) {
    Answer presenter;
    shell::set_message_presenter(&presenter);
    auto library = std::make_shared<CToolLibrary>();
    // The path does not exist, so no tools come from a file and tool 3 below is the one entry the
    // test relies on.
    library->Load("/nonexistent/Tools.INI");
    CTool endMill;
    endMill.Set(TOOL_END_MILL, "", "", 0.25, 0, 1, 3, 2, 0, 0);
    library->SetTool(3, endMill);
    // The application's library is shared by the whole process, so it is taken out again at the
    // end of the test.
    set_app_tool_library(library, "");
    ControlContext ctx;
    ctx.kind = KIND_SIMULATION;
    NoColletSensor changer;
    ASSERT_TRUE(changer.Attach(&ctx));
    // Tool 3 is in the library and shows its number with size and kind, 0 stands for no tool, and
    // 7 is not in the library, so its number stands alone.
    const std::pair<int, std::string> cases[] = {{3, "T3  0.25\" End Mill"}, {0, "None/Reference"}, {7, "T7"}};
    for (const auto& [tool, text] : cases) {
        ctx.currentTool = tool;
        // A new dialog for each case, so the text is the one worked out for the tool number set
        // just before.
        CDlgATC dialog{&ctx, &changer};
        dialog.show();
        EXPECT_EQ(dialog.Value(1199).toStdString(), text) << tool;
    }
    set_app_tool_library(nullptr, "");
    shell::set_message_presenter(nullptr);
}

// A box that records what its unlock line is given.
class RecordingUnlock : public CAtc4StationSim {
public:
    void ClockUnlockLine(int level) override { calls.push_back("clock " + std::to_string(level)); }
    // The comma records the call first and then yields 1 as the result.
    int Unlock(int maxClocks) override { return calls.push_back("unlock " + std::to_string(maxClocks)), 1; }
    std::vector<std::string> calls;
};

// The dialog reads its debug settings from the application's settings, so the fixture points these
// at files in a folder of its own. Tests build their dialogs themselves, after writing the
// settings they need.
class UnlockButtons : public ::testing::Test {
protected:
    void SetUp() override {
        shell::set_message_presenter(&presenter);
        ctx.kind = KIND_SIMULATION;
        ASSERT_TRUE(changer.Attach(&ctx));
        // The settings paths belong to the whole process; they are kept here so that TearDown can
        // put them back for the tests that follow.
        savedA_ = app_settings().LayerAPath();
        savedB_ = app_settings().LayerBPath();
        // A folder of the test's own: tests run side by side would share files in the temp folder.
        app_settings().SetLayerPaths((folder_.path() / "a.ini").string(), (folder_.path() / "b.ini").string());
    }
    void TearDown() override {
        app_settings().SetLayerPaths(savedA_, savedB_);
        shell::set_message_presenter(nullptr);
    }
    void Write(const char* key, int value) {
        // The scope names the section for the write and ends with the function, so later reads are
        // not left in it.
        SettingSectionScope scope("Settings");
        app_settings().WriteSettingInt(key, value);
    }
    QAbstractButton* Button(CDlgATC& dialog, int id) { return ui::find_control_as<QAbstractButton>(&dialog, id); }

    platform::test::TempFolder folder_;
    Answer presenter;
    ControlContext ctx;
    RecordingUnlock changer;
    std::string savedA_, savedB_;
};

TEST_F(UnlockButtons, ShowOnlyWithDebugBitZero) {
    // Bit 0 alone decides: 0 and 2 (binary 10) leave the controls hidden, 1 and 3 (binary 11) show
    // them, whatever bit 1 holds.
    for (const auto& [debug, shown] : {std::pair{0, false}, {2, false}, {1, true}, {3, true}}) {
        Write("Debug", debug);
        CDlgATC dialog{&ctx, &changer};
        dialog.show();
        for (int id : {1197, 1198, 1204})
            EXPECT_EQ(ui::find_control(&dialog, id)->isVisible(), shown) << "debug " << debug << " control " << id;
    }
}

TEST_F(UnlockButtons, ClockTogglesTheLevelAndUnlockGivesTheMachinesClocks) {
    Write("Debug", 1);
    Write("MaxUnlockAttempts", 40);
    CDlgATC dialog{&ctx, &changer};
    dialog.show();
    // Three clicks are the fewest that show the level alternating: low, high, and low again.
    for (int i = 0; i < 3; ++i) Button(dialog, 1197)->click();
    Button(dialog, 1198)->click();
    // The 40 is the MaxUnlockAttempts written above, handed to the changer as its limit of clocks.
    EXPECT_EQ(changer.calls, (std::vector<std::string>{"clock 0", "clock 1", "clock 0", "unlock 40"}));
}

}  // namespace
