/*
 * Starts controllers from settings text and checks what the text becomes in the context, then what
 * a save writes to Machine.ini and what a load brings back. Most tests use the fixture's Start and
 * its context; those that look at start-up itself write the text first and then take a local
 * controller through ctl_init and ctl_shutdown. The settings store is shared by them all, so its
 * switch for suppressing writes affects whichever controller saves next. Init=1 in the text marks
 * a machine that has been started before and keeps first-start changes out of the results.
 */
#include <cmath>

#include "control/kernel/machine/machine_config.h"
#include "control/kernel/tests/control_test_support.h"

namespace {

using control_test::ControllerFixture;
using control_test::kThreeAxisMill;

class MachineConfigTest : public ControllerFixture {};

// The text holds nothing but Init=1, so the values checked here come from the loader's own
// defaults.
TEST_F(MachineConfigTest, AbsentKeysGiveTheDocumentedDefaults) {
    Start("[Settings]\nInit=1\n");
    struct DoubleCase {
        const char* name;
        double actual;
        double expected;
    };
    // The table copies the values as it is built, so it has to come after Start.
    const DoubleCase doubles[] = {
        {"MinFeed", ctx->minFeed, 0.1},
        {"MaxFeed", ctx->maxFeed, 50.0},
        {"MinDist", ctx->minDist, 0.00025},
        {"MaxArcRadiiDif", ctx->maxArcRadiiDiff, 0.002},
        {"BacklashFeed", ctx->backlashFeed, 10},
        {"DPI", ctx->dpi, 50},
        {"DefaultLFactor", ctx->defaultLFactor, -1},
        {"M6RetractDist", ctx->m6RetractDist, 6},
        {"M6RetractFeed", ctx->m6RetractFeed, 20},
        {"RapidFeed", ctx->rapidFeed, 80},
        {"LinearFeed", ctx->linearFeed, 10},
        {"DefaultRunFeed", ctx->defaultRunFeed, 10},
        {"FeedIn1", ctx->homeFeedIn1, 25},
        {"FeedOut1", ctx->homeFeedOut1, 20},
        {"FeedIn2", ctx->homeFeedIn2, 0.5},
        {"FeedOut2", ctx->homeFeedOut2, 20},
        {"RetractDist1", ctx->homeRetract1, 0.035},
        {"Retract2", ctx->homeRetract2, 0.05},
        {"RefPtTol", ctx->refPointTol, 0.001},
        {"MaxSpindleSpeed", ctx->maxSpindleSpeed, 5400},
        {"MinSpindleSpeed", ctx->minSpindleSpeed, 0},
        {"Stroke", ctx->axes[1].stroke, 6.0},
        {"SoftLimNeg(axis0)", ctx->axes[0].softLimitNeg, 0},
        {"SoftLimPos(axis0)", ctx->axes[0].softLimitPos, 6},
        {"SoftLimNeg(axis1)", ctx->axes[1].softLimitNeg, -6},
        {"SoftLimPos(axis1)", ctx->axes[1].softLimitPos, 0},
        {"MaxFeed(axis2)", ctx->axes[2].maxFeed, 50},
    };
    for (const auto& c : doubles) EXPECT_DOUBLE_EQ(c.actual, c.expected) << c.name;
    EXPECT_EQ(ctx->axisCount, 3);
    EXPECT_STREQ(ctx->axisLetters, "XYZ");
    // Homing side and soft limits agree: with a stroke of 6, the first axis homes at its negative
    // end and may travel from 0 to 6, while the second homes at the other end and may travel from
    // -6 to 0.
    EXPECT_EQ(ctx->axes[0].homeNegative, 1u);
    EXPECT_EQ(ctx->axes[1].homeNegative, 0u);
    EXPECT_EQ(ctx->maxMovesBuffered, 1);
    EXPECT_EQ(ctx->refPointDelay, 3000);
    EXPECT_EQ(ctx->coordSystemCount, 6);
    // One entry more than there are coordinate systems, so that a system's number can be used
    // directly as the index.
    EXPECT_EQ(ctx->workOffsets.size(), 7u);
    EXPECT_EQ(ctx->activeSystem, 0);
    EXPECT_EQ(ctx->spindleSection, "Spindle");
    EXPECT_EQ(ctx->ioCapabilities, 255);
    // Just the persisted bits are compared, as start-up may set others.
    EXPECT_EQ(ctx->runFlags & RUN_FLAGS_PERSISTED, 19u & RUN_FLAGS_PERSISTED);
    // The third axis homes first, then the first and the second; 255 fills the place that no axis
    // takes.
    const uint8_t order[4] = {2, 0, 1, 255};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ctx->homeOrder[i], order[i]) << i;
    const uint8_t quadrant[16] = {3, 2, 3, 1, 0, 1, 3, 2, 3, 4, 4, 0, 0, 3, 3, 0};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ctx->quadrantAxes[i], quadrant[i]) << i;
    EXPECT_EQ(ctx->toolOffsets.size(), 200u);
}

