// The base model: the texts it sends, its input/output images, inputs the
// operator toggles, joint and impact replies and the start-wait program.
#include <gtest/gtest.h>

#include <fstream>

#include "control/verify/machine3d/sim_notification.h"
#include "control/verify/machine3d/start_wait_program.h"
#include "control/verify/machine3d/tests/machine3d_test_support.h"

namespace {

using namespace machine3d;
using machine3d_test::MachineFixture;

// Checks a virtual machine from outside: each fixture test sets up the shared context, calls the
// model and compares the texts and messages caught by the sink, or the axes, inputs and stop code
// written back to the context. Tests that depend on the I/O map or the vise settings call
// SerializeSettings(false) before they act. Two plain tests need no model: one parses notification
// lines, the other starts a real child process from a script.
class VirtualMachineTest : public ::testing::Test, public MachineFixture {};

TEST_F(VirtualMachineTest, SendCommandHoldsBackWhatARunMustNotDraw) {
    // A run holds back RENDER unless it is forced, yet lets SETRENDER through. With RUN_VERIFY set
    // as well, even a forced text is dropped, while RUN_VERIFY without RUN_RUNNING holds back
    // nothing.
    struct Case {
        uint32_t flags;
        const char* text;
        bool force, sent;
    } cases[] = {
        {0, "RENDER", false, true},
        {RUN_RUNNING, "RENDER", false, false},
        {RUN_RUNNING, "RENDER", true, true},
        {RUN_RUNNING, "SETRENDER 1 0", false, true},
        {RUN_RUNNING | RUN_VERIFY, "SETRENDER 1 0", true, false},
        {RUN_VERIFY, "RENDER", false, true},
    };
    auto model = Make(5);
    for (const Case& c : cases) {
        // The sink keeps texts across rows, so it has to be emptied for the count to be 0 or 1.
        sink.texts.clear();
        ctx.runFlags = c.flags;
        model->SendCommand(c.text, c.force);
        EXPECT_EQ(sink.texts.size(), c.sent ? 1u : 0u) << c.text << " flags " << c.flags;
    }
}

TEST_F(VirtualMachineTest, PositionsGoInTenThousandthsOfAMillimetreAndHundredthsOfADegree) {
    auto model = Make(5);
    ctx.axes[0].position = 1.0;
    // One inch is 25.4 mm, hence 254000. The last number is the spindle override in percent, 100
    // while it is untouched and 150 for 1.5.
    model->SendPositions(255);
    ctx.axes[0].position = -0.5;
    ctx.axes[2].position = 0.1;
    ctx.axes[3].position = 90;
    ctx.spindleOverride = 1.5;
    // The low byte only decides whether a text goes out, not which axes are in it: with just bit 0
    // set, the third axis (0.1 inch, 25400) and the fourth (90 degrees, 9000) are sent too.
    model->SendPositions(1);
    model->SendPositions(0x100);  // nothing changed in the low byte
    ASSERT_EQ(sink.texts.size(), 2u);
    EXPECT_EQ(sink.texts[0], "CNCSETPOS 1 254000 0 0 0 100 ");
    EXPECT_EQ(sink.texts[1], "CNCSETPOS 1 -127000 0 25400 9000 150 ");
}

TEST_F(VirtualMachineTest, SyncIoSendsChangedImagesOnlyUnlessForced) {
    auto model = Make(5);
    model->SerializeSettings(false);
    ctx.outputs.Set(1, true);
    ctx.outputs.Set(11, true);
    ctx.inputs.Set(2, true);
    model->SyncIo(false);
    // Nothing has changed since the first call, so this one adds no text and the count stays at
    // two.
    model->SyncIo(false);
    ASSERT_EQ(sink.texts.size(), 2u);
    // Outputs 0 .. FirstUserOutput3D - 2, then eight from output 10.
    EXPECT_EQ(sink.texts[0], "OUTPUT_DIGITAL 1 0 1 0 1 0 0 0 0 0 0 ");
    EXPECT_EQ(sink.texts[1], "INPUT_DIGITAL 1 0 0 1 0 0 0 0 0 ");
    sink.texts.clear();
    model->SyncIo(true);
    EXPECT_EQ(sink.texts.size(), 2u);
    // With the spindle on and no run, the positions follow, so the spindle turns.
    sink.texts.clear();
    ctx.outputs.Set(0, true);
    // The input image is unchanged and stays unsent, so the second text is the position line
    // rather than INPUT_DIGITAL.
    model->SyncIo(false);
    ASSERT_EQ(sink.texts.size(), 2u);
    EXPECT_EQ(sink.texts[1].rfind("CNCSETPOS 1 ", 0), 0u);
}

TEST_F(VirtualMachineTest, SyncIoTakesTheMapOf3DCfg) {
    // The first part of the image now covers outputs 0 to 3 and the second outputs 20 and 21.
    // Outputs 3 and 21 therefore appear as the fourth and sixth of six values.
    std::ofstream(folder / "3D.CFG") << "[IO]\nFirstUserOutput3D=5\nFirstUserOutputCtl=20\nNumUserOutputs=2\n";
    auto model = Make(5);
    model->SerializeSettings(false);
    ctx.outputs.Set(3, true);
    ctx.outputs.Set(21, true);
    model->SyncIo(true);
    EXPECT_EQ(sink.texts[0], "OUTPUT_DIGITAL 1 0 0 0 1 0 1 ");
}

TEST_F(VirtualMachineTest, OrvaloMapsItsOwnOutputs) {
    auto model = Make(8);
    // In the layout model 5 uses above, only output 13 of these three would show. Here all three
    // reach the image, as its second, fifth and tenth values.
    for (int n : {8, 101, 13}) ctx.outputs.Set(n, true);
    model->SyncIo(true);
    EXPECT_EQ(sink.texts[0], "OUTPUT_DIGITAL 1 0 1 0 0 1 0 0 0 0 1 ");
}

TEST_F(VirtualMachineTest, ToggledEmergencyInputsStopTheRun) {
    struct Case {
        int index, input;
        bool enabled;
        bool nowOn, aborts;
    } cases[] = {
        {5, 512, true, false, false},  // beyond the set
        {5, 3, false, false, false},   // not a simulated input
        {5, 3, true, true, false},    {5, 0, true, true, true},
        {5, 1, true, true, true},     {8, 1, true, true, false},  // the Orvalo stops on input 0 only
        {8, 0, true, true, true},
    };
    for (const Case& c : cases) {
        // All rows share one context, so inputs, valid inputs and stop code are reset before a row
        // sets its own.
        ctx.inputs.Clear();
        ctx.validInputs.Clear();
        ctx.stopCode = 0;
        // Input 512 passes through Set here and Test below, so the set has to tolerate an index
        // past its end.
        if (c.enabled) ctx.validInputs.Set(c.input, true);
        auto model = Make(c.index);
        model->ToggleInput(c.input);
        EXPECT_EQ(ctx.inputs.Test(c.input), c.nowOn) << c.index << "/" << c.input;
        EXPECT_EQ(ctx.stopCode.load(), c.aborts ? kStopCollision : 0u) << c.index << "/" << c.input;
    }
}

TEST_F(VirtualMachineTest, OrvaloInput131TogglesItsPartner) {
    auto model = Make(8);
    // Only 131 is marked valid; 132 follows it on and off without being marked itself.
    ctx.validInputs.Set(131, true);
    model->ToggleEmergencyInput();
    EXPECT_TRUE(ctx.inputs.Test(131));
    EXPECT_TRUE(ctx.inputs.Test(132));
    model->ToggleInput(131);
    EXPECT_FALSE(ctx.inputs.Test(132));
}

TEST(SimNotification, ParsesAWordAnIndexAndAtMostFifteenValues) {
    SimNotification n = parse_sim_notification("SETJOINT 1 1000 2000");
    EXPECT_EQ(n.word, "SETJOINT");
    EXPECT_EQ(n.index, 1);
    EXPECT_EQ(n.values[0], 1000);
    EXPECT_EQ(n.values[1], 2000);
    EXPECT_EQ(n.values[14], 0);
    std::string many = "IMPACT 2";
    // Twenty values are offered and the first fifteen kept, so the last slot holds 15.
    for (int i = 1; i <= 20; ++i) many += " " + std::to_string(i);
    n = parse_sim_notification(many);
    EXPECT_EQ(n.index, 2);
    EXPECT_EQ(n.values[14], 15);
    // A word where the index belongs ends the parsing: the index is 0, and the 5 after it does not
    // become a value.
    n = parse_sim_notification("LINEMSG hello 5");
    EXPECT_EQ(n.word, "LINEMSG");
    EXPECT_EQ(n.index, 0);
    EXPECT_EQ(n.values[0], 0);
}

TEST_F(VirtualMachineTest, JointsAndImpactsMoveTheAxesToTheAcceptedPosition) {
    auto model = Make(5);
    std::array<std::int32_t, 15> values{};
    // Joint values arrive in micrometres, ten times coarser than the positions sent out. The first
    // axis changes sign (25400 gives -1.0), the second does not (-12700 gives -0.5).
    values[0] = 25400;  // micrometres: one inch, mirrored
    values[1] = -12700;
    values[3] = 90000;  // thousandths of a degree at one degree per unit
    model->SetJoints(values);
    EXPECT_DOUBLE_EQ(ctx.axes[0].position, -1.0);
    EXPECT_DOUBLE_EQ(ctx.axes[1].position, -0.5);
    EXPECT_DOUBLE_EQ(ctx.axes[3].position, 90.0);
    EXPECT_TRUE(ctx.axes[0].changed.load());

    // A new value, two inches, shows that the impact replies move the axis; with the old one the
    // position left by SetJoints would pass.
    values[0] = 50800;
    model->OnImpact(kImpactSetJoint, values);
    model->OnImpact(kImpact, values);
    EXPECT_EQ(sink.messages, (std::vector<std::string>{"An Impact has occured!", "The Vise must be closed!"}));
    EXPECT_DOUBLE_EQ(ctx.axes[0].position, -2.0);
}

TEST_F(VirtualMachineTest, InitializeLoadsTheSceneAndSendsTheWholeState) {
    auto model = Make(5);
    model->SerializeSettings(false);
    ASSERT_TRUE(model->Initialize());
    ASSERT_GE(sink.texts.size(), 5u);
    EXPECT_EQ(sink.texts[0], "INIT 1 2");
    EXPECT_EQ(sink.texts[1], "LOADFILE " + Config().sceneFile);
    // The input image is sent even though all inputs are off. Its place among the texts is left
    // open, so it is searched for.
    EXPECT_NE(std::find(sink.texts.begin(), sink.texts.end(), "INPUT_DIGITAL 1 0 0 0 0 0 0 0 0 "), sink.texts.end());
    EXPECT_EQ(sink.texts.back(), "RENDER");
    EXPECT_EQ(model->State(), 3);
    // The wait program is missing: the operator is told, the set-up goes on.
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].find("Error running Reset/Verify Application"), std::string::npos);

    ctx.kind = KIND_NEXTMOVE;
    sink.texts.clear();
    model->Initialize();
    EXPECT_EQ(sink.texts[0], "INIT 1 1");
}

