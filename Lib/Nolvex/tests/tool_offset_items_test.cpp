// Tool, work-offset and parameter items (classes 6, 8, 11) and the macro
// variables that reach files, PLC bytes and items.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/model/broker_files.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/stream/channel_link.h"
#include "Lib/Nolvex/tests/opened_broker.h"
#include "platform/files/tests/test_folder.h"

namespace nolvex {
namespace {

using testing::Access;

// Sends tool, work-offset, parameter and macro-variable requests to an opened broker and follows
// each value to the places it must reach: the shared image, a scaled controller register, a file
// on disk or a PLC byte. The broker's file folder is redirected to a temporary one after the base
// class has opened it, so the saved files can be read back and saving can be made to fail. Tool
// and offset numbers in requests count from 1 while the tables count from 0, so tool 3 is
// tools[2].
class ToolOffsetItemsTest : public testing::OpenedBrokerTest {
protected:
    // The broker's files go to a folder of this test's own, apart from the
    // other test programs running beside it.
    void SetUp() override {
        OpenedBrokerTest::SetUp();
        std::filesystem::create_directories(files.path() / "MacroVars");
        broker().filesFolder = files.path();
    }
    platform::test::TempFolder files;  // removed after the broker closes in TearDown
    template <typename T>
    int32_t write(uint8_t cls, uint8_t id, uint8_t sub, uint8_t index, T value) {
        return ServeRequest({NC_OP_WRITE, cls, id, sub, index}, &value);
    }
    // The value starts at zero, so a read that fills in nothing returns 0. A failed request is
    // recorded and the test goes on.
    template <typename T>
    T read(uint8_t cls, uint8_t id, uint8_t sub, uint8_t index) {
        T value{};
        EXPECT_EQ(ServeRequest({NC_OP_READ, cls, id, sub, index}, &value), 0);
        return value;
    }
    // For checks that need the result code alone. The double gives number items eight bytes to
    // read from or write to.
    int32_t status(int32_t op, uint8_t cls, uint8_t id, uint8_t sub, uint8_t index) {
        double value = 0;
        return ServeRequest({op, cls, id, sub, index}, &value);
    }
    std::vector<Access> sent() { return loopback.controller_writes(); }
    NCSharedMemory& image() { return *broker().image; }
};

TEST_F(ToolOffsetItemsTest, AddressesOfTheThreeClasses) {
    struct Case {
        int32_t op;
        uint8_t cls, id, sub, index;
        int32_t status;
    };
    // Index 0 and 33 lie just outside the tools, as 6 does for the plain work offsets and 49 for
    // the extended ones. Class, id, sub, index and operation are each refused with a code of their
    // own.
    const Case cases[] = {
        {NC_OP_READ, 6, 2, 0, 0, NC_ERR_INDEX},
        {NC_OP_READ, 6, 2, 0, 33, NC_ERR_INDEX},
        {NC_OP_READ, 6, 16, 0, 1, NC_ERR_ID},
        {NC_OP_READ, 6, 2, 1, 1, NC_ERR_SUB},
        {NC_OP_EXECUTE, 6, 9, 0, 1, NC_OK},
        {NC_OP_EXECUTE, 6, 2, 0, 1, NC_ERR_OPERATION},
        {NC_OP_READ, 8, 0, 3, 0, NC_ERR_SUB},
        {NC_OP_READ, 8, 6, 0, 0, NC_ERR_ID},
        {NC_OP_READ, 8, 0, 0, 6, NC_ERR_INDEX},
        {NC_OP_READ, 8, 0, 2, 49, NC_ERR_INDEX},
        {NC_OP_EXECUTE, 8, 0, 0, 0, NC_ERR_OPERATION},
        {NC_OP_READ, 11, 21, 0, 0, NC_ERR_ID},
        {NC_OP_READ, 11, 50, 0, 0, NC_ERR_ID},
        {NC_OP_READ, 11, 53, 0, 0, NC_ERR_ID},
        {NC_OP_READ, 11, 49, 0, 0, NC_OK},
        {NC_OP_EXECUTE, 11, 1, 0, 0, NC_ERR_OPERATION},
        {NC_OP_QUERY, 11, 51, 0, 0, NC_ERR_OPERATION},
    };
    for (const Case& c : cases)
        EXPECT_EQ(status(c.op, c.cls, c.id, c.sub, c.index), c.status)
            << int(c.cls) << "/" << int(c.id) << "/" << int(c.sub) << "/" << int(c.index) << " op " << c.op;
    // The preset 4.5 shows that the read succeeds without touching the caller's buffer.
    double untouched = 4.5;
    EXPECT_EQ(ServeRequest({NC_OP_READ, 8, 1, 1, 3}, &untouched), 0);
    EXPECT_EQ(untouched, 4.5) << "sub 1 holds nothing";
}

TEST_F(ToolOffsetItemsTest, OffsetsOfTheAppliedToolMoveTheResumePosition) {
    NCToolRecord& tool = image().tools[2];
    NCChannelRecord& c = image().channels[0];
    // This makes tool 3 the applied one, so changes to its offsets have to move the resume
    // position.
    broker().link->publishedOffsets[0] = 3;
    tool.xGeometry = 12.0;
    c.resumePosition[0] = 40.0;
    loopback.record();
    EXPECT_EQ(write<double>(6, 2, 0, 3, 12.5), 0);
    // Lengths are sent in 1/10000 of a unit, so 12.5 becomes 125000. The resume position moves by
    // the change of 0.5, from 40.0 to 40.5.
    EXPECT_EQ(loopback.get_register(8, 234), 125000);
    EXPECT_DOUBLE_EQ(c.resumePosition[0], 40.5);
    EXPECT_TRUE(broker().link->hold1.load());

    // Wear: the old value less the new, in the sense the tip direction gives.
    struct Case {
        uint8_t tip, flags;
        double expected;
    };
    // Each row lowers the wear from 0.2 to 0.1. Tip 3 moves the position by +0.1, tip 0 by -0.1,
    // and tips 5 and 9 leave x alone; tip 1 is tried with a tool offset flag set.
    for (const Case k : {Case{3, 0, 0.1}, Case{0, 0, -0.1}, Case{5, 0, 0.0}, Case{1, 1, 0.1}, Case{9, 0, 0.0}}) {
        tool.tipDirection = k.tip;
        c.toolOffsetFlags = k.flags;
        // The write at the end of the row leaves 0.1 here, so without this the next row would see
        // no change.
        tool.xWear = 0.2;
        c.resumePosition[0] = 0;
        EXPECT_EQ(write<double>(6, 3, 0, 3, 0.1), 0);
        EXPECT_NEAR(c.resumePosition[0], k.expected, 1e-12) << "tip " << int(k.tip);
    }
    // Another tool's change leaves it.
    c.resumePosition[0] = 0;
    EXPECT_EQ(write<double>(6, 2, 0, 4, 1.0), 0);
    EXPECT_EQ(c.resumePosition[0], 0);

    // The current tool's offsets follow at once.
    c.currentTool = 3;
    tool.tipDirection = 3;
    EXPECT_EQ(write<double>(6, 13, 0, 3, 2.0), 0);
    EXPECT_NE(c.activeToolOffset[2], 0);
}

TEST_F(ToolOffsetItemsTest, TipDirectionSharesTheItemMaskWord) {
    // The tip direction sits from bit 16 up and the item mask below it. Writing 3 turns 0x50013
    // into 0x30013 and must keep the 0x0013.
    broker().toolWords[4] = 0x50013;
    EXPECT_EQ(write<uint8_t>(6, 15, 0, 5, 3), 0);
    EXPECT_EQ(loopback.get_register(8, 16 * 5 + 199), 0x30013);
    EXPECT_EQ(broker().toolWords[4], 0x30013u);
    // The query takes the direction from the same bits: 0x70000 shifted down by 16 is 7.
    loopback.set_register(8, 16 * 5 + 199, 0x70000);
    EXPECT_EQ(status(NC_OP_QUERY, 6, 15, 0, 5), 0);
    EXPECT_EQ(image().tools[4].tipDirection, 7);
}

TEST_F(ToolOffsetItemsTest, WorkOffsetsAndTheG54PFile) {
    EXPECT_EQ(write<double>(8, 2, 0, 1, 1.5), 0);
    // The registers start at 60 with five per offset, so axis 2 of offset 1 is 67, and 1.5 is sent
    // as 15000. With five per offset there is none for a sixth axis.
    EXPECT_EQ(loopback.get_register(8, 60 + 5 + 2), 15000);
    EXPECT_EQ(image().workOffsets[1][2], 1.5);
    EXPECT_EQ(write<double>(8, 5, 0, 1, 2.5), 0) << "the sixth axis lives in memory only";
    EXPECT_EQ(read<double>(8, 5, 0, 1), 2.5);

    // Bit 30 tells that the file holds extended offsets. With it already set there is no mask to
    // send, and the recorded traffic stays empty.
    broker().savedOffsetsMask |= 1u << 30;
    loopback.record();
    EXPECT_EQ(write<double>(8, 1, 2, 5, -7.25), 0);
    EXPECT_TRUE(sent().empty()) << "G54.1 P5 goes to the file only";
    EXPECT_EQ(read<double>(8, 1, 2, 5), -7.25);
    std::string bytes;
    std::ifstream file(broker().filesFolder / "G54P", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), {});
    // The file is 49 records of six doubles, 49 * 48 = 2352 bytes. P5 starts at byte 240 and its
    // axis 1 at 248.
    ASSERT_EQ(bytes.size(), 2352u);
    double stored = 0;
    std::memcpy(&stored, bytes.data() + 48 * 5 + 8 * 1, 8);
    EXPECT_EQ(stored, -7.25);