// The range is 256 to 32768, both ends included. A size inside it is kept as given, so 257 is not
// rounded up to a rounder number; a negative one gets the lower bound.
TEST_F(MachineConfigTest, MoveBufferSizeIsKeptWithinItsRange) {
    const std::pair<int, int> cases[] = {{100, 256},     {256, 256},     {257, 257}, {512, 512},
                                         {40000, 32768}, {32768, 32768}, {-5, 256}};
    for (const auto& [given, expected] : cases) EXPECT_EQ(ctl_clamp_move_buffer_size(given), expected);
}

TEST_F(MachineConfigTest, ControllerStartGivesThePoolTheClampedSize) {
    int given = 0;
    WriteLayers("[Settings]\nMoveBufferSize=100\nInit=1\n");
    // Set before ctl_init, which is where the size is handed to the pool. The requested 100 must
    // arrive as 256.
    kernel_services().exec.nodePoolSetSize = [&](int n) { given = n; };
    CControl local;
    ASSERT_EQ(ctl_init(local.Context(), CONTROLLER_SIMULATION), 1);
    EXPECT_EQ(given, 256);
    // Keeps the shutdown of this local controller from writing its settings.
    app_settings().SetWritesSuppressed(true);
    ctl_shutdown(local.Context());
}

// Sections turn into packed tables: INPUT0 and INPUT49 become entries 0 and 1, as the ignored
// input and the one without text take no place. The map is asked by table index, but name and
// state text are asked by the mapped input number, 40 for the second entry.
TEST_F(MachineConfigTest, InputsAndOutputsBecomeMapsTextsAndValidSets) {
    Start(
        "[Settings]\nInit=1\nNumInputs=10\nValidIN3=0x1F0 600\n"
        "[INPUT0]\nDesc=Door\nOnDesc=Open\n"
        "[INPUT1]\nDesc=Ignored one\nIgnore=1\n"
        "[INPUT2]\nMapTo=7\n"
        "[INPUT49]\nDesc=A description longer than seventeen\nMapTo=40\nTBBtn=12\n"
        "[OUTPUT3]\nDesc=Air\nMapTo=9\nReset=1\nControlInput=4\n");
    ASSERT_EQ(ctx->inputCount, 2);  // 10 still examines 50 slots; 1 ignored, 2 without text
    EXPECT_EQ(ctl_input_map(ctx, 0), 0);
    EXPECT_EQ(ctl_input_map(ctx, 1), 40);
    // An index past the last entry gives -1.
    EXPECT_EQ(ctl_input_map(ctx, 2), -1);
    EXPECT_EQ(ctx->inputMap[1].toolbarButton, 12);
    EXPECT_EQ(ctx->inputMap[0].toolbarButton, 0);
    EXPECT_EQ(ctl_input_name(ctx, 40), "A description lon");  // 17 characters at most
    EXPECT_EQ(ctl_input_state_text(ctx, 0, 1), "Open");
    // No text was given for the off state, so the standard one is used; input 3, which has no
    // entry, likewise gets a general name.
    EXPECT_EQ(ctl_input_state_text(ctx, 0, 0), "OFF");
    EXPECT_EQ(ctl_input_name(ctx, 3), "Input");
    EXPECT_TRUE(ctx->validInputs.Test(40));
    // INPUT2 has a mapping but no description, so its target 7 does not become valid.
    EXPECT_FALSE(ctx->validInputs.Test(7));
    // 0x1F0 is 496. It has no section of its own and is valid through the ValidIN3 list, which
    // accepts hexadecimal numbers.
    EXPECT_TRUE(ctx->validInputs.Test(0x1F0));
    ASSERT_EQ(ctx->outputCount, 1);
    EXPECT_EQ(ctx->outputMap[0].controlInput, 4);
    EXPECT_TRUE(ctx->resetOutputs.Test(9));
    EXPECT_TRUE(ctx->validOutputs.Test(9));
    EXPECT_TRUE(ctx->validOutputs.Test(208));  // the jog-mode function always exists
    // Output 208 is valid without a section but is not counted, so the count is the one mapped
    // output.
    EXPECT_EQ(ctl_count_mapped_outputs(ctx), 1);
}

