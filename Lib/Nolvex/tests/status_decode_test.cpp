// The controller's status decoded into the image and the soft PLC, from
// status buffers made by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/stream/comm_thread.h"
#include "Lib/Nolvex/tests/opened_broker.h"

namespace nolvex {
namespace {

// Writes raw values into a status buffer at fixed byte offsets, decodes it and compares the fields
// of the shared image and the PLC data. decode runs decode_status and then exchange_plc_bytes on
// the same buffer, and cycles repeats that with the cycle counter advanced, which the motion
// states depend on. The buffer and the image keep their contents between decodes within a test, so
// a later step builds on what an earlier one left.
class StatusDecodeTest : public testing::OpenedBrokerTest {
protected:
    ControllerStatus status{};
    Broker& b() { return broker(); }
    NCSharedMemory& m() { return *b().image; }

    void put_int(size_t offset, int32_t v) { std::memcpy(status.data() + offset, &v, 4); }
    void put_float(size_t offset, float v) { std::memcpy(status.data() + offset, &v, 4); }
    void decode() {
        decode_status(b(), *b().link, status);
        exchange_plc_bytes(b(), *b().link, status);
    }
    // Status cycles as the thread runs them: the counter first.
    void cycles(int n) {
        for (int i = 0; i < n; ++i) {
            // The wait before an axis may return to idle is counted on this counter from the
            // axis's moveCycle. If it stood still, the axes would stay in state 6.
            m().commCycleCounter += 1;
            decode();
        }
    }
    void expect_motion_states(const uint8_t (&states)[kAxisRecords], const char* when) {
        for (int k = 0; k < kAxisRecords; ++k)
            EXPECT_EQ(m().axes[k].motionState, states[k]) << when << ", axis " << k + 1;
    }
};

TEST_F(StatusDecodeTest, PositionsVelocitiesAndTheInclinedAxis) {
    // Positions arrive as integers in 1/10000 of a unit, four bytes per axis, so offset 8 is axis
    // 3. The deviation at offset 40 has the same scale: 10 gives 0.001, and the actual position is
    // 12.3456 - 0.001 = 12.3446.
    put_int(0, 123456);
    put_int(8, -20000);
    put_int(40, 10);
    put_float(64, 2.0f);
    put_float(72, 1.0f);
    put_float(20, 5.0f);
    put_float(80, 7.5f);
    decode();
    EXPECT_DOUBLE_EQ(m().axes[0].machinePosition, 12.3456);
    EXPECT_DOUBLE_EQ(m().axes[2].machinePosition, -2.0);
    EXPECT_DOUBLE_EQ(m().axes[0].deviation, 0.001);
    EXPECT_DOUBLE_EQ(m().axes[0].actualPosition, 12.3446);
    EXPECT_DOUBLE_EQ(m().axes[0].velocity, 12.0) << "× 6: units per minute";
    EXPECT_DOUBLE_EQ(m().channels[0].pathFeed, 30.0);
    EXPECT_DOUBLE_EQ(m().channels[0].spindleValue, 7.5);

    // At 30 degrees axis 1 keeps the cosine share of its reading, about 10.6916, and the sine
    // share of 6.1728 is added to axis 3's own -2.0, giving 4.1728. The velocities split the same
    // way. The second decode starts from the raw buffer again, so the shares do not pile up.
    m().channels[0].inclinedAxisOn = 1;
    m().channels[0].inclination = 30;
    decode();
    EXPECT_NEAR(m().axes[0].machinePosition, 12.3456 * std::cos(M_PI / 6), 1e-12);
    EXPECT_NEAR(m().axes[2].machinePosition, 12.3456 * std::sin(M_PI / 6) - 2.0, 1e-12);
    EXPECT_NEAR(m().axes[0].velocity, 12.0 * std::cos(M_PI / 6), 1e-6);
    EXPECT_NEAR(m().axes[2].velocity, 12.0 * std::sin(M_PI / 6) + 6.0, 1e-6);
}

TEST_F(StatusDecodeTest, AxisStateBytesSpindleStateAndFlags) {
    struct Case {
        uint32_t word;
        uint8_t inPositionByPosition;
        uint8_t axis1;
        uint8_t axis2;
    };
    // For axis 1, bit 8 gives state 5, bit 9 gives 4 and bit 4 gives 6; bit 0 gives 1 unless the
    // axis is judged by position. Bit 8 wins over bit 4 when both are set. Axis 2 has its own
    // bits, here 10 and 5.
    const Case cases[] = {
        {1u << 8, 0, 5, 0},  {1u << 9, 0, 4, 0}, {1u << 4, 0, 6, 0},
        {1u << 0, 0, 1, 0},  {1u << 0, 1, 0, 0}, {(1u << 8) | (1u << 4), 0, 5, 0},
        {1u << 10, 0, 0, 5}, {1u << 5, 0, 0, 6},
    };
    for (const Case& c : cases) {
        m().axes[0].inPositionByPosition = c.inPositionByPosition;
        put_int(32, static_cast<int32_t>(c.word));
        decode();
        EXPECT_EQ(m().axes[0].limitState, c.axis1) << std::hex << c.word;
        EXPECT_EQ(m().axes[1].limitState, c.axis2) << std::hex << c.word;
    }
    // With the word back at 0, the 6 expected next can come only from the input byte.
    put_int(32, 0);
    // Firmware below the 3.0 era: input byte 24 bit 7 is axis 1's alarm.
    store_text(m().firmwareVersion, "29000000");
    status[24] = 0x80;
    decode();
    EXPECT_EQ(m().axes[0].limitState, 6);
    status[24] = 0;

    status[60] = 0x40;  // spindle turning
    decode();
    EXPECT_EQ(m().channels[0].spindleState, 1);
    status[60] = 0xC0;
    decode();
    EXPECT_EQ(m().channels[0].spindleState, 2);
    status[60] = 0x80;
    decode();
    EXPECT_EQ(m().channels[0].spindleState, 2) << "only the direction bit: unchanged";
    // 0x21 has bit 5, the spindle drive's enable, without the turning bit 0x40, which gives
    // spindle state 3. Bit 0 is the enable of axis 1.
    status[60] = 0x21;
    status[58] = 0x00;
    decode();
    EXPECT_EQ(m().channels[0].spindleState, 3);
    EXPECT_EQ(m().axes[0].driveEnabled, 1);
    EXPECT_EQ(m().axes[0].homingRequested, 1) << "stored inverted";

    // Bit 8 is the negative limit of axis 1 and bit 13 that of axis 3, whose positive limit must
    // not be set along with it.
    put_int(24, (1 << 8) | (1 << 13));
    decode();
    EXPECT_EQ(m().axes[0].negativeLimit, 1);
    EXPECT_EQ(m().axes[2].negativeLimit, 1);
    EXPECT_EQ(m().axes[2].positiveLimit, 0);

    status[56] = 3;
    decode();
    EXPECT_EQ(m().handWheelOn, 1);
    EXPECT_EQ(m().eStop, 0);
    for (size_t i = 112; i < 128; ++i) status[i] = 0xFF;  // not used by the broker
    const NCSharedMemory before = m();
    decode();
    EXPECT_EQ(m().axes[0].machinePosition, before.axes[0].machinePosition);
}

// Every axis a jog or move sets going, axis 5 and the spindle axis as well as
// axes 1-4, comes back to idle once in position, and follows its drive and a
// requested start.
TEST_F(StatusDecodeTest, MotionStatesOfEveryAxis) {
    status[60] = 0x2F;             // axes 1-4 and 6 enabled
    m().axes[4].driveEnabled = 1;  // the status has no enable bit for axis 5
    m().channels[0].channelState = 1;
    for (NCAxisRecord& axis : m().axes) {
        axis.inPositionByPosition = 0;
        // Deviation and velocity of 0 already lie inside this width, so the cycle count alone
        // keeps the axes in state 6.
        axis.inPositionWidth = 0.001;
        axis.deviation = 0;
        axis.velocity = 0;
        axis.motionState = 6;
        axis.moveCycle = m().commCycleCounter;
    }
    // The difference to moveCycle is 5 after these cycles, which is not yet more than five; the
    // next cycle makes it 6 and the axes go to 2.
    cycles(5);
    expect_motion_states({6, 6, 6, 6, 6, 6}, "five cycles after the start");
    cycles(1);
    expect_motion_states({2, 2, 2, 2, 2, 2}, "in position for more than five cycles");

    // The spindle axis judged by its own reported position (float 84).
    m().axes[5].inPositionByPosition = 1;
    m().axes[5].motionState = 6;
    // Eight cycles are more than the five-cycle wait, so it is the changing position that keeps
    // the axis in state 6 here.
    for (int i = 1; i <= 8; ++i) {
        put_float(84, 1000.0f * static_cast<float>(i));
        cycles(1);
        EXPECT_EQ(m().axes[5].motionState, 6) << "moving, cycle " << i;
    }
    cycles(10);
    EXPECT_EQ(m().axes[5].motionState, 2) << "stood still";

    // 0x0F drops bit 5, the enable of axis 6. Axis 5 is switched off through the image instead.
    status[60] = 0x0F;  // the spindle axis's drive off
    m().axes[4].driveEnabled = 0;
    cycles(1);
    expect_motion_states({2, 2, 2, 2, 0, 0}, "drives of axes 5 and 6 off");
    status[60] = 0x2F;
    m().axes[4].driveEnabled = 1;
    m().channels[0].channelState = 2;
    cycles(1);
    expect_motion_states({7, 7, 7, 7, 7, 7}, "a start requested");
}

TEST_F(StatusDecodeTest, PlcInputsStatusAreaAndHeader) {
    PlcMemory& plc = *b().plc;
    // Status bytes 24, 27, 88 and 100 land in PLC inputs 0, 3, 50 and 90. Forced inputs are
    // combined by OR: 0x33 with 0x04 gives 0x37, and input 1 shows the forced 0x40 alone.
    status[24] = 0x01;
    status[27] = 0xFF;
    status[88] = 0x22;
    status[100] = 0x33;
    plc.data.forcedInputs[1] = 0x40;
    plc.data.forcedInputs[90] = 0x04;
    store_shared(plc.runFlag, 1);  // the scan thread reads it meanwhile
    m().channels[0].channelState = 3;
    m().channels[0].feedOverride = 90;
    m().channels[0].partsCount = 0x01020304;
    m().channels[0].spindleSpeed = 1234.9;
    m().hostToPlcByte8 = 0x5A;
    m().eStop = 0;
    plc.data.outputs[0] = 0x10;
    plc.data.forcedOutputs[2] = 0x01;
    status[57] = 1;
    status[59] = 1;
    b().link->inputMask.store(0x1F);  // as a firmware not above "30000000" sets it
    decode();
    EXPECT_EQ(plc.data.inputs[0], 0x01);
    EXPECT_EQ(plc.data.inputs[1], 0x40);
    EXPECT_EQ(plc.data.inputs[3], 0x1F) << "byte 27 masked";
    EXPECT_EQ(plc.data.inputs[50], 0x22);
    EXPECT_EQ(plc.data.inputs[90], 0x37);
    EXPECT_EQ(plc.data.status[2], 0x01) << "ready";
    EXPECT_EQ(plc.data.status[8], 0x5A);
    EXPECT_EQ(plc.data.status[10], 3);
    // The speed 1234.9 is cut to 1234 = 4 * 256 + 210 and stored low byte first, 210 and then 4.
    EXPECT_EQ(plc.data.status[17], 90);
    EXPECT_EQ(plc.data.status[21], 1234 & 0xFF);
    EXPECT_EQ(plc.data.status[22], 1234 >> 8);
    // The parts count is stored lowest byte first from byte 25 on, so 0x01020304 puts 04 here and
    // 01 in byte 28.
    EXPECT_EQ(plc.data.status[25], 0x04);
    EXPECT_EQ(plc.data.status[28], 0x01);
    // The header joins real and forced outputs: byte 0 comes from outputs, byte 2 from
    // forcedOutputs.
    const uint8_t header[3] = {0x10, 0, 0x01};
    EXPECT_EQ(std::memcmp(m().outputHeader, header, 3), 0);

    store_shared(plc.runFlag, 0);
    m().channels[0].channelState = 4;
    decode();
    EXPECT_EQ(plc.data.status[10], 3) << "the S area is written only while the PLC runs";
}

}  // namespace
}  // namespace nolvex