    // Without the file bit the mask goes to the controller first.
    broker().savedOffsetsMask &= ~(1u << 30);
    EXPECT_EQ(write<double>(8, 0, 2, 1, 1.0), 0);
    EXPECT_EQ(loopback.get_register(8, 59) & (1 << 30), 1 << 30);
}

TEST_F(ToolOffsetItemsTest, ParametersWithOffsetsModeWordAndTexts) {
    // Item 17 is kept 500 lower in the controller: register 100 reads as 600, and 700 is sent as
    // 200. Item 19 differs by 3000, so 5000 is sent as 2000.
    loopback.set_register(8, 34, 100);
    EXPECT_EQ(status(NC_OP_QUERY, 11, 17, 0, 0), 0);
    EXPECT_EQ(read<int32_t>(11, 17, 0, 0), 600);
    EXPECT_EQ(write<int32_t>(11, 17, 0, 0, 700), 0);
    EXPECT_EQ(loopback.get_register(8, 34), 200);
    EXPECT_EQ(write<int32_t>(11, 19, 0, 0, 5000), 0);
    EXPECT_EQ(loopback.get_register(8, 36), 2000);

    // The firmware text decides where the same item goes: register 51 of bank 3 for the older one,
    // register 30 of bank 8 for the newer. Comparing the whole list also rules out a second write.
    for (const char* firmware : {"15091125", "20000000"}) {
        store_text(image().firmwareVersion, firmware);
        loopback.record();
        EXPECT_EQ(write<uint8_t>(11, 16, 0, 0, 1), 0);
        const int32_t bank = firmware[0] == '1' ? 3 : 8, number = firmware[0] == '1' ? 51 : 30;
        EXPECT_EQ(sent(), (std::vector<Access>{{'W', bank, number, 1, true}})) << firmware;
    }

    // The mode shares this word with other bits. Writing 2 must turn 0x0401 into 0x0402 with the
    // upper byte kept, and the refused 3 must send nothing.
    loopback.set_register(8, 35, 0x0401);
    loopback.record();
    EXPECT_EQ(write<uint8_t>(11, 18, 0, 0, 3), NC_ERR_RANGE);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(write<uint8_t>(11, 18, 0, 0, 2), 0);
    EXPECT_EQ(loopback.get_register(8, 35), 0x0402);
    EXPECT_EQ(write<uint8_t>(11, 49, 0, 0, 8), NC_ERR_RANGE);
    // A mode out of range is also refused when it comes from the controller.
    loopback.set_register(8, 35, 0x0003);
    EXPECT_EQ(status(NC_OP_QUERY, 11, 18, 0, 0), NC_ERR_RANGE);

    image().channels[0].channelState = 1;
    // The preset 99 shows that the 0 was really written by the read.
    int32_t offset = 99;
    EXPECT_EQ(ServeRequest({NC_OP_READ, 11, 51, 0, 0}, &offset), 0);
    EXPECT_EQ(offset, 0) << "the ring is drained";

    // The message extension becomes part of file names.
    EXPECT_EQ(write<const char*>(11, 52, 0, 0, "../../x"), NC_ERR_RANGE);
    EXPECT_EQ(write<const char*>(11, 52, 0, 0, "english-long"), 0);
    EXPECT_EQ(text_of(image().messageFileExtension), "english");
    // The temporary string lives until the whole call is over, so its pointer stays good. Of the
    // 300 characters 255 are kept.
    EXPECT_EQ(write<const char*>(11, 0, 0, 0, std::string(300, 'a').c_str()), 0);
    EXPECT_EQ(text_of(image().subProgramFolder).size(), 255u);
}

// A files folder that cannot be written (here one below a regular file,
// which no permission bits, not even root's, let be made): each write says
// so, and the values hold for the session rather than reading back as 0.
TEST_F(ToolOffsetItemsTest, WritesThatCannotBeSavedSayHoldAndSaveOnceTheyCan) {
    Broker& b = broker();
    // This is a copy, needed because filesFolder is changed below and has to be restored.
    const std::filesystem::path writable = b.filesFolder;
    std::ofstream(writable / "plain") << "a file";
    b.filesFolder = writable / "plain" / "Files";
    // Sub 6 with index 0 addresses #600. The code means that the value is held in memory but has
    // not reached the disk, so the read after it still gives 2.5.
    EXPECT_EQ(write<double>(NC_CLASS_MACRO_VARIABLE, 1, 6, 0, 2.5), NC_ERR_NOT_SAVED) << "#600";
    EXPECT_EQ(read<double>(NC_CLASS_MACRO_VARIABLE, 1, 6, 0), 2.5);
    EXPECT_EQ(write<double>(NC_CLASS_WORK_OFFSET, 2, 2, 1, -1.5), NC_ERR_NOT_SAVED) << "G54.1 P1 Z";
    EXPECT_EQ(read<double>(NC_CLASS_WORK_OFFSET, 2, 2, 1), -1.5);
    b.filesFolder.clear();
    EXPECT_EQ(WriteMacroVariable(b, 601, 1.0), NC_ERR_NOT_SAVED) << "no folder at all";

    b.filesFolder = writable;
    // Nothing has to be reset after the failures; the next write into a writable folder saves.
    EXPECT_EQ(write<double>(NC_CLASS_MACRO_VARIABLE, 1, 6, 0, 3.0), NC_OK);
    EXPECT_EQ(std::filesystem::file_size(writable / "MacroVars" / "600"), 8u);
    EXPECT_EQ(read<double>(NC_CLASS_MACRO_VARIABLE, 1, 6, 0), 3.0);
    // The value equals the one already in memory, and it must still be written to the file.
    EXPECT_EQ(write<double>(NC_CLASS_WORK_OFFSET, 2, 2, 1, -1.5), NC_OK);
    EXPECT_EQ(std::filesystem::file_size(writable / "G54P"), 2352u);
}

TEST_F(ToolOffsetItemsTest, MacroVariablesReachFilesPlcBytesAndItems) {
    Broker& b = broker();
    const std::filesystem::path file = b.filesFolder / "MacroVars" / "600";
    EXPECT_EQ(WriteMacroVariable(b, 600, 2.5), 0);
    // Each of these variables has a file named after its number that holds one raw double of eight
    // bytes.
    ASSERT_EQ(std::filesystem::file_size(file), 8u);
    double value = 0;
    EXPECT_EQ(ReadMacroVariable(b, 600, value), 0);
    EXPECT_EQ(value, 2.5);

    // A check writes into its buffer only.
    image().channels[0].checkStartTick = 5;
    // While checkStartTick is not 0, reads see the value the check wrote. With the tick back at 0
    // the read gives the 2.5 from before.
    EXPECT_EQ(WriteMacroVariable(b, 600, 9.0), 0);
    EXPECT_EQ(ReadMacroVariable(b, 600, value), 0);
    EXPECT_EQ(value, 9.0);
    // The write is dropped yet returns 0, so a program being checked does not stop at it.
    EXPECT_EQ(WriteMacroVariable(b, 2703, 1.0), 0) << "nothing else is written during a check";
    EXPECT_EQ(image().tools[2].xGeometry, 0);
    image().channels[0].checkStartTick = 0;
    EXPECT_EQ(ReadMacroVariable(b, 600, value), 0);
    EXPECT_EQ(value, 2.5) << "the file kept its value";

    // #1032 reads two command bytes as one number, low byte first: 0x1234 is 4660. #1002 reads a
    // single bit, and bit 2 of 0x34 is 1.
    b.plc->data.commands[3] = 0x34;
    b.plc->data.commands[4] = 0x12;
    EXPECT_EQ(ReadMacroVariable(b, 1032, value), 0);
    EXPECT_EQ(value, 4660);
    EXPECT_EQ(ReadMacroVariable(b, 1002, value), 0);
    EXPECT_EQ(value, 1);

    image().extendedWorkOffsets[1][0] = 3.5;
    EXPECT_EQ(ReadMacroVariable(b, 7021, value), 0);
    EXPECT_EQ(value, 3.5) << "#7021 is G54.1 P2, axis 0";
    // The number just below the first axis of P2 belongs to no offset and is refused.
    EXPECT_EQ(ReadMacroVariable(b, 7020, value), NC_ERR_ID);
    // Outside a check the same write reaches the tool table: #2703 is the x geometry of tool 3.
    EXPECT_EQ(WriteMacroVariable(b, 2703, 1.25), 0);
    EXPECT_EQ(image().tools[2].xGeometry, 1.25);

    // The register value 123456 stands for 12.3456 and is doubled to 24.6912 because diameter
    // programming is on.
    loopback.set_register(5, 50, 123456);
    image().diameterProgramming = 1;
    EXPECT_EQ(ReadMacroVariable(b, 5601, value), 0);
    EXPECT_NEAR(value, 24.6912, 1e-9);
    // Unlike 7020, these numbers are accepted and read as 0. The preset 7 shows that the 0 is
    // really written.
    for (int n : {5084, 5085, 5086, -1, 1500}) {
        value = 7;
        EXPECT_EQ(ReadMacroVariable(b, n, value), 0);
        EXPECT_EQ(value, 0) << n;
    }
}

}  // namespace
}  // namespace nolvex