TEST_F(MachineConfigTest, SpecialValuesFollowTheirRules) {
    Start(
        "[Settings]\nInit=1\nNumAxes=4\nMaxFeed=40\nDPI=20\nDefaultLFactor=0\n"
        "AuxResetOutputs=12, 12, 600 and 13\nEnableATC=1\nCapabilities=0x8\nFlags2=0xFF\n"
        "[Spindle]\nSpindleFlags=0x12345\n");
    // The fourth axis takes its top feed from DPI and not from the MaxFeed of 40: 7560 / 20 is
    // 378.
    EXPECT_DOUBLE_EQ(ctx->axes[3].maxFeed, 7560.0 / 20);
    EXPECT_EQ(ctx->axes[3].letter, 'X' + 3);
    // A factor of 0 is treated like a missing key and becomes -1.
    EXPECT_DOUBLE_EQ(ctx->defaultLFactor, -1.0);
    // Of "12, 12, 600 and 13" the repeated 12, the 600 and the word between the numbers are
    // dropped, which leaves two entries in the order given.
    ASSERT_EQ(ctx->auxResetOutputs.size(), 2u);
    EXPECT_EQ(ctx->auxResetOutputs[0], 12);
    EXPECT_EQ(ctx->auxResetOutputs[1], 13);
    EXPECT_TRUE(ctx->HasCapability(CAP_ATC));
    // 0xFF loses bits 2 and 3, that is 0x0C, and 0xF3 is left.
    EXPECT_EQ(ctx->optionFlags.load(), 0xF3u);
    // The low 16 bits are kept, so 0x12345 becomes 0x2345.
    EXPECT_EQ(ctx->spindleFlags.load(), 0x2345u);
    const uint8_t quadrant4[16] = {3, 2, 8, 1, 0, 1, 3, 2, 8, 4, 4, 0, 8, 8, 3, 3};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ctx->quadrantAxes[i], quadrant4[i]) << i;
}

// Nine axes are cut to 4 and a negative count becomes 0. Each case needs a controller of its own,
// since the count is read as it starts.
TEST_F(MachineConfigTest, AxisCountsOutsideTheSupportedRangeAreBounded) {
    const std::pair<const char*, int> cases[] = {{"NumAxes=9", 4}, {"NumAxes=-1", 0}, {"NumAxes=2", 2}};
    for (const auto& [line, expected] : cases) {
        WriteLayers(std::string("[Settings]\nInit=1\n") + line + "\n");
        CControl local;
        ctl_init(local.Context(), CONTROLLER_SIMULATION);
        EXPECT_EQ(local.Context()->axisCount, expected) << line;
        app_settings().SetWritesSuppressed(true);
        ctl_shutdown(local.Context());
        // Lifted again so that the next case starts with writes allowed.
        app_settings().SetWritesSuppressed(false);
    }
}

