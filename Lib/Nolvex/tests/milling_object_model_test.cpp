// The milling build's object model: tool-length writes that move the
// commanded Z under the length compensation in use, second lengths that only
// store, the current tool without offsets, and the modal-code string with the
// mill's own rows.
#include <cstring>

#include "Lib/Nolvex/items/item_access.h"
#include "Lib/Nolvex/model/broker_files.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/stream/channel_link.h"
#include "Lib/Nolvex/tests/opened_broker.h"

namespace nolvex {
namespace {

// Every test starts from an opened broker with tool 5 in use as the example: X geometry 100 in its
// record and a commanded Z of 10. Expected Z values in the tests are offsets from that 10.
class MillObjectModelTest : public testing::OpenedBrokerTest {
protected:
    void SetUp() override {
        OpenedBrokerTest::SetUp();
        // Requests number tools from 1 and the table counts from 0, so tools[4] is the record that
        // a write with index 5 reaches.
        image().tools[4].xGeometry = 100.0;
        channel().resumePosition[2] = 10.0;
    }
    NCSharedMemory& image() { return *broker().image; }
    NCChannelRecord& channel() { return image().channels[0]; }
    // Takes the place of an executing block. The number is the H number in force on Z, negative
    // under G44 and 0 when no length applies.
    void executing_z(int32_t number) { broker().link->executingLength[2].store(number); }
    template <typename T>
    int32_t write(uint8_t cls, uint8_t id, uint8_t index, T value) {
        // The item receives only an address, so T must be the type it expects: a double for
        // lengths, a uint8_t for the current tool.
        return ServeRequest({NC_OP_WRITE, cls, id, 0, index}, &value);
    }
    double z() const { return broker().image->channels[0].resumePosition[2]; }
};

// The commanded Z moves by the new length minus the held one, with the sign of the executing
// number: 100.5 - 100 gives 10.5 under H5 and 9.5 under -5.
TEST_F(MillObjectModelTest, LengthWritesMoveTheCommandedZOfTheToolInUse) {
    struct Case {
        int32_t executing;
        uint8_t id, tool;
        double value, z;
    };
    const Case cases[] = {
        {5, 2, 5, 100.5, 10.5},  // G43 H5: geometry up by 0.5
        {-5, 2, 5, 100.5, 9.5},  // G44 H5
        {5, 3, 5, -0.2, 9.8},    // wear from 0 to -0.2
        {5, 2, 7, 100.5, 10.0},  // another tool
        {0, 2, 5, 100.5, 10.0},  // G49
        {5, 13, 5, 3.0, 10.0},   // second length: stored only
        {5, 14, 5, 0.3, 10.0},
    };
    for (const Case& c : cases) {
        // The row before has already changed this record. Without the reset the second row would
        // write 100.5 over 100.5, a change of 0, and Z would stay at 10.
        image().tools[4] = NCToolRecord{};
        image().tools[4].xGeometry = 100.0;
        channel().resumePosition[2] = 10.0;
        executing_z(c.executing);
        ASSERT_EQ(write(NC_CLASS_TOOL, c.id, c.tool, c.value), 0);
        // The register gets the value even in the rows where Z stays put. Geometry of tool 5 goes
        // to 184 + 80 + 2 = 266 as 1005000, in ten-thousandths.
        EXPECT_EQ(loopback.get_register(8, 184 + 16 * c.tool + c.id), static_cast<int32_t>(c.value * 10000));
        EXPECT_NEAR(z(), c.z, 1e-12) << "id " << int(c.id) << " tool " << int(c.tool) << " H " << c.executing;
    }
    EXPECT_DOUBLE_EQ(image().tools[4].zWear, 0.3);
}

TEST_F(MillObjectModelTest, TheSameWearAgainMovesNothing) {
    executing_z(5);
    ASSERT_EQ(write(NC_CLASS_TOOL, 3, 5, -0.2), 0);
    // The held wear is already -0.2, so the difference is 0 and Z stays at 9.8 instead of going on
    // to 9.6.
    ASSERT_EQ(write(NC_CLASS_TOOL, 3, 5, -0.2), 0);
    EXPECT_NEAR(z(), 9.8, 1e-12);
    EXPECT_DOUBLE_EQ(image().tools[4].xWear, -0.2);
}

TEST_F(MillObjectModelTest, AFailedWriteChangesNothing) {
    executing_z(5);
    // Silence alone is not enough for this status: while connected is set, a write whose exchange
    // fails can still return 0.
    image().connected = 0;
    loopback.go_silent(true);
    EXPECT_EQ(write(NC_CLASS_TOOL, 2, 5, 100.5), NC_ERR_LINK);
    loopback.go_silent(false);
    EXPECT_DOUBLE_EQ(image().tools[4].xGeometry, 100.0);
    EXPECT_DOUBLE_EQ(z(), 10.0);
}

TEST_F(MillObjectModelTest, ToolIndexOutsideTheTableIsABadIndex) {
    EXPECT_EQ(write(NC_CLASS_TOOL, 2, 0, 1.0), NC_ERR_INDEX);
    EXPECT_EQ(write(NC_CLASS_TOOL, 2, 33, 1.0), NC_ERR_INDEX);
}

TEST_F(MillObjectModelTest, CurrentToolStoresTheNumberOnly) {
    image().tWordFormat = 1;  // the direct path, not the tool-life request
    channel().blockOffsetNumber = 3;
    image().tools[6].xGeometry = 50.0;
    ASSERT_EQ(write(NC_CLASS_CHANNEL, 18, 0, uint8_t{7}), 0);
    EXPECT_EQ(channel().currentTool, 7);
    EXPECT_EQ(channel().blockOffsetNumber, 3) << "item 1/19 keeps the executing H";
    for (int n = 5081; n <= 5086; ++n) {
        double value = -1;
        ReadMacroVariable(broker(), n, value);
        EXPECT_EQ(value, 0.0) << "#" << n;
    }
    // Here 33 is the value written and not the index, so the status is a range error, and tool 7
    // stays current.
    EXPECT_EQ(write(NC_CLASS_CHANNEL, 18, 0, uint8_t{33}), NC_ERR_RANGE);
    EXPECT_EQ(channel().currentTool, 7);
}

TEST_F(MillObjectModelTest, ModalStringFollowsTheMillingTables) {
    struct Case {
        int slot, code, position;
        uint8_t byte;
    };
    // A position below 100 reads a group's code byte, and 100 more reads its second byte. Slot 14
    // is special: its code 8 shows at position 8, while position 14 reads 0.
    const Case cases[] = {
        {19, 120, 19, 50},   {19, 120, 119, 0x01}, {19, 121, 19, 51},   {19, 121, 119, 0x81}, {9, 132, 9, 74},
        {9, 132, 109, 0x81}, {9, 130, 9, 80},      {9, 130, 109, 0xC4}, {10, 62, 10, 54},     {10, 62, 110, 0x8F},
        {5, 43, 105, 0x8A},  {5, 49, 105, 0x4A},   {7, 49, 107, 0x4C},  {8, 2, 108, 14},      {8, 0, 108, 0x40},
        {1, 18, 1, 18},      {1, 18, 101, 0x80},   {1, 17, 101, 0},     {0, 77, 0, 77},       {14, 8, 14, 0},
        {14, 8, 8, 8},
    };
    for (const Case& c : cases) {
        uint8_t saved[kModalGroups];
        std::memcpy(saved, channel().modalCodes, sizeof saved);
        channel().modalCodes[c.slot] = static_cast<uint8_t>(c.code);
        // No row expects 0xEE, so a read that leaves the byte alone cannot pass.
        uint8_t out = 0xEE;
        EXPECT_EQ(ItemReadCharacter({1, 7, 0, 0}, &out, c.position), 0);
        EXPECT_EQ(out, c.byte) << "slot " << c.slot << " = " << c.code << ", position " << c.position;
        std::memcpy(channel().modalCodes, saved, sizeof saved);
    }
}

TEST_F(MillObjectModelTest, ModalStringRefusesWhatIsNoString) {
    uint8_t out = 0xEE;
    for (int position : {23, 99, 123, -1})
        EXPECT_EQ(ItemReadCharacter({1, 7, 0, 0}, &out, position), NC_ERR_INDEX) << position;
    EXPECT_EQ(ItemReadCharacter({1, 8, 0, 0}, &out, 10), NC_ERR_INDEX);
    EXPECT_EQ(ItemReadCharacter({1, 8, 0, 0}, &out, 9), 0);
    EXPECT_EQ(ItemReadCharacter({1, 18, 0, 0}, &out, 0), NC_ERR_OPERATION) << "no address is read";
    EXPECT_EQ(out, 0) << "the last good read";
}

}  // namespace
}  // namespace nolvex
