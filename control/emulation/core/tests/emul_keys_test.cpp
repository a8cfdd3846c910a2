// The key dispatcher on the simulated sample mill: a table of key, mode and
// state against the effect, and the rules that need a sequence of keys.

#include "control/emulation/core/tests/emul_fixture.h"

#include <numeric>

namespace {

using emul_test::EmulFixture;

// Joins the events with "; " so that a whole sequence compares as one string; an empty list gives
// "", which is how the tests state that the host was told nothing.
std::string joined(const std::vector<std::string>& events) {
    return std::accumulate(events.begin(), events.end(), std::string(),
                           [](std::string a, const std::string& b) { return a.empty() ? b : a + "; " + b; });
}

class EmulKeys : public EmulFixture {
protected:
    // The order matters: the base creates the folders and paths, the mill supplies the controller
    // context, and the document opened last uses both. The program file is in place before the
    // document opens.
    void SetUp() override {
        EmulFixture::SetUp();
        StartSampleMill();
        Home();
        WriteProgram("O0001.FNC", "G0X0");
        Open();
    }
    // Sets the mode directly, without the side effects of a mode key, and drops earlier events so
    // that a test sees only what its own keys cause.
    void InMode(int mode) {
        doc->m_nMode = mode;
        host.events.clear();
    }
};

// One key event: the mode it arrives in, the key, 1 for a press or 0 for a release, then the mode
// and the joined host events expected afterwards.
struct KeyCase {
    const char* name;
    int mode;
    int key;
    int pressed;
    int modeAfter;
    const char* events;  // what the host was told
};

// WithParamInterface adds the parameter to a fixture that already derives from testing::Test;
// TestWithParam would bring in a second Test base.
class KeyTable : public EmulKeys, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTable, KeyInModeHasItsEffect) {
    const KeyCase& c = GetParam();
    InMode(c.mode);
    Key(c.key, c.pressed);
    EXPECT_EQ(doc->m_nMode, c.modeAfter);
    EXPECT_EQ(joined(host.events), c.events);
}

