// The channel table of a generated cell file bound to every kind of object,
// the binding errors as lines, and what an output change runs.
#include "sim3d/cell/channel_bindings.h"
#include "sim3d/cell/tests/cell_fixture.h"

namespace ko3d::test {
namespace {

// Each test writes a [DigitalI/O1] section, has ReadDigitalIO turn it into the outputs and inputs
// of controller 1, and then checks the channel table, the object records and the reported lines,
// or sends OUTPUT_DIGITAL and checks lamps, sounds and gripper. The robot, machines and sensor are
// built in SetUp because the section refers to them by name. The file counts channels from 1 and
// the table from 0, so OUT1 is read back as out(0).
class Bindings : public CellFixture {
protected:
    void SetUp() override {
        CellFixture::SetUp();
        build_ko4("ROBOT1", 1);
        table = machine("EXTABLE", 60, {1}, "TABLE1");
        machine("EXTABLE", 61, {}, "DARK");
        bxfm = machine("BXFM", 62, {3, 1, 8, 9, 15, 5, 6, 7}, "MILL1");
        machine("BOX", 63, {}, "BOX1");
        sensor = machine("SENSOR", 64, {4, 5, 6}, "SENSOR1");
        // The fixture leaves this field at 0, which is also the index IN1 should store. Starting
        // from 9 makes the later check for 0 prove that the binding wrote it.
        ObjectRecord(sensor)->digitalInput = 9;
        context.initState = kInitSendAll;
    }
    const DigitalChannel& out(int i) { return cell_state(context).channels[1].outputs[static_cast<std::size_t>(i)]; }
    const DigitalChannel& in(int i) { return cell_state(context).channels[1].inputs[static_cast<std::size_t>(i)]; }

