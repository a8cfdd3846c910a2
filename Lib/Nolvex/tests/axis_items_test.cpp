// Axis items and commands (class 2) against an opened broker and the
// simulation bridge.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/stream/channel_link.h"
#include "Lib/Nolvex/tests/opened_broker.h"

namespace nolvex {
namespace {

using testing::Access;

// A bridge whose register writes fail while leaving the connected flag alone.
uint8_t refuse_write(int32_t, int32_t, int32_t) { return 0; }

// Sends axis-class requests through ServeRequest and checks the returned status, the axis records
// in the shared image, and the registers or recorded writes of the loopback controller. SetUp
// first puts the axes in a state where commands are accepted, so a refusal comes from the
// condition a test changes. Axis numbers in requests and in axis() start at 1, while request index
// 0 names no single axis and is accepted by some items. Tests call loopback.record() just before
// the step whose writes they compare, which keeps earlier writes out of the list.
class AxisItemsTest : public testing::OpenedBrokerTest {
protected:
    void SetUp() override {
        OpenedBrokerTest::SetUp();
        for (NCAxisRecord& axis : image().axes) {
            axis.inUse = 1;
            axis.driveEnabled = 1;
            axis.limitState = 0;
        }
        image().eStop = 0;
        broker().link->controllerMode.store(1);
    }
    // The request carries just an address, so T has to be the type the item expects; the text item
    // 7 gets the address of a pointer to its text.
    template <typename T>
    int32_t write(uint8_t id, uint8_t axis, T value) {
        return ServeRequest({NC_OP_WRITE, NC_CLASS_AXIS, id, 0, axis}, &value);
    }
    int32_t query(uint8_t id, uint8_t axis) { return ServeRequest({NC_OP_QUERY, NC_CLASS_AXIS, id, 0, axis}, nullptr); }
    int32_t execute(uint8_t id, uint8_t axis) {
        return ServeRequest({NC_OP_EXECUTE, NC_CLASS_AXIS, id, 0, axis}, nullptr);
    }
    std::vector<Access> sent() { return loopback.controller_writes(); }
    NCSharedMemory& image() { return *broker().image; }
    NCAxisRecord& axis(int k) { return image().axes[k - 1]; }
};

TEST_F(AxisItemsTest, IndexAndIdRules) {
    struct Case {
        int32_t op;
        uint8_t id, sub, index;
        int32_t status;
    };
    // Whether index 0 is valid depends on the operation as well as the item: item 15 takes it for
    // a write but answers NC_ERR_INDEX for a read. Items 5 and 60 refuse axis 6 on a read.
    const Case cases[] = {
        {NC_OP_READ, 1, 1, 1, NC_ERR_SUB},        {NC_OP_READ, 1, 0, 0, NC_ERR_INDEX},
        {NC_OP_READ, 1, 0, 7, NC_ERR_INDEX},      {NC_OP_READ, 5, 0, 6, NC_ERR_INDEX},
        {NC_OP_READ, 60, 0, 6, NC_ERR_INDEX},     {NC_OP_READ, 70, 0, 1, NC_ERR_ID},
        {NC_OP_READ, 72, 0, 1, NC_ERR_ID},        {NC_OP_READ, 76, 0, 1, NC_ERR_ID},
        {NC_OP_WRITE, 50, 0, 1, NC_OK},           {NC_OP_EXECUTE, 12, 0, 1, NC_ERR_OPERATION},
        {NC_OP_READ, 21, 0, 1, NC_ERR_OPERATION}, {NC_OP_EXECUTE, 1, 0, 1, NC_ERR_OPERATION},
        {NC_OP_WRITE, 37, 0, 0, NC_OK},           {NC_OP_READ, 58, 0, 2, NC_OK},
        {NC_OP_WRITE, 15, 0, 0, NC_OK},           {NC_OP_READ, 15, 0, 0, NC_ERR_INDEX},
    };
    for (const Case& c : cases) {
        // A fresh zero for each case, so a value read by one case cannot become the value written
        // by a later one.
        double value = 0;
        EXPECT_EQ(ServeRequest({c.op, NC_CLASS_AXIS, c.id, c.sub, c.index}, &value), c.status)
            << int(c.id) << "/" << int(c.sub) << "/" << int(c.index) << " op " << c.op;
    }
}

TEST_F(AxisItemsTest, SettingsMapTheirRegisters) {
    EXPECT_EQ(write<double>(11, 1, 1.0), 0);
    EXPECT_EQ(loopback.get_register(4, 22), 410);

    // The register holds four characters, the first in the lowest byte, so the seven-letter name
    // is cut to SPIN there and in the image.
    EXPECT_EQ(write<const char*>(7, 2, "SPINDLE"), 0);
    EXPECT_EQ(loopback.get_register(8, 134), 'S' | 'P' << 8 | 'I' << 16 | 'N' << 24);
    EXPECT_EQ(text_of(axis(2).name), "SPIN");
    broker().axisNameMask = 0;
    EXPECT_EQ(query(7, 3), 0);
    EXPECT_EQ(text_of(axis(3).name), "Z");

    // Starting with all bits set shows that only axis 3's bit changes: 0xFF without bit 2 is 0xFB.
    loopback.set_register(0, 34, 0xFF);
    EXPECT_EQ(write<uint8_t>(0, 3, 1), 0);
    EXPECT_EQ(loopback.get_register(0, 34), 0xFB) << "in use clears the axis's bit";

    // Value 3 is answered with 0 yet sends nothing. Value 2 for axis 5 arrives as 2 << 8, which is
    // bit 9, and the bit 0 already there must survive the write.
    loopback.set_register(5, 38, 0b01);
    loopback.record();
    EXPECT_EQ(write<uint8_t>(57, 5, 3), 0);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(write<uint8_t>(57, 5, 2), 0);
    EXPECT_EQ(loopback.get_register(5, 38), 0b10'0000'0001);
    EXPECT_EQ(axis(5).rotaryCode, 2);
    EXPECT_EQ(axis(5).rotary, 1);

    // Up to firmware 30090600 one home-mode register serves the axes.
    store_text(image().firmwareVersion, "30090600");
    // The axis count bounds the copy of the shared mode: axes 1 to 4 take the 3 written for axis
    // 2, and axis 5 keeps 0.
    broker().axisCount = 4;
    EXPECT_EQ(write<uint8_t>(25, 2, 3), 0);
    EXPECT_EQ(loopback.get_register(0, 17), 3);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(axis(k).homeMode, 3) << k;
    EXPECT_EQ(axis(5).homeMode, 0);
}

// Item 60 is strict for writes too: a refused write answers 7 even with the
// link up, an acknowledged one 0 whatever the flag; its neighbour, item 59,
// follows the link.
TEST_F(AxisItemsTest, Value60WritesAreStrict) {
    image().connected = 0;
    EXPECT_EQ(write<double>(60, 2, 1.5), 0) << "acknowledged";
    EXPECT_EQ(loopback.get_register(5, 3), 15000);
    EXPECT_DOUBLE_EQ(axis(2).item60Value, 1.5);

    // Only the one write entry point resolves, and to a function that returns 0; other names get
    // null.
    broker().bridge.bind([](const std::string& name) -> void* {
        return name == "Pontiro_Proc4" ? reinterpret_cast<void*>(&refuse_write) : nullptr;
    });
    // The flag must be up here, otherwise NC_ERR_LINK could come from the flag and not from the
    // refused write.
    image().connected = 1;
    EXPECT_EQ(write<double>(60, 2, 2.5), NC_ERR_LINK);
    EXPECT_DOUBLE_EQ(axis(2).item60Value, 1.5) << "a refused value is not kept";
    EXPECT_EQ(write<double>(59, 2, 2.5), 0) << "link still up";
}

TEST_F(AxisItemsTest, HomeChecksTheSideItMovesTo) {
    axis(2).homeDirection = 0;  // homes in the negative sense
    // Limit state 4 blocks motion in the negative sense and 5 in the positive, so the same homing
    // that fails at 4 goes through at 5.
    axis(2).limitState = 4;
    EXPECT_EQ(execute(21, 2), NC_ERR_LIMIT);
    axis(2).limitState = 5;
    // Axis 1 is marked as homing beforehand, to show that a new homing request puts it back to
    // state 2.
    axis(1).motionState = 4;
    EXPECT_EQ(execute(21, 2), 0);
    EXPECT_EQ(axis(2).motionState, 4);
    EXPECT_EQ(axis(2).homingRequested, 1);
    EXPECT_EQ(axis(1).motionState, 2) << "another axis's homing is dropped";
    EXPECT_EQ(loopback.get_register(0, 12), 1);

    loopback.record();
    // Index 0 starts homing with a single write to register 10 of group 0, where axis 2 used
    // register 12.
    EXPECT_EQ(execute(21, 0), 0);
    EXPECT_EQ(sent(), (std::vector<Access>{{'W', 0, 10, 1, true}}));

    axis(3).inUse = 0;
    EXPECT_EQ(execute(21, 3), NC_ERR_AXIS_UNUSED);
    image().eStop = 1;
    EXPECT_EQ(execute(21, 1), NC_ERR_ESTOP);
}

TEST_F(AxisItemsTest, JogStepsContinuousJogStopAndMoves) {
    // A nonzero increment makes the jog a step: 0.5 is 5000 units of 0.0001, positive for item 36
    // and negative for item 35.
    axis(1).jogIncrement = 0.5;
    EXPECT_EQ(execute(36, 1), 0);
    EXPECT_EQ(loopback.get_register(1, 0), 5000);
    EXPECT_EQ(execute(35, 1), 0);
    EXPECT_EQ(loopback.get_register(1, 0), -5000);
    EXPECT_EQ(axis(1).motionState, 6);

    // No increment is set for axis 2, so its jog is continuous and ends in motion state 5, not 6.
    // At limit state 5 the positive jog is refused, while the negative one, leading away from the
    // limit, is accepted.
    axis(2).limitState = 5;
    EXPECT_EQ(execute(36, 2), NC_ERR_LIMIT);
    EXPECT_EQ(execute(35, 2), 0);
    EXPECT_EQ(loopback.get_register(1, 5), -1);
    EXPECT_EQ(loopback.get_register(1, 9), 1);
    EXPECT_EQ(axis(2).motionState, 5);

    // In hand-wheel mode a jog stop only switches to manual.
    broker().link->controllerMode.store(3);
    loopback.record();
    EXPECT_EQ(execute(38, 2), 0);
    EXPECT_EQ(sent(), (std::vector<Access>{{'W', 0, 0, 1, true}}));

    // The sixth axis moves to an absolute target, the others by distance.
    broker().link->controllerMode.store(1);
    // Both axes stand at 10 with target 12.5: axis 6 sends 12.5 as 125000, axis 3 sends the
    // remaining 2.5 as 25000.
    axis(6).machinePosition = 10;
    axis(6).target = 12.5;
    EXPECT_EQ(execute(40, 6), 0);
    EXPECT_EQ(loopback.get_register(1, 31), 125000);
    axis(3).machinePosition = 10;
    axis(3).target = 12.5;
    EXPECT_EQ(execute(40, 3), 0);
    EXPECT_EQ(loopback.get_register(1, 2), 25000);

    // Index 0 writes the increment to several axes at once. Under diameter programming axis 1
    // keeps half of it, 0.1 of 0.2, while axis 4 keeps the full value.
    image().diameterProgramming = 1;
    EXPECT_EQ(write<double>(37, 0, 0.2), 0);
    EXPECT_DOUBLE_EQ(axis(1).jogIncrement, 0.1);
    EXPECT_DOUBLE_EQ(axis(4).jogIncrement, 0.2);
}

TEST_F(AxisItemsTest, HandWheelOffTakesThePulsesOver) {
    // Bit 1 is axis 2's hand-wheel switch and register 41 its pulse counter. Switching off must
    // clear both and carry the 1234 pulses into the manual offset, or the distance already
    // travelled would be lost: 1234 × 0.0001 = 0.1234.
    loopback.set_register(3, 50, 0b10);
    loopback.set_register(5, 41, 1234);
    const double before = axis(2).handWheelOffset;
    EXPECT_EQ(write<uint8_t>(65, 2, 0), 0);
    EXPECT_EQ(loopback.get_register(3, 50), 0);
    EXPECT_EQ(loopback.get_register(5, 41), 0);
    double offset = 0;
    EXPECT_EQ(ServeRequest({NC_OP_READ, NC_CLASS_AXIS, 66, 0, 2}, &offset), 0);
    EXPECT_NEAR(offset - before, 0.1234, 1e-12);
    EXPECT_EQ(broker().link->stream.manualOffset[1].load(), 1234);
}

// With the inclined axis on, X and Z take fractions of the pulses; the new
// offset is cut to whole pulses toward zero, so a share below one pulse still
// moves an offset of the other sign.
TEST_F(AxisItemsTest, InclinedHandWheelOffCutsTheNewOffsetToWholePulses) {
    image().channels[0].inclinedAxisOn = 1;
    image().channels[0].inclination = 60;
    struct Case {
        uint8_t axis;
        int32_t offset, r, q;
        int32_t newOffset, leftInZ;
    };
    // For offset 5 and one pulse of -1, a share smaller than one pulse leaves a value between 4
    // and 5, which is cut to 4. Cutting the share first would make it 0 and leave the offset at 5.
    // The last case ends above its own two Z pulses, so X's pulses contribute to Z too.
    for (const Case c :
         {Case{1, 5, -1, 0, 4, 0}, Case{1, -5, 1, 0, -4, 0}, Case{3, 5, -1, 0, 4, 0}, Case{3, 0, 3, 2, 4, -2}}) {
        std::atomic<int32_t>& offset = broker().link->stream.manualOffset[c.axis - 1];
        // Stored anew for each case, because cases of the same axis share one atomic and would
        // otherwise start from the previous result.
        offset.store(c.offset);
        loopback.set_register(3, 50, 1 << (c.axis - 1));
        loopback.set_register(5, 40, c.r);
        loopback.set_register(5, 42, c.q);
        EXPECT_EQ(write<uint8_t>(65, c.axis, 0), 0) << int(c.axis) << " from " << c.offset;
        EXPECT_EQ(offset.load(), c.newOffset) << int(c.axis) << " from " << c.offset;
        EXPECT_EQ(loopback.get_register(5, 42), c.leftInZ) << int(c.axis) << " from " << c.offset;
        // The image's offset has to agree with the whole-pulse count, not with the value before
        // the cut.
        EXPECT_NEAR(axis(c.axis).handWheelOffset, c.newOffset * 0.0001, 1e-12) << int(c.axis);
    }
}

}  // namespace
}  // namespace nolvex