// The same key is listed in several modes to show that the mode decides: 1228 pressed in mode 4
// sends jog 1075, but in mode 0 nothing. The names become test names, so they must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTable,
    ::testing::Values(
        KeyCase{"home_from_mem_ignored", 0, 1204, 0, 0, ""}, KeyCase{"home_from_jog", 4, 1204, 0, 3, ""},
        KeyCase{"jog_press_x_plus", 4, 1228, 1, 4, "jog 1075 1"},
        KeyCase{"jog_release_activates_inactive_panel", 4, 1228, 0, 4, "keypad; jog 1075 0"},
        KeyCase{"hnd_press_y_minus", 5, 1235, 1, 5, "jog 1082 1"}, KeyCase{"hnd_z_plus", 5, 1218, 1, 5, "jog 1073 1"},
        KeyCase{"mpg_only_chooses_axis", 6, 1219, 1, 6, ""}, KeyCase{"mem_axis_key_nothing", 0, 1228, 1, 0, ""},
        KeyCase{"a_axis_needs_four_axes", 4, 1237, 1, 4, ""}, KeyCase{"pause_without_run_nothing", 0, 1240, 0, 0, ""},
        KeyCase{"help", 1, 1118, 0, 1, "help"}, KeyCase{"mode_key_mdi", 0, 1203, 0, 2, ""},
        KeyCase{"cycle_start_edit_nothing", 1, 1238, 0, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EmulKeys, AxisReleaseKeepsAnActiveJogStyle) {
    InMode(4);
    Key(1226, 1);
    Key(1226, 0);
    // The panel is active after the press: the release must not send the
    // keypad command, which would toggle the hand-wheel style.
    EXPECT_EQ(joined(host.events), "jog 1078 1; jog 1078 0");
    EXPECT_TRUE(host.wheelActive);
    // A key that is no jog key ends the jog style.
    Key(1233);
    EXPECT_FALSE(host.wheelActive);
}

TEST_F(EmulKeys, StopKeysEndTheJogStyleToo) {
    // RESET, emergency stop on and emergency stop off (the simulated stop latches).
    for (int stop : {1101, 1247, 1247}) {
        // The style has to be active again before each stop key, otherwise the check after it
        // would pass without the key doing anything.
        InMode(4);
        Key(1228, 1);
        Key(1228, 0);
        ASSERT_TRUE(host.wheelActive);
        Key(stop);
        EXPECT_FALSE(host.wheelActive) << stop;
    }
}

// In hand-wheel mode an axis key only selects the axis: it is remembered in m_nLastAxisKey, and
// the lamp follows that value.
TEST_F(EmulKeys, MpgAxisKeyLightsItsLamp) {
    InMode(6);
    Key(1219, 1);
    EXPECT_EQ(doc->m_nLastAxisKey, 1219);
    EXPECT_TRUE(doc->IsLampLit(1219));
    EXPECT_FALSE(doc->IsLampLit(1226));
    EXPECT_FALSE(doc->IsLampLit(1237));
}

TEST_F(EmulKeys, HomeFromJogLightsHighAndAbortsWithOperatorStop) {
    Key(1205);  // JOG
    ASSERT_EQ(doc->m_nMode, 4);
    // Coolant 1 is the state that lights lamp 1244, so the 2 expected below shows that homing
    // changed it.
    doc->m_nCoolant = 1;
    Key(1204);
    EXPECT_EQ(doc->m_nMode, 3);
    EXPECT_EQ(doc->m_nJogSpeed, 4);
    EXPECT_TRUE(doc->IsLampLit(1224));
    EXPECT_EQ(ctx->stopCode, 2);
    EXPECT_EQ(doc->m_nSoftKeyLevel, 0);
    EXPECT_EQ(doc->m_nCoolant, 2);
}

TEST_F(EmulKeys, StepKeysByMode) {
    struct StepCase {
        int mode, key, stepMode, speed;
    };
    // In mode 4 the key picks the speed and the step mode stays 3; in modes 5 and 6 it picks the
    // step mode and the speed stays 2. The rows share one document, so state carries over from row
    // to row.
    const StepCase cases[] = {
        {4, 1214, 3, 0}, {4, 1216, 3, 1}, {4, 1223, 3, 2}, {5, 1215, 0, 2}, {5, 1216, 1, 2}, {6, 1223, 2, 2},
    };
    for (const StepCase& c : cases) {
        InMode(c.mode);
        Key(c.key);
        EXPECT_EQ(host.stepMode, c.stepMode) << c.mode << " " << c.key;
        EXPECT_EQ(host.speed, c.speed) << c.mode << " " << c.key;
    }
    InMode(5);
    Key(1224);  // HIGH is no step of its own
    EXPECT_EQ(doc->m_nJogStep, 2);
    InMode(0);
    // No key yields -1, so finding it unchanged shows that a step key in mode 0 tells the host
    // nothing.
    host.stepMode = -1;
    Key(1214);
    EXPECT_EQ(host.stepMode, -1);
}

// The document keeps a percentage and the context a factor, 125 against 1.25. Five steps give 125,
// and six more would give 155 but stop at 150.
TEST_F(EmulKeys, SpindleOverrideClampsInFives) {
    Keys(1234, 5);
    EXPECT_EQ(doc->m_nSpindleOverride, 125);
    EXPECT_DOUBLE_EQ(ctx->spindleOverride.load(), 1.25);
    Keys(1234, 6);
    EXPECT_EQ(doc->m_nSpindleOverride, 150);
    EXPECT_DOUBLE_EQ(ctx->spindleOverride.load(), 1.5);
    Key(1233);
    // Eleven steps down reach the lower limit of 50 only because key 1233 lowered the override
    // first; from 150 they would end at 95.
    Keys(1232, 11);
    EXPECT_EQ(doc->m_nSpindleOverride, 50);
    EXPECT_TRUE(doc->IsLampLit(1232));
}

TEST_F(EmulKeys, ShiftLastsOneKey) {
    doc->SetScreen(2, 0, true);  // a screen with the key-in prompt
    Key(1134);
    Key(1102);  // "(" with SHIFT
    Key(1102);  // "O" again
    Key(1134);
    Key(1123);  // "1": SHIFT has no second character here
    // Two SHIFT presses cancel each other, so the next key gives its plain "X".
    Key(1134);
    Key(1134);  // twice: off
    Key(1110);
    EXPECT_EQ(doc->m_strKeyIn, "(O1X");
    EXPECT_EQ(doc->m_bShift, 0);
    EXPECT_EQ(doc->Screen()->KeyInLine(), "> (O1X_");
}

// Letters arrive as capitals, and Backspace removes the "(", which leaves "UX". Special keys are
// passed as their code plus 255, which keeps these two above the range of single-byte characters.
TEST_F(EmulKeys, PcKeyboardMapsCharactersAndSpecialKeys) {
    doc->SetScreen(2, 0, true);
    EXPECT_TRUE(doc->OnKeyboardKey('u'));
    EXPECT_TRUE(doc->OnKeyboardKey('x'));
    EXPECT_TRUE(doc->OnKeyboardKey('('));
    EXPECT_TRUE(doc->OnKeyboardKey(8 + 255));  // Backspace is CAN
    EXPECT_FALSE(doc->OnKeyboardKey('!'));
    EXPECT_EQ(doc->m_strKeyIn, "UX");
    screenLog.clear();
    EXPECT_TRUE(doc->OnKeyboardKey(27 + 255));  // Escape is RESET
    EXPECT_EQ(joined(screenLog), "reset");
    EXPECT_EQ(ctx->stopCode, 2);
}

// Screen 0 does not draw the key-in line when activated, so the character is dropped instead of
// buffered.
TEST_F(EmulKeys, CharactersReachOnlyScreensWithThePrompt) {
    doc->SetScreen(0, 0, true);
    Key(1110);
    EXPECT_EQ(doc->m_strKeyIn, "");
}

TEST_F(EmulKeys, RunOptionsAndTogglesAndLamps) {
    Key(1211);
    EXPECT_TRUE(ctx->HasRunFlags(RUN_SINGLE_STEP));
    EXPECT_TRUE(doc->IsLampLit(1211));
    Key(1211);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_SINGLE_STEP));
    Key(1221);
    EXPECT_EQ(doc->m_bProgramTest, 1);
    InMode(1);
    Key(1244);  // coolant keys act in MEM, MDI, JOG, HND only
    EXPECT_EQ(doc->m_nCoolant, 2);
    InMode(2);
    Key(1244);
    EXPECT_EQ(doc->m_nCoolant, 1);
    EXPECT_TRUE(doc->IsLampLit(1244));
    Key(1241);
    EXPECT_TRUE(ctl_output_is_on(ctx, 0));
    EXPECT_TRUE(doc->IsLampLit(1241));
    Key(1242);
    EXPECT_FALSE(ctl_output_is_on(ctx, 0));
}

TEST_F(EmulKeys, FunctionKeysSwitchScreensKeepingTheMode) {
    InMode(2);
    Key(1154);
    EXPECT_EQ(doc->m_nScreen, 5);
    EXPECT_EQ(doc->m_nMode, 2);
    // Key 1003 is the soft key with index 2, and it goes to the screen that the function key has
    // just opened.
    Key(1003);
    EXPECT_EQ(screenLog.back(), "soft 2");
}

}  // namespace