    RwClump table = 0, bxfm = 0, sensor = 0;
};

TEST_F(Bindings, EachObjectKindGetsItsActionAndTheRestAreReportedAsLines) {
    // Good and bad bindings are mixed so that one read shows both. Channel 2 reports BOX1 as
    // input, channel 3 reports DARK and then switch 9 of MILL1, channel 5 reports NOSUCH and then
    // GHOST, and channel 7 reports output 4 of MILL1: six lines in that order.
    write_cell(
        "[DigitalI/O1]\nNumDChannels=7\n"
        "OUT1=TABLE1 1 0\nOUT2=TABLE1 3 0\nOUT3=DARK 1 0\nOUT4=MILL1 3 0\nOUT5=NOSUCH 1 0\n"
        "OUT6=ROBOT1_Gripper 1 0\nOUT7=MILL1 4 0\n"
        "IN1=SENSOR1 1\nIN2=BOX1 1\nIN3=MILL1 9\nIN4=MILL1 2\nIN5=GHOST 1\n");
    ReadDigitalIO(context);
    EXPECT_EQ(out(0).object, RwFindTaggedClump(table, 1));  // the table's lamp
    EXPECT_EQ(out(0).action, CellChannelActionOf("EXTABLE", 1, true));
    // Output 3 of the table is bound to the whole machine, whereas output 1 above is bound to its
    // part 1.
    EXPECT_EQ(out(1).object, table);
    // DARK is built with no tagged parts, so there is no part 1 to serve as its lamp and the
    // channel stays undefined.
    EXPECT_EQ(out(2).state, kChannelUndefined);
    EXPECT_EQ(out(3).action, CellChannelActionOf("BXFM", 3, true));
    EXPECT_EQ(out(4).state, kChannelUndefined);
    EXPECT_EQ(out(5).object, robot);
    EXPECT_EQ(out(5).action, GripperOutputAction);
    EXPECT_EQ(out(6).state, kChannelUndefined);  // a BXFM has no fourth output
    EXPECT_EQ(in(0).state, kChannelOff);
    EXPECT_EQ(ObjectRecord(sensor)->digitalInput, 0);
    EXPECT_EQ(in(1).state, kChannelUndefined);
    EXPECT_EQ(in(3).state, kChannelOff);
    // The record keeps the channel's index, not the machine's own input number: IN4=MILL1 2 stores
    // 3.
    EXPECT_EQ(ObjectRecord(bxfm)->digitalInput, 3);
    // Channel by channel, each output before its input.
    EXPECT_EQ(lines(), (std::vector<std::string>{"ThereIsNoDigitalInAction", "CannotFindLamp", "NotValidSwitch",
                                                 "ThereIsNoDigitalOutAction", "CannotReadDigitalIo",
                                                 "ThereIsNoDigitalOutAction"}));
}

TEST_F(Bindings, AGripperThatIsNotDigitalIsNamedInALine) {
    // The kind is changed before the read because binding is where it is checked; the line then
    // names the robot, without the _Gripper suffix.
    EntryOfSlot(context, 1)->gripperKind = 1;
    write_cell("[DigitalI/O1]\nNumDChannels=1\nOUT1=ROBOT1_Gripper 1 0\n");
    ReadDigitalIO(context);
    EXPECT_EQ(out(0).state, kChannelUndefined);
    EXPECT_EQ(lines(), (std::vector<std::string>{"IDS_GripperOfRobotIsNotDigitalType ROBOT1"}));
}

TEST_F(Bindings, AnOutputChangeLightsItsPanelLampWithABeep) {
    write_cell("[DigitalI/O1]\nNumDChannels=2\nOUT1=BOX1 1 0\nOUT2=TABLE1 2 0\n");
    ReadDigitalIO(context);
    // The lamp is made by hand and hung on the second output after the read. The command's values
    // after the controller number go to the outputs in order, so "1 0 1" sets OUT2 to 1, and each
    // of the two changes adds one beep.
    const RwClump lamp = part(table, 77, {}, {0.01f, 0.01f, 0.01f});
    cell_state(context).channels[1].outputs[1].indicator = lamp;
    command("OUTPUT_DIGITAL 1 0 1");
    EXPECT_FLOAT_EQ(shade(lamp), 0.7f);
    EXPECT_EQ(views.beeps, 1);
    command("OUTPUT_DIGITAL 1 0 0");
    EXPECT_FLOAT_EQ(shade(lamp), 0.2f);
    EXPECT_EQ(views.beeps, 2);
}

TEST_F(Bindings, TheSignalTableLampAndBeepers) {
    write_cell("[DigitalI/O1]\nNumDChannels=2\nOUT1=TABLE1 1 0\nOUT2=TABLE1 4 0\n");
    ReadDigitalIO(context);
    const RwClump lamp = RwFindTaggedClump(table, 1);
    command("OUTPUT_DIGITAL 1 1 1");
    EXPECT_FLOAT_EQ(shade(lamp), 0.7f);
    using Tones = std::vector<std::pair<int, int>>;
    EXPECT_EQ(views.tones, (Tones{{250, 75}, {600, 100}, {800, 150}}));
    // Clearing the record lets the next comparison see just the switch-off tones, which are the
    // switch-on tones in reverse order.
    views.tones.clear();
    command("OUTPUT_DIGITAL 1 0 0");
    EXPECT_FLOAT_EQ(shade(lamp), 0.2f);
    EXPECT_EQ(views.tones, (Tones{{800, 150}, {600, 100}, {250, 75}}));
}

TEST_F(Bindings, ADigitalGripperOpensOnOneAndClosesOnZero) {
    write_cell("[DigitalI/O1]\nNumDChannels=1\nOUT1=ROBOT1_Gripper 1 0\n");
    ReadDigitalIO(context);
    // The opening is compared with the entry's own limit, so the test holds for whatever limit the
    // robot was built with; closing is checked just as a smaller opening.
    RobotEntry& entry = *EntryOfSlot(context, 1);
    command("OUTPUT_DIGITAL 1 1");
    EXPECT_EQ(entry.gripperOpening, entry.gripperLimit);
    command("OUTPUT_DIGITAL 1 0");
    EXPECT_LT(entry.gripperOpening, entry.gripperLimit);
}

}  // namespace
}  // namespace ko3d::test
