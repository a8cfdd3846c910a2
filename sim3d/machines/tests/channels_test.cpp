// The digital channel tables from a cell file and the two commands.
#include "sim3d/machines/tests/machines_fixture.h"

namespace ko3d::test {
namespace {

// Gives each test the two mills that the cell lines call PELLION1 and QXM2, and a send-all state
// so that input changes are reported unless a test alters it.
class Channels : public MachinesFixture {
protected:
    void SetUp() override {
        MachinesFixture::SetUp();
        build_mill("PELLION", 1);
        build_mill("QXM", 2);
        context.initState = kInitSendAll;
    }
    // The controller number is the index itself, while channels count from 0: OUT1 of section 1 is
    // controller(1).outputs[0].
    const ControllerChannels& controller(int n) { return cell_state(context).channels[static_cast<std::size_t>(n)]; }
};

TEST_F(Channels, CellFileDefinesTheMachinesChannelsAndLeavesTheRestUndefined) {
    // The lines cover a plain output, an inverted one, a blank one and a type out of range, then a
    // valid and an invalid input. The bad output type still gives a defined channel without an
    // action, while the bad input type leaves its channel undefined.
    write_cell(
        "[DigitalI/O1]\nNumDChannels=4\nOUT1=PELLION1 1 0\nOUT2=QXM2 2 1\nOUT3= \nOUT4=PELLION1 9 0\n"
        "IN1=PELLION1 1\nIN2=QXM2 7\n");
    ReadDigitalIO(context);
    const ControllerChannels& c = controller(1);
    EXPECT_EQ(c.count, 4);
    EXPECT_EQ(c.outputs[0].state, kChannelOff);
    EXPECT_EQ(c.outputs[0].type, 1);
    EXPECT_NE(c.outputs[0].action, nullptr);
    EXPECT_EQ(c.outputs[1].inverted, 1);
    EXPECT_EQ(c.outputs[2].state, kChannelUndefined);
    EXPECT_EQ(c.outputs[3].state, kChannelOff);
    EXPECT_EQ(c.outputs[3].action, nullptr);  // a type outside the machine's range
    EXPECT_EQ(c.inputs[0].state, kChannelOff);
    EXPECT_EQ(c.inputs[1].state, kChannelUndefined);
    EXPECT_EQ(controller(2).count, 0);
    EXPECT_EQ(controller(2).outputs[0].state, kChannelUndefined);
}

TEST_F(Channels, OutputsChangeOnlyOnNewValuesWithInvertedOnesFlippedInPlace) {
    write_cell("[DigitalI/O1]\nNumDChannels=3\nOUT1=PELLION1 1 0\nOUT2=QXM2 1 1\nOUT3=PELLION1 2 0\n");
    ReadDigitalIO(context);
    std::array<int, kChannelsPerController> values{1, 0, 1};
    EXPECT_EQ(HandleDigitalCommand(context, 1, true, values), 1);
    EXPECT_EQ(values[1], 1);  // the inverted channel commanded 0 is on
    EXPECT_EQ(OutputState(context, 1, 0), kChannelOn);
    EXPECT_EQ(OutputState(context, 1, 1), kChannelOn);
    EXPECT_EQ(OutputState(context, 1, 2), kChannelOn);
    // A fresh array is needed because the first call wrote the flipped value back: values[1] is
    // now 1, and sending it again would turn the inverted channel off.
    std::array<int, kChannelsPerController> again{1, 0, 1};
    EXPECT_EQ(HandleDigitalCommand(context, 1, true, again), 0);
    // All zeros switch the plain channel off, and the inverted one stays on.
    command("OUTPUT_DIGITAL 1 0 0 0");
    EXPECT_EQ(OutputState(context, 1, 0), kChannelOff);
    EXPECT_EQ(OutputState(context, 1, 1), kChannelOn);
}

TEST_F(Channels, InputsAreReportedOnChangeAndWhenTheHostSwitchesToStateOne) {
    write_cell("[DigitalI/O1]\nNumDChannels=2\nIN1=PELLION1 1\nIN2=QXM2 2\n");
    ReadDigitalIO(context);
    command("INPUT_DIGITAL 1 0 1");
    ASSERT_EQ(replies().size(), 1u);
    EXPECT_EQ(replies()[0], "INPUT_DIGITAL 1 0 1 ");
    // The same values again bring no second reply, so the count stays at 1.
    command("INPUT_DIGITAL 1 0 1");
    EXPECT_EQ(replies().size(), 1u);
    // No input has changed here; the report comes from the INIT command alone.
    command("INIT 1 2");
    ASSERT_EQ(replies().size(), 2u);
    EXPECT_EQ(replies()[1], "INPUT_DIGITAL 1 0 1 ");
    replies().clear();
    context.initState = kInitSendNothing;
    command("INPUT_DIGITAL 1 1 1");
    EXPECT_EQ(controller(1).inputs[0].state, kChannelOff);  // ignored in state 0
    EXPECT_TRUE(replies().empty());
}

TEST_F(Channels, ControllersOutsideTheTableAreRefused) {
    // 26 and 0 lie just outside the valid controllers 1 to 25, one on each side.
    for (const char* text : {"INPUT_DIGITAL 26 1", "OUTPUT_DIGITAL 0 1"}) {
        replies().clear();
        command(text);
        ASSERT_EQ(replies().size(), 1u) << text;
        EXPECT_EQ(replies()[0], "LINEMSG IDS_CannotUpdateDigitalChannel");
    }
}

TEST_F(Channels, MoreThanSeventeenChannelsAreClampedWithALineNamingTheSection) {
    std::string cell = "[DigitalI/O3]\nNumDChannels=20\n";
    // All 20 lines are written, so the last three must be dropped by the reader and not stored
    // past the table's 17 channels.
    for (int i = 1; i <= 20; ++i) cell += "OUT" + std::to_string(i) + "=PELLION1 1 0\n";
    write_cell(cell);
    ReadDigitalIO(context);
    EXPECT_EQ(controller(3).count, kChannelsPerController);
    // Index 16 is the seventeenth and last channel that is kept.
    EXPECT_EQ(controller(3).outputs[16].state, kChannelOff);
    ASSERT_EQ(replies().size(), 1u);
    EXPECT_NE(replies()[0].find("LINEMSG DigitalI/O3: NumDChannels 20"), std::string::npos);
    EXPECT_EQ(controller(4).outputs[0].state, kChannelUndefined);  // nothing spilled into the next controller
    command("OUTPUT_DIGITAL 3 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1");
    EXPECT_EQ(OutputState(context, 3, 15), kChannelOn);
}

TEST_F(Channels, ACellWithoutSectionsReportsNoValues) {
    write_cell("[General]\nName=x\n");
    ReadDigitalIO(context);
    SendDigitalInputs(context, 1);
    ASSERT_EQ(replies().size(), 1u);
    // With no channels defined, the reply still carries the controller number and a trailing
    // space, but no values.
    EXPECT_EQ(replies()[0], "INPUT_DIGITAL 1 ");
}

}  // namespace
}  // namespace ko3d::test