// Without an Init key this counts as a first start: the arc centre flag is set even though the
// text says Flags=0, and Init=1 is written so that the next start leaves the operator's choice
// alone.
TEST_F(MachineConfigTest, FirstStartMarksArcCentresAbsoluteAndWritesInit) {
    Start("[Settings]\nFlags=0\n");
    EXPECT_TRUE(ctx->HasRunFlags(RUN_ARC_CENTERS_ABSOLUTE));
    EXPECT_NE(folder.read("Machine.ini").find("Init=1"), std::string::npos);
}

// Numbers are rounded as they are written. In the lists 0.000123456789 becomes 0.000123457, six
// significant digits, while the position 1.23456789 keeps six decimals as 1.234568. With three
// axes the lists hold three numbers, and the fourth component is left out.
TEST_F(MachineConfigTest, SavingWritesVersionListsAndComesBackOnLoad) {
    Start();
    ctx->axes[0].position = 1.23456789;
    ctx->axes[1].softLimitNeg = -4.5;
    ctx->workOffsets[2] = {1.5, -2.25, 0.000123456789, 0};
    ctx->g92Offset = {0.1, 0.2, 0.3, 0};
    ctx->backlash = {0.001, 0.002, 0.003, 0};
    ctx->activeSystem = 2;
    save_machine_config(ctx);
    const std::string written = folder.read("Machine.ini");
    EXPECT_NE(written.find("Version=103"), std::string::npos);
    EXPECT_NE(written.find("BacklashDist=0.001 0.002 0.003"), std::string::npos);
    EXPECT_NE(written.find("CS2=1.5 -2.25 0.000123457"), std::string::npos);
    EXPECT_NE(written.find("G92Offset=0.1 0.2 0.3"), std::string::npos);
    EXPECT_NE(written.find("Pos=1.234568"), std::string::npos);

    // Loading replaces the values in memory, so from here on the context holds the rounded numbers
    // from the file.
    load_machine_config(ctx);
    EXPECT_DOUBLE_EQ(ctx->axes[0].position, 1.234568);
    EXPECT_DOUBLE_EQ(ctx->axes[1].softLimitNeg, -4.5);
    EXPECT_DOUBLE_EQ(ctx->workOffsets[2][2], 0.000123457);
    EXPECT_EQ(ctx->activeSystem, 2);
    // The load reads other sections too and has to leave the store at the general one.
    EXPECT_EQ(app_settings().SettingSection(), "Settings");
}

// Offset 5 is 1.25 in the starting text. A save that passed over zeros would let that value return
// on the next load, so the cleared offset must win over it, while offset 6, which nobody touched,
// keeps its 2.
TEST_F(MachineConfigTest, AToolOffsetClearedByTheOperatorStaysCleared) {
    Start(std::string(kThreeAxisMill) + "[Offsets]\nOffset5=1.25\nOffset6=2\n");
    EXPECT_DOUBLE_EQ(ctx->toolOffsets[5], 1.25);
    ctx->toolOffsets[5] = 0;
    ctx->toolOffsets[7] = -0.5;
    // Writing to the table directly raises no flag, so the change is marked by hand; the save
    // clears the mark.
    ctl_set_state_flags(ctx, STATE_OFFSETS_CHANGED, 1);
    save_machine_config(ctx);
    EXPECT_FALSE(ctx->state & STATE_OFFSETS_CHANGED);
    load_machine_config(ctx);
    EXPECT_DOUBLE_EQ(ctx->toolOffsets[5], 0.0);
    EXPECT_DOUBLE_EQ(ctx->toolOffsets[6], 2.0);
    EXPECT_DOUBLE_EQ(ctx->toolOffsets[7], -0.5);
    EXPECT_DOUBLE_EQ(ctx->toolOffsets[0], 0.0);
}

TEST_F(MachineConfigTest, SuppressedWritesLeaveBothLayersAlone) {
    Start();
    const std::string before = folder.read("Machine.ini");
    app_settings().SetWritesSuppressed(true);
    ctx->axes[0].position = 3;
    // The save still reports success, so its result does not tell a caller whether anything was
    // written.
    EXPECT_EQ(save_machine_config(ctx), 1);
    EXPECT_EQ(folder.read("Machine.ini"), before);
    EXPECT_EQ(folder.read("Machine.cfg"), kThreeAxisMill);
}

}  // namespace
