// Channel items (class 1) and program control against an opened broker and
// the simulation bridge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/model/broker_files.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/stream/channel_link.h"
#include "Lib/Nolvex/stream/refresh.h"
#include "Lib/Nolvex/tests/opened_broker.h"
#include "platform/files/tests/test_folder.h"
#include "platform/time/clock.h"

namespace nolvex {
namespace {

using testing::Access;

class ChannelItemsTest : public testing::OpenedBrokerTest {
protected:
    void SetUp() override {
        loopback.set_register(8, 17, 0);  // T words of the tool alone ("T5")
        OpenedBrokerTest::SetUp();
        ASSERT_EQ(Loaded(), 0);
    }
    template <typename T>
    int32_t write(uint8_t id, T value) {
        return ServeRequest({NC_OP_WRITE, NC_CLASS_CHANNEL, id, 0, 0}, &value);
    }
    template <typename T>
    T read(uint8_t id) {
        T value{};
        EXPECT_EQ(ServeRequest({NC_OP_READ, NC_CLASS_CHANNEL, id, 0, 0}, &value), 0) << int(id);
        return value;
    }
    int32_t query(uint8_t id) { return ServeRequest({NC_OP_QUERY, NC_CLASS_CHANNEL, id, 0, 0}, nullptr); }
    int32_t execute(uint8_t id) { return ServeRequest({NC_OP_EXECUTE, NC_CLASS_CHANNEL, id, 0, 0}, nullptr); }
    NCSharedMemory& image() { return *broker().image; }
    NCChannelRecord& channel() { return image().channels[0]; }
    std::vector<Access> sent() { return loopback.controller_writes(); }
    std::string program(const char* name, const std::string& text) {
        std::ofstream(temp / name) << text;
        return (temp / name).string();
    }
    platform::test::TempFolder temp;  // each test process its own: ctest runs them side by side
};

TEST_F(ChannelItemsTest, AddressesAndEmptyItems) {
    uint8_t value = 9;
    EXPECT_EQ(ServeRequest({NC_OP_READ, NC_CLASS_CHANNEL, 127, 0, 0}, &value), NC_ERR_ID);
    EXPECT_EQ(ServeRequest({NC_OP_READ, NC_CLASS_CHANNEL, 255, 0, 0}, &value), NC_ERR_ID);
    EXPECT_EQ(ServeRequest({NC_OP_READ, NC_CLASS_CHANNEL, 0, 1, 0}, &value), NC_ERR_SUB);
    EXPECT_EQ(ServeRequest({NC_OP_READ, NC_CLASS_CHANNEL, 0, 0, 1}, &value), NC_ERR_INDEX);
    for (uint8_t id : {39, 40, 41})
        for (int32_t op : {NC_OP_QUERY, NC_OP_READ, NC_OP_WRITE, NC_OP_EXECUTE})
            EXPECT_EQ(ServeRequest({op, NC_CLASS_CHANNEL, id, 0, 0}, &value), 0) << int(id) << " op " << op;
    EXPECT_EQ(read<uint8_t>(36), 0);
    EXPECT_EQ(execute(36), NC_ERR_OPERATION);
    EXPECT_EQ(write<double>(0, 1.0), NC_ERR_OPERATION) << "positions are read-only";
    EXPECT_EQ(query(80), NC_ERR_OPERATION) << "run is an execute";
}

// Register items: the register each write reaches, the value sent, and the
// value a query of a given register content leaves.
TEST_F(ChannelItemsTest, RegisterItemsMapTheirValues) {
    store_text(image().firmwareVersion, "30100751");
    struct Case {
        uint8_t id;
        uint8_t written;
        int32_t bank, number, sent;
        int32_t answered;
        uint8_t queried;
    };
    const Case cases[] = {
        {6, 0, 3, 11, 1, 2, 1},    {6, 1, 3, 11, 2, 1, 0},   {70, 0, 3, 20, 1, 0, 1},          {70, 3, 3, 20, 0, 5, 0},
        {111, 0, 3, 52, 1, 1, 0},  {111, 5, 3, 52, 5, 7, 7}, {86, 1, 0, 51, 1, 2, 0},          {88, 7, 8, 8, 7, 2, 1},
        {117, 0, 8, 90, -1, 2, 1}, {112, 1, 3, 60, 1, 5, 1}, {72, 80, 3, 22, 80, 0x150, 0x50},
    };
    for (const Case& c : cases) {
        loopback.record();
        EXPECT_EQ(write<uint8_t>(c.id, c.written), 0) << int(c.id);
        EXPECT_EQ(sent(), (std::vector<Access>{{'W', c.bank, c.number, c.sent, true}})) << int(c.id);
        EXPECT_EQ(read<uint8_t>(c.id), c.written) << int(c.id);
        loopback.set_register(c.bank, c.number, c.answered);
        EXPECT_EQ(query(c.id), 0) << int(c.id);
        EXPECT_EQ(read<uint8_t>(c.id), c.queried) << int(c.id);
    }
    EXPECT_EQ(write<uint8_t>(6, 2), NC_ERR_VALUE_1006);
    loopback.set_register(3, 11, 3);
    EXPECT_EQ(query(6), NC_ERR_VALUE_1006);
}

TEST_F(ChannelItemsTest, LengthsSpeedsAndFirmwareItems) {
    loopback.record();
    EXPECT_EQ(write<double>(121, 1.23456), 0);
    EXPECT_EQ(sent(), (std::vector<Access>{{'W', 3, 73, 12346, true}}));
    EXPECT_DOUBLE_EQ(read<double>(121), 1.2346);

    // Before firmware 30000000 the inclined axis does not exist.
    store_text(image().firmwareVersion, "30000000");
    channel().inclinedAxisOn = 1;
    loopback.record();
    EXPECT_EQ(query(112), 0);
    EXPECT_EQ(channel().inclinedAxisOn, 0);
    EXPECT_EQ(write<uint8_t>(112, 1), 0);
    EXPECT_EQ(write<uint8_t>(114, 1), 0);
    EXPECT_EQ(write<double>(113, 30.0), 0);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(channel().inclination, 0.0);

    // The maximum feed reads as the controller keeps it, up to 30000000.
    channel().maximumFeed = 1234.56789;
    const double old = read<double>(47);
    store_text(image().firmwareVersion, "30100751");
    EXPECT_EQ(read<double>(47), 1234.56789);
    EXPECT_NE(old, 1234.56789);

    // Items 66-68 exist with that many axes; the search flag is set anyway.
    broker().link->searchBySequence.store(false);
    broker().axisCount = 3;
    EXPECT_EQ(write<double>(66, 5.0), 0);
    EXPECT_EQ(read<double>(66), 0.0);
    EXPECT_TRUE(broker().link->searchBySequence.load());
    broker().axisCount = 6;
    EXPECT_EQ(write<double>(66, 5.0), 0);
    EXPECT_EQ(read<double>(66), 5.0);
}

TEST_F(ChannelItemsTest, FeedHoldOverrideAndModeBits) {
    channel().feedOverride = 0;
    channel().feedHold = 1;
    loopback.record();
    EXPECT_EQ(write<uint8_t>(32, 0), 0);
    EXPECT_EQ(channel().feedHold, 1) << "without an override the hold stays";
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(write<uint8_t>(33, 70), 0);
    EXPECT_EQ(channel().feedHold, 0);
    EXPECT_EQ(write<uint8_t>(32, 1), 0);
    EXPECT_EQ(loopback.get_register(3, 21), 0);
    EXPECT_EQ(write<uint8_t>(32, 0), 0);
    EXPECT_EQ(loopback.get_register(3, 21), 70);

    EXPECT_EQ(write<int32_t>(123, 2), NC_ERR_RANGE);
    loopback.set_register(8, 35, 0x8001);
    EXPECT_EQ(write<int32_t>(123, 1), 0);
    EXPECT_EQ(loopback.get_register(8, 35), 0x8101);
    loopback.set_register(8, 35, 0x200);
    EXPECT_EQ(query(123), NC_ERR_RANGE);
}

TEST_F(ChannelItemsTest, SpindleStateModeAndSpeed) {
    channel().spindleMode = 0;
    loopback.record();
    EXPECT_EQ(write<uint8_t>(98, 3), 0);
    EXPECT_TRUE(sent().empty()) << "no positioning in spindle mode 0";
    EXPECT_EQ(write<uint8_t>(98, 2), 0);
    EXPECT_EQ(sent(), (std::vector<Access>{{'W', 1, 13, -1, true}}));

    loopback.set_register(8, 35, 0x0001);
    EXPECT_EQ(write<uint8_t>(99, 2), 0);
    EXPECT_EQ(loopback.get_register(8, 35), 0x8001);
    EXPECT_EQ(loopback.get_register(3, 56), 1);
    EXPECT_EQ(channel().spindleMode, 2);

    // Constant surface speed: the speed at the current X, in feet below G21.
    channel().modalCodes[16] = 96;
    channel().modalCodes[3] = 21;
    channel().programPosition[0] = 10.0;
    image().workShift[0] = 0.5;
    EXPECT_EQ(write<double>(95, 200.0), 0);
    EXPECT_EQ(loopback.get_register(3, 31), static_cast<int32_t>(1000.0 / (6.283185307179586 * 10.0) * 200.0));
    EXPECT_EQ(loopback.get_register(1, 14), 1);
    EXPECT_EQ(loopback.get_register(1, 15), -5000);
    EXPECT_EQ(read<double>(95), 200.0);
}

TEST_F(ChannelItemsTest, ToolSelectionGoesThroughThePlcWithSisterTools) {
    ASSERT_NE(broker().plc, nullptr);
    EXPECT_EQ(write<uint8_t>(18, 33), NC_ERR_RANGE);
    NCToolRecord* tools = image().tools;
    tools[2].toolNumber = 5;  // tool 3 is number 5
    tools[4].group = 1;       // record 5 is worn out
    tools[4].lifeMode = 1;
    tools[4].lifeLimit1 = 10;
    tools[4].lifeUsed1 = 10;
    tools[6].group = 1;  // record 7 has life left
    tools[6].lifeMode = 1;
    tools[6].lifeLimit1 = 10;
    tools[6].lifeUsed1 = 3;
    EXPECT_EQ(write<uint8_t>(18, 3), 0);
    EXPECT_EQ(broker().plc->data.status[13], 3);
    EXPECT_EQ(broker().plc->data.status[14], 7);
    EXPECT_EQ(channel().requestKind, 2);
    EXPECT_EQ(channel().requestCode, 7);

    // A tool number past the table has no sister.
    channel().requestKind = 0;
    tools[2].toolNumber = 200;
    EXPECT_EQ(write<uint8_t>(18, 3), 0);
    EXPECT_EQ(broker().plc->data.status[14], 200);

    // Tool 0 and a pending request go to the controller directly.
    loopback.record();
    EXPECT_EQ(write<uint8_t>(18, 0), 0);
    EXPECT_EQ(sent(), (std::vector<Access>{{'W', 8, 6, 0, true}}));
    EXPECT_EQ(channel().currentTool, 0);
}

TEST_F(ChannelItemsTest, ProgramSelectionAndRunRefusals) {
    loopback.record();
    EXPECT_EQ(write<const char*>(52, "/nowhere/missing.nc"), NC_ERR_PROGRAM_FILE);
    EXPECT_EQ(channel().channelState, 0);
    EXPECT_EQ(write<const char*>(52, ""), 0);
    EXPECT_EQ(channel().channelState, 0);

    const std::string good = program("good.nc", "G0 X10 Z5\nM30\n");
    EXPECT_EQ(write<const char*>(52, good.c_str()), 0);
    EXPECT_EQ(channel().channelState, 1);
    EXPECT_EQ(text_of(channel().programPath), good);
    EXPECT_EQ(broker().channelValues.breakFile, good + ".brk");

    const std::string bad = program("bad.nc", "G0 X10 Z5\nG0 Y1\nM30\n");
    EXPECT_EQ(write<const char*>(52, bad.c_str()), 0);
    EXPECT_EQ(channel().channelState, 0) << "the check found an error";
    int32_t code = 0, line = 0;
    EXPECT_EQ(ServeRequest({NC_OP_READ, NC_CLASS_GCODE_ERROR, 0, 0, 0}, &code), 0);
    EXPECT_EQ(ServeRequest({NC_OP_READ, NC_CLASS_GCODE_ERROR, 3, 0, 0}, &line), 0);
    EXPECT_EQ(code, 321);
    EXPECT_EQ(line, 2);

    // A selection during the block search waits for the refresh.
    channel().channelState = 6;
    EXPECT_EQ(write<const char*>(52, good.c_str()), 0);
    EXPECT_EQ(text_of(channel().programPath), bad);
    EXPECT_TRUE(broker().link->searchStopNow.load());

    EXPECT_EQ(write<const char*>(52, good.c_str()), 0);
    channel().channelState = 1;
    EXPECT_EQ(write<const char*>(52, good.c_str()), 0);
    ASSERT_EQ(channel().channelState, 1);
    struct Refusal {
        const char* what;
        void (*set)(NCSharedMemory&);
        int32_t status;
    };
    const Refusal refusals[] = {
        {"emergency stop", [](NCSharedMemory& m) { m.eStop = 1; }, NC_ERR_ESTOP},
        {"mode 6", [](NCSharedMemory& m) { m.enableSelect = 6; }, NC_ERR_MODE},
        {"drive off", [](NCSharedMemory& m) { m.axes[1].inUse = 1; }, NC_ERR_DRIVE_OFF},
        {"limit",
         [](NCSharedMemory& m) {
             m.axes[1].inUse = m.axes[1].driveEnabled = 1;
             m.axes[1].limitState = 4;
         },
         NC_ERR_LIMIT},
    };
    for (const Refusal& r : refusals) {
        NCSharedMemory saved = image();
        for (NCAxisRecord& axis : image().axes) axis.inUse = 0;
        r.set(image());
        EXPECT_EQ(execute(80), r.status) << r.what;
        EXPECT_EQ(broker().link->runCountdown.load(), 0) << r.what;
        std::memcpy(&image(), &saved, sizeof saved);
    }
    for (NCAxisRecord& axis : image().axes) axis.inUse = 0;
    EXPECT_EQ(execute(80), 0);
    EXPECT_EQ(broker().link->runCountdown.load(), 20);
    EXPECT_EQ(loopback.get_register(0, 50), 1);
}

// The broker's threads run on the manual clock from the open to the close.
class ChannelWaitTest : public ChannelItemsTest {
protected:
    platform::ManualClock clock{1000, true};
    platform::ScopedClock scoped{clock};
};

// A selection while the run waits stops it first; the controller that never
// confirms the stop is waited for 5000 ms, not for ever.
TEST_F(ChannelWaitTest, TheStopBeforeASelectionIsWaitedForAtMost5000Milliseconds) {
    const std::string good = program("wait.nc", "G0 X10 Z5\nM30\n");
    channel().channelState = 5;
    image().connected = 0;
    const uint64_t start = clock.now_ms();
    EXPECT_EQ(write<const char*>(52, good.c_str()), NC_ERR_LINK);
    EXPECT_GE(clock.now_ms() - start, 5000u);
    EXPECT_EQ(loopback.get_register(0, 50), 2) << "the stop was sent";

    image().connected = 1;
    channel().channelState = 5;
    EXPECT_EQ(write<const char*>(52, good.c_str()), 0) << "with the link up the selection goes on";
    EXPECT_EQ(channel().channelState, 1);
}

// A channel reset selects the program again through the program item: a run
// that starts or waits is stopped before the controller's reset, a block
// search keeps the selection for the refresh after it. The spindle stops in
// every state, and a sequence target of an abandoned search is forgotten.
TEST_F(ChannelWaitTest, AChannelResetStopsTheRunAndTheSpindle) {
    const std::string good = program("reset.nc", "G0 X10 Z5\nM30\n");
    ASSERT_EQ(write<const char*>(52, good.c_str()), 0);
    struct Case {
        uint8_t state;
        bool stopsFirst, selectsNow;
    };
    for (const Case c : {Case{1, false, true}, Case{2, true, true}, Case{5, true, true}, Case{6, false, false}}) {
        channel().channelState = c.state;
        channel().spindleMode = 0;
        channel().spindleState = 1;
        broker().link->stopPending.store(false);
        broker().link->searchStopNow.store(false);
        broker().link->searchBySequence.store(true);
        loopback.record();
        EXPECT_EQ(execute(79), 0) << int(c.state);
        const std::vector<Access> writes = sent();
        const auto position = [&](int32_t bank, int32_t number, int32_t value) {
            return std::find(writes.begin(), writes.end(), Access{'W', bank, number, value, true}) - writes.begin();
        };
        const auto none = static_cast<std::ptrdiff_t>(writes.size());
        const auto stop = position(0, 50, 2), reset = position(0, 50, 3), spindleOff = position(1, 13, 0);
        EXPECT_EQ(stop != none, c.stopsFirst) << int(c.state);
        EXPECT_EQ(reset != none, c.selectsNow) << int(c.state);
        if (c.stopsFirst) {
            EXPECT_LT(stop, reset) << int(c.state) << ": the stop comes before the reset";
        }
        ASSERT_NE(spindleOff, none) << int(c.state) << ": the spindle stops";
        EXPECT_GT(spindleOff, c.selectsNow ? reset : -1) << int(c.state);
        if (c.selectsNow) {
            EXPECT_EQ(channel().channelState, 1) << int(c.state);
            EXPECT_FALSE(broker().link->searchBySequence.load()) << int(c.state);
        }
    }

    // The search ends; the refresh then selects the program again.
    EXPECT_EQ(channel().channelState, 6) << "the search was left to end";
    EXPECT_TRUE(broker().link->searchStopNow.load()) << "and asked to";
    channel().channelState = 4;
    broker().link->searchStopNow.store(false);
    loopback.record();
    DoRefresh(broker());
    const std::vector<Access> writes = sent();
    EXPECT_NE(std::find(writes.begin(), writes.end(), Access{'W', 0, 50, 3, true}), writes.end());
    EXPECT_EQ(channel().channelState, 1);
}

// The broker's clocks at an uptime of its own from the open on. The tick
// count is a signed 32-bit value below 0 from 24.9 days to 49.7 days.
class ChannelUptimeTest : public ChannelItemsTest, public ::testing::WithParamInterface<uint64_t> {
protected:
    platform::ManualClock clock{GetParam(), true};
    platform::ScopedClock scoped{clock};
};

// Selecting a program checks it, as the syntax check does: its macro
// assignments stay in the check's buffer, whatever the uptime, and reach
// neither the permanent variables' files nor the tool offsets.
TEST_P(ChannelUptimeTest, AChecksMacroAssignmentsStayInTheCheck) {
    const std::filesystem::path permanent = broker().filesFolder / "MacroVars" / "555";
    std::filesystem::remove(permanent);
    const std::string path = program("assigns.nc", "#555=42.5\n#2001=1.5\nG0 X10 Z5\nM30\n");
    // Item 52 selects the program (and checks it), item 12 checks it again.
    for (const uint8_t item : {52, 12}) {
        EXPECT_EQ(item == 52 ? write<const char*>(52, path.c_str()) : execute(12), 0) << int(item);
        EXPECT_EQ(channel().checkStartTick, 0) << int(item);
        EXPECT_FALSE(std::filesystem::exists(permanent)) << int(item) << ": #555 has no file";
        double wear = -1;
        EXPECT_EQ(ReadMacroVariable(broker(), 2001, wear), 0);
        EXPECT_EQ(wear, 0.0) << int(item) << ": tool 1's X wear (#2001) is untouched";
    }
}

// A check that follows loops runs against its time limit from the start
// the request noted, whatever the uptime.
TEST_P(ChannelUptimeTest, ALoopWellWithinTheTimeLimitPassesTheCheck) {
    image().macroTimeLimit = 100000000;  // a day and more: the fixture's clock moves on every reading
    const std::string path = program("loop.nc", "#1=0\nWHILE [#1 LT 3] DO 1\n#1=#1+1\nEND 1\nG0 X10 Z5\nM30\n");
    EXPECT_EQ(write<const char*>(52, path.c_str()), 0);
    EXPECT_EQ(channel().errorCode, 0) << "the selection's check";
    EXPECT_EQ(execute(12), 0);
    EXPECT_EQ(channel().errorCode, 0) << "the syntax check";
    image().macroTimeLimit = 0;
}

INSTANTIATE_TEST_SUITE_P(Uptimes, ChannelUptimeTest,
                         ::testing::Values(uint64_t{1000}, (uint64_t{1} << 31) + 1000, uint64_t{3} << 30,
                                           (uint64_t{1} << 32) + 1000));

}  // namespace
}  // namespace nolvex
