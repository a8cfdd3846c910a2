// Object-model requests against an opened broker and the simulation bridge.
#include <gtest/gtest.h>

#include <cstring>

#include "Lib/Nolvex/host/lifecycle.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/tests/opened_broker.h"

namespace nolvex {
namespace {

using testing::LoopbackControls;

// Sends requests by operation and address to an opened broker and checks the status, the caller's
// data and what reached the image or the bridge.
class ObjectModelTest : public testing::OpenedBrokerTest {
protected:
    // The data pointer carries no type or size. The caller must pass what the item uses: a byte
    // for PLC items, a double for macro variables, an int32_t for registers, a pointer for texts.
    static int32_t request(int32_t op, uint8_t cls, uint8_t id, uint8_t sub, uint8_t index, void* data) {
        return ServeRequest({op, cls, id, sub, index}, data);
    }
};

// Uses no fixture, so no broker is open. The image is checked before the class: class 13 reports
// the missing image here, but NC_ERR_CLASS once a broker is open. The null data is not reached.
TEST(ObjectModelWithoutImageTest, EveryRequestNeedsTheImage) {
    for (uint8_t cls : {0, 3, 12, 13, 255})
        EXPECT_EQ(ServeRequest({NC_OP_READ, cls, 0, 0, 0}, nullptr), NC_ERR_NOT_INITIALIZED) << int(cls);
}

TEST_F(ObjectModelTest, StatusOfEachAddress) {
    struct Case {
        int32_t op;
        uint8_t cls, id, sub, index;
        int32_t status;
    };
    // Whether an operation is accepted depends on the item as well as the class: 7/0 refuses a
    // write and 7/2 takes one, and executing a whole byte (id 8) fails in class 3 but succeeds in
    // class 4.
    const Case cases[] = {
        {NC_OP_READ, 13, 0, 0, 0, NC_ERR_CLASS},
        {NC_OP_QUERY, 255, 8, 0, 32, NC_ERR_OPERATION},
        {NC_OP_EXECUTE, 255, 8, 0, 32, NC_ERR_OPERATION},
        {7, 3, 8, 0, 0, NC_ERR_OPERATION},
        // Classes served with their own items later.
        {NC_OP_QUERY, 0, 31, 0, 0, NC_ERR_ID},
        {NC_OP_QUERY, 0, 4, 1, 0, NC_ERR_SUB},
        {NC_OP_QUERY, 0, 4, 0, 1, NC_ERR_INDEX},
        {NC_OP_EXECUTE, 0, 5, 0, 0, NC_ERR_OPERATION},
        {NC_OP_QUERY, 1, 127, 0, 0, NC_ERR_ID},
        {NC_OP_QUERY, 2, 76, 0, 1, NC_ERR_ID},
        {NC_OP_QUERY, 6, 16, 0, 1, NC_ERR_ID},
        {NC_OP_QUERY, 8, 6, 0, 0, NC_ERR_ID},
        {NC_OP_QUERY, 11, 21, 0, 0, NC_ERR_ID},
        // PLC bytes: sub, then index, then id.
        {NC_OP_QUERY, 3, 8, 0, 128, NC_ERR_INDEX},
        {NC_OP_QUERY, 3, 8, 1, 127, NC_OK},
        {NC_OP_QUERY, 3, 8, 2, 200, NC_OK},
        {NC_OP_QUERY, 3, 8, 7, 0, NC_ERR_SUB},
        {NC_OP_QUERY, 3, 9, 0, 0, NC_ERR_ID},
        {NC_OP_QUERY, 3, 9, 7, 200, NC_ERR_SUB},
        {NC_OP_EXECUTE, 3, 8, 0, 0, NC_ERR_OPERATION},
        {NC_OP_EXECUTE, 3, 1, 0, 0, NC_ERR_OPERATION},
        {NC_OP_EXECUTE, 4, 8, 0, 0, NC_OK},
        {NC_OP_EXECUTE, 4, 1, 0, 0, NC_ERR_OPERATION},
        {NC_OP_QUERY, 4, 8, 10, 255, NC_OK},
        {NC_OP_QUERY, 4, 8, 11, 0, NC_ERR_SUB},
        {NC_OP_QUERY, 4, 8, 1, 128, NC_ERR_INDEX},
        // Reserved classes.
        {NC_OP_EXECUTE, 5, 8, 3, 9, NC_OK},
        {NC_OP_EXECUTE, 5, 7, 0, 0, NC_ERR_OPERATION},
        {NC_OP_WRITE, 5, 0, 0, 0, NC_OK},
        {NC_OP_QUERY, 5, 9, 0, 0, NC_ERR_ID},
        {NC_OP_EXECUTE, 10, 1, 0, 0, NC_OK},
        {NC_OP_READ, 10, 1, 0, 0, NC_OK},
        {NC_OP_EXECUTE, 10, 0, 0, 0, NC_ERR_OPERATION},
        {NC_OP_QUERY, 10, 2, 0, 0, NC_ERR_ID},
        // The G-code error.
        {NC_OP_QUERY, 7, 0, 1, 0, NC_ERR_SUB},
        {NC_OP_QUERY, 7, 0, 0, 1, NC_ERR_INDEX},
        {NC_OP_QUERY, 7, 7, 0, 0, NC_ERR_ID},
        {NC_OP_WRITE, 7, 0, 0, 0, NC_ERR_OPERATION},
        {NC_OP_WRITE, 7, 2, 0, 0, NC_OK},
        {NC_OP_EXECUTE, 7, 5, 0, 0, NC_ERR_OPERATION},
        {NC_OP_EXECUTE, 7, 6, 0, 0, NC_OK},
        // Macro variables.
        {NC_OP_QUERY, 9, 1, 10, 0, NC_ERR_SUB},
        {NC_OP_QUERY, 9, 1, 9, 100, NC_ERR_INDEX},
        {NC_OP_QUERY, 9, 2, 0, 0, NC_ERR_ID},
        {NC_OP_QUERY, 9, 1, 9, 99, NC_OK},
        {NC_OP_EXECUTE, 9, 0, 0, 0, NC_ERR_OPERATION},
        {NC_OP_EXECUTE, 9, 1, 0, 0, NC_OK},
        // The sixth axis: index 6 only, whatever the operation.
        {NC_OP_READ, 12, 0, 0, 5, NC_ERR_INDEX},
        {NC_OP_QUERY, 12, 0, 0, 5, NC_ERR_INDEX},
        {NC_OP_QUERY, 12, 3, 0, 6, NC_ERR_ID},
        {NC_OP_QUERY, 12, 1, 9, 6, NC_OK},
        {NC_OP_EXECUTE, 12, 0, 0, 6, NC_ERR_OPERATION},
    };
    for (const Case& c : cases) {
        // Fresh zeroed bytes for each row, with room for a double or a 64-bit pointer.
        uint8_t data[8] = {};
        EXPECT_EQ(request(c.op, c.cls, c.id, c.sub, c.index, data), c.status)
            << "op " << c.op << ", " << int(c.cls) << "/" << int(c.id) << " sub " << int(c.sub) << " index "
            << int(c.index);
    }
}

TEST_F(ObjectModelTest, PlcBytesAndBits) {
    PlcDataImage& d = broker().plc->data;
    uint8_t value = 0x5A;
    // Id 8 addresses the whole byte, ids 0 to 7 one bit of it. The sub selects the memory area and
    // the index the byte within it.
    EXPECT_EQ(request(NC_OP_WRITE, 3, 8, 3, 5, &value), 0);
    EXPECT_EQ(d.markers[5], 0x5A);
    value = 0;
    EXPECT_EQ(request(NC_OP_READ, 3, 8, 3, 5, &value), 0);
    EXPECT_EQ(value, 0x5A);

    d.forcedOutputs[0] = 0x81;
    value = 1;
    EXPECT_EQ(request(NC_OP_WRITE, 4, 3, 1, 0, &value), 0);
    // Writing bit 3 must keep its neighbours: 0x81 with 0x08 added is 0x89.
    EXPECT_EQ(d.forcedOutputs[0], 0x89);
    value = 0;
    EXPECT_EQ(request(NC_OP_READ, 4, 3, 1, 0, &value), 0);
    EXPECT_EQ(value, 1);
    value = 0;
    EXPECT_EQ(request(NC_OP_WRITE, 4, 3, 1, 0, &value), 0);
    EXPECT_EQ(d.forcedOutputs[0], 0x81) << "only bit 3 cleared";

    value = 7;
    EXPECT_EQ(request(NC_OP_WRITE, 3, 8, 2, 200, &value), 0);
    EXPECT_EQ(d.commands[200], 7);
    value = 0xEE;
    EXPECT_EQ(request(NC_OP_WRITE, 4, 8, 10, 255, &value), 0);
    // A sub covers 256 bytes of this area. Sub 10 starts at 7 * 256 = 1792, so index 255 is byte
    // 2047.
    EXPECT_EQ(d.data[2047], 0xEE);
    value = 1;
    EXPECT_EQ(request(NC_OP_WRITE, 3, 7, 6, 255, &value), 0);
    // The markers start at sub 3, so sub 6 with index 255 is byte 3 * 256 + 255 = 1023, and id 7
    // sets its top bit, 0x80.
    EXPECT_EQ(d.markers[1023], 0x80);
}

TEST_F(ObjectModelTest, GCodeErrorTextsAreReadAsPointers) {
    NCChannelRecord& c = broker().image->channels[0];
    std::strcpy(c.errorMessage, "Missing feed");
    c.errorLine = 12;
    const char* text = nullptr;
    static_assert(sizeof text == 8);
    EXPECT_EQ(request(NC_OP_READ, 7, 4, 0, 0, &text), 0);
    // The read hands out the address of the text inside the image, not a copy, so the pointer is
    // good only as long as the image, and the text behind it can change.
    EXPECT_EQ(text, c.errorMessage);
    int32_t line = 0;
    EXPECT_EQ(request(NC_OP_READ, 7, 3, 0, 0, &line), 0);
    EXPECT_EQ(line, 12);
}

TEST_F(ObjectModelTest, MacroVariablesAndTheCheckBuffer) {
    double value = 2.5;
    // The sub is the hundreds and the index the rest: 4 * 100 + 99 = 499.
    EXPECT_EQ(request(NC_OP_WRITE, 9, 1, 4, 99, &value), 0);  // #499
    value = 0;
    EXPECT_EQ(request(NC_OP_READ, 9, 1, 4, 99, &value), 0);
    EXPECT_EQ(value, 2.5);
    // A start tick other than 0 means that a check is running, and both reads and writes then use
    // the buffer of the check.
    broker().image->channels[0].checkStartTick = 10;
    EXPECT_EQ(request(NC_OP_READ, 9, 1, 4, 99, &value), 0);
    EXPECT_EQ(value, 0) << "a running check reads its own buffer";
    value = 9;
    EXPECT_EQ(request(NC_OP_WRITE, 9, 1, 4, 99, &value), 0);
    broker().image->channels[0].checkStartTick = 0;
    EXPECT_EQ(request(NC_OP_READ, 9, 1, 4, 99, &value), 0);
    // The 9 written during the check stayed in that buffer, so the normal variable still holds
    // 2.5.
    EXPECT_EQ(value, 2.5);
}

TEST_F(ObjectModelTest, RawRegistersAndTheSixthAxis) {
    int32_t value = -77;
    // For class 255 the id selects the register group, and sub and index form the high and low
    // byte of the register number: 0x12 and 0x34 give 0x1234.
    EXPECT_EQ(request(NC_OP_WRITE, 255, 6, 0x12, 0x34, &value), 0);
    EXPECT_EQ(loopback.get_register(6, 0x1234), -77);
    value = 0;
    EXPECT_EQ(request(NC_OP_READ, 255, 6, 0x12, 0x34, &value), 0);
    EXPECT_EQ(value, -77);

    loopback.set_register(4, 601, 31);
    // A query needs no data pointer: it fetches the register and stores the value in the image,
    // where a later line finds the 31.
    EXPECT_EQ(request(NC_OP_QUERY, 12, 2, 0, 6, nullptr), 0);
    EXPECT_EQ(broker().image->axes[5].sixthAxisValues[2], 31);
    value = 44;
    EXPECT_EQ(request(NC_OP_WRITE, 12, 0, 0, 6, &value), 0);
    // The ids do not follow the register order: id 0 is register 603, while id 2 above is register
    // 601.
    EXPECT_EQ(loopback.get_register(4, 603), 44);
    value = 0;
    EXPECT_EQ(request(NC_OP_READ, 12, 0, 0, 6, &value), 0);
    EXPECT_EQ(value, 44);
}

// A bridge whose register exchanges fail without flagging the link down.
uint8_t refuse_write(int32_t, int32_t, int32_t) { return 0; }
// Leaves its output untouched, which lets the test see whether a failed read changes the caller's
// value.
uint8_t refuse_read(int32_t, int32_t, int32_t*) { return 0; }

// A failed exchange is reported by a read or write only while connected is 0. With connected set
// they return 0 but store nothing, so a status of 0 does not prove that the value arrived. A query
// reports NC_ERR_LINK even with the flag set.
TEST_F(ObjectModelTest, FailureRuleFollowsTheConnectedFlag) {
    // Rebinds the bridge of the opened broker, so that these two entry points refuse each
    // exchange. Other names resolve to null.
    broker().bridge.bind([](const std::string& name) -> void* {
        if (name == "Pontiro_Proc4") return reinterpret_cast<void*>(&refuse_write);
        if (name == "Pontiro_Proc5") return reinterpret_cast<void*>(&refuse_read);
        return nullptr;
    });
    NCSharedMemory& image = *broker().image;
    image.connected = 1;
    // The held 5 differs from the 9 that is written, so a store made in spite of the failure would
    // show.
    image.axes[5].sixthAxisValues[0] = 5;
    int32_t value = 9;
    EXPECT_EQ(request(NC_OP_WRITE, 12, 0, 0, 6, &value), 0) << "link still up";
    EXPECT_EQ(image.axes[5].sixthAxisValues[0], 5) << "held value unchanged";
    EXPECT_EQ(request(NC_OP_QUERY, 12, 0, 0, 6, nullptr), NC_ERR_LINK) << "strict";
    EXPECT_EQ(request(NC_OP_READ, 255, 1, 0, 1, &value), 0);
    EXPECT_EQ(value, 9) << "target untouched";
    image.connected = 0;
    EXPECT_EQ(request(NC_OP_WRITE, 12, 0, 0, 6, &value), NC_ERR_LINK);
    EXPECT_EQ(request(NC_OP_WRITE, 255, 1, 0, 1, &value), NC_ERR_LINK);
}

}  // namespace
}  // namespace nolvex