TEST_F(VirtualMachineTest, SaveIoMapBindsTheViseOutput) {
    auto model = Make(5);
    // Loading comes first because it would overwrite the vise output set next.
    model->SerializeSettings(false);
    model->viseOutput = 2;
    model->viseNC = 1;
    model->SaveIoMap();
    // Opened after SaveIoMap so that it reads the written file. The fallback "-" differs from the
    // expected texts, so a missing key fails the test.
    platform::ProfileFile scene(Config().sceneFile);
    // Reading trims the blank the value is written with.
    EXPECT_EQ(scene.GetString("DigitalI/O1", "OUT4", "-"), "PELLION1 4 1 ;VISE");
    EXPECT_EQ(scene.GetString("DigitalI/O1", "IN5", "-"), "");
    EXPECT_EQ(scene.GetInt("Axes1", "NumAxes", 0), 4);
}

TEST(StartWaitProgram, PassesAnArgumentVectorAndEndsOnlyItsOwnChild) {
    platform::test::TempFolder folder;
    const auto script = folder / "Pellmora";
    const auto seen = folder / "args";
    // The script writes one argument per line, which shows that a path with a space stays one
    // argument. Through exec, sleep takes over the shell's process, so ending the child leaves no
    // sleep behind. The temporary stream closes at the end of the statement, before the script is
    // run.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << seen.string() << "'\nexec sleep 30\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    StartWaitOptions options;
    options.program = "Pellmora";
    options.programFolder = folder.path().string();
    options.selfName = "zazi";
    options.cfgFile = "/tmp/with space/3D.CFG";
    StartWaitProgram program;
    // Start and End return an error text, empty on success.
    ASSERT_EQ(program.Start(options, true), "");
    EXPECT_TRUE(program.Running());
    // Waits up to two seconds (200 times 10 ms) for the file. The shell creates it before printf
    // fills it, hence the further 20 ms.
    for (int i = 0; i < 200 && !std::filesystem::exists(seen); ++i) usleep(10000);
    usleep(20000);
    std::ifstream in(seen);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "/A=zazi");
    EXPECT_EQ(lines[2], "/M=MivoAppMutex");
    EXPECT_EQ(lines[3], "/F=/tmp/with space/3D.CFG");
    EXPECT_EQ(lines[4], "/H=1");
    EXPECT_EQ(program.End(), "");
    EXPECT_FALSE(program.Running());
}

}  // namespace
