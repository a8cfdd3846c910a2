// System items (class 0) against an opened broker and the simulation bridge.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Lib/Nolvex/host/lifecycle.h"
#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/items/system_steps.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/stream/channel_link.h"
#include "Lib/Nolvex/stream/refresh.h"
#include "Lib/Nolvex/tests/opened_broker.h"
#include "Lib/Nolvex/tests/plc_assembler.h"
#include "platform/files/tests/test_folder.h"

namespace nolvex {
namespace {

using testing::Access;

// Sends requests of class 0 through ServeRequest and checks their three effects: the returned
// code, the fields of the shared image, and the registers and traffic seen by the loopback
// controller. The tests put the image or a register into a starting state first, since several
// items act on what they find there. Some tests call the steps behind the items directly, such as
// the flag synchronisation and DoRefresh, which carries out work that other code has left in the
// channel link.
class SystemItemsTest : public testing::OpenedBrokerTest {
protected:
    // The request gets the address of this function's own copy, which lives until ServeRequest
    // returns. T has to match the width of the item; for a text it is const char*, so the item
    // receives a pointer to the pointer.
    template <typename T>
    int32_t write(uint8_t id, T value) {
        return ServeRequest({NC_OP_WRITE, NC_CLASS_SYSTEM, id, 0, 0}, &value);
    }
    int32_t query(uint8_t id) { return ServeRequest({NC_OP_QUERY, NC_CLASS_SYSTEM, id, 0, 0}, nullptr); }
    NCSharedMemory& image() { return *broker().image; }
};

TEST_F(SystemItemsTest, CommunicationStartsAndStopsTheThread) {
    EXPECT_EQ(write<uint8_t>(2, 1), 0);
    EXPECT_EQ(image().commThreadRunning, 1);
    const int32_t cycles = load_shared(image().commCycleCounter);
    // The limit of five seconds turns a thread that does not cycle into a failed check instead of
    // a test that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (load_shared(image().commCycleCounter) < cycles + 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(load_shared(image().commCycleCounter), cycles + 3) << "it cycles";
    EXPECT_EQ(write<uint8_t>(2, 0), 0);
    EXPECT_EQ(image().commThreadRunning, 0) << "the stop returns once the thread has ended";
    // An unchanged counter over 30 ms shows that the thread has really ended and that the running
    // flag is not just cleared.
    const int32_t stopped = load_shared(image().commCycleCounter);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(load_shared(image().commCycleCounter), stopped);
    // With the link down and no thread, nothing is sent.
    image().connected = 0;
    loopback.record();
    EXPECT_EQ(write<uint8_t>(2, 0), 0);
    EXPECT_TRUE(loopback.controller_traffic().empty());
}

TEST_F(SystemItemsTest, FirmwareChoosesBlocksPerDatagram) {
    struct Case {
        int32_t firmware;
        int32_t blocks;
        uint8_t mask;
    };
    // The numbers 30100751 and 30100745 lie on either side of the change from 11 to 18 blocks,
    // while the input mask shrinks to 0x1F only for the oldest one. The block count has to reach
    // both the controller and the refill threshold of the link.
    for (const Case c : {Case{30100751, 18, 0xFF}, Case{30100745, 11, 0xFF}, Case{29000000, 11, 0x1F}}) {
        // The query reads the firmware number from register 60 of bank 0 and keeps it in the image
        // as text.
        loopback.set_register(0, 60, c.firmware);
        loopback.record();
        EXPECT_EQ(query(11), 0);
        const std::vector<Access> traffic = loopback.traffic();
        EXPECT_NE(std::find(traffic.begin(), traffic.end(), Access{'W', 0, 0xFFF4, c.blocks, true}), traffic.end())
            << c.firmware;
        EXPECT_EQ(text_of(image().firmwareVersion), std::to_string(c.firmware));
        EXPECT_EQ(broker().link->refillThreshold.load(), c.blocks) << c.firmware;
        EXPECT_EQ(broker().link->inputMask.load(), c.mask) << c.firmware;
    }
}

TEST_F(SystemItemsTest, HandWheelStepsAndTheReadyQuery) {
    image().handWheelStep = 1;
    // A refused step leaves the field as it was, so image and controller stay in agreement.
    EXPECT_EQ(write<uint8_t>(16, 4), NC_ERR_VALUE_0016);
    EXPECT_EQ(image().handWheelStep, 1);
    EXPECT_EQ(write<uint8_t>(16, 2), 0);
    // Step 2 is sent as the factor 100. The query goes the other way, and 5 is no factor it knows.
    EXPECT_EQ(loopback.get_register(0, 21), 100);
    EXPECT_EQ(image().handWheelStep, 2);
    loopback.set_register(0, 21, 5);
    EXPECT_EQ(query(16), 0);
    EXPECT_EQ(image().handWheelStep, 2) << "an unknown step leaves the field";

    // With register 61 at 0 the result depends on the state found: 6 becomes 1, 1 stays 1 and 3
    // becomes 4.
    loopback.set_register(0, 61, 0);
    image().channels[0].channelState = 6;
    EXPECT_EQ(query(0), 0);
    EXPECT_EQ(image().channels[0].channelState, 1);
    EXPECT_EQ(query(0), 0);
    EXPECT_EQ(image().channels[0].channelState, 1);
    image().channels[0].channelState = 3;
    EXPECT_EQ(query(0), 0);
    EXPECT_EQ(image().channels[0].channelState, 4);
}

// A controller reset leaves the channel ready to move: a feed hold is
// released with the feed override restored, and a spindle in positioning
// mode is put back to positioning.
TEST_F(SystemItemsTest, ControllerResetReleasesFeedHoldAndRestoresPositioning) {
    struct Case {
        const char* name;
        uint8_t feedHold, spindleMode;
    };
    for (const Case c :
         {Case{"feed hold at 80 %", 1, 0}, Case{"positioning spindle", 0, 2}, Case{"turning spindle", 0, 0}}) {
        NCChannelRecord& channel = image().channels[0];
        channel.feedOverride = 80;
        uint8_t hold = c.feedHold;
        // The hold is set through its own channel item, so the reset meets a channel that was held
        // in the regular way. The other two cases write 0 here.
        ASSERT_EQ(ServeRequest({NC_OP_WRITE, NC_CLASS_CHANNEL, 32, 0, 0}, &hold), 0) << c.name;
        channel.spindleMode = c.spindleMode;
        image().eStop = 0;
        // Recording starts after the hold was written, so the writes examined below belong to the
        // reset.
        loopback.record();
        EXPECT_EQ(ServeRequest({NC_OP_EXECUTE, NC_CLASS_SYSTEM, 6, 0, 0}, nullptr), 0) << c.name;
        const std::vector<Access> writes = loopback.controller_writes();
        const auto sent = [&](int32_t bank, int32_t number, int32_t value) {
            return std::find(writes.begin(), writes.end(), Access{'W', bank, number, value, true}) != writes.end();
        };
        EXPECT_EQ(channel.feedHold, 0) << c.name;
        // The override is sent only where a hold was released, yet the register has to read 80 in
        // each of the cases.
        EXPECT_EQ(sent(3, 21, 80), c.feedHold != 0) << c.name << ": the override comes back";
        EXPECT_EQ(loopback.get_register(3, 21), 80) << c.name;
        EXPECT_EQ(sent(0, 620, 1), c.spindleMode == 2) << c.name << ": positioning";
    }
}

TEST_F(SystemItemsTest, IdentityCodesUseOurAlphabetWithinSeventeenCharacters) {
    // The result is eight characters long, with zero bytes after the last digit used. The explicit
    // length keeps those zero bytes in the expected string, and the value 0 still gives one digit.
    EXPECT_EQ(identity_code(0), std::string("2\0\0\0\0\0\0\0", 8));
    // Each hexadecimal digit picks one of the 16 characters listed further down: 8 gives A, 9
    // gives C and so on up to F, which gives M.
    EXPECT_EQ(identity_code(0xFEDCBA98), "ACDEFHKM") << "least significant digit first";
    EXPECT_EQ(identity_code(0x12), std::string("4\x33\0\0\0\0\0\0", 8)) << "high zero digits left out";
    const std::string full = identity_code(0xFFFFFFFF);
    EXPECT_EQ(full, "MMMMMMMM");
    loopback.set_register(8, 91, 0x44434241);  // "ABCD"
    loopback.set_register(8, 92, 0x48474645);  // "EFGH"
    EXPECT_EQ(query(8), 0);
    const std::string identity(text_of(image().controllerIdentity));
    EXPECT_EQ(identity.substr(0, 9), "ABCDEFGH-");
    // Eight characters from the two registers, a dash and up to eight of the code make 17.
    EXPECT_LE(identity.size(), 17u);
    for (char c : identity.substr(9)) EXPECT_NE(std::string("23456789ACDEFHKM").find(c), std::string::npos) << identity;
    EXPECT_NE(loopback.get_register(8, 93), 0) << "the code is kept by the controller";
}

TEST_F(SystemItemsTest, PlcEnableBeforeTheEndOfStartUpOnlyRecords) {
    // During start-up the write reaches the image and the controller register but leaves the run
    // flag at 0. The same write starts the PLC once start-up is over.
    broker().startUp = true;
    EXPECT_EQ(write<uint8_t>(19, 1), 0);
    EXPECT_EQ(image().plcEnabled, 1);
    EXPECT_EQ(broker().plc->runFlag, 0);
    EXPECT_EQ(loopback.get_register(8, 1), 1);
    broker().startUp = false;
    // No program was loaded in this test, so the loaded state is set by hand; start_plc refuses a
    // PLC in state 0.
    store_shared(broker().plc->state, 2);  // the scan thread reads it meanwhile
    EXPECT_EQ(write<uint8_t>(19, 1), 0);
    EXPECT_EQ(broker().plc->runFlag, 1);
}

TEST_F(SystemItemsTest, PlcProgramLoadsWithItsDataFileAndTheInitialImage) {
    using namespace plc::assemble;
    platform::test::TempFolder temp;
    const std::filesystem::path folder = temp.path();
    std::filesystem::create_directories(folder);
    const uint32_t words[] = {bit(LOAD, 1, 0, 0), bit(OUT, 2, 0, 0)};
    std::ofstream(folder / "x.plc", std::ios::binary).write(reinterpret_cast<const char*>(words), sizeof words);
    // The data file is found by replacing the extension of the program path, and its bytes go to
    // the start of the data area.
    std::ofstream(folder / "x.dtc", std::ios::binary) << "DATA";
    image().handWheelAxis = 2;
    image().eStop = 1;
    image().channels[0].feedOverride = 80;
    const std::string path = (folder / "x.plc").string();
    EXPECT_EQ(write<const char*>(20, path.c_str()), 0);
    PlcMemory& plc = *broker().plc;
    EXPECT_EQ(load_shared(plc.state), 2) << "the load completed before the write returned";
    EXPECT_EQ(load_shared(plc.wordCount), 2);
    EXPECT_EQ(std::memcmp(plc.data.data, "DATA", 4), 0);
    // The first command byte holds the hand-wheel axis from bit 5 up and the emergency stop in bit
    // 0: 2 * 32 + 1 = 65.
    EXPECT_EQ(plc.data.commands[0], 2 * 32 + 1);
    EXPECT_EQ(plc.data.commands[17], 80);
    uint8_t state = 0;
    EXPECT_EQ(ServeRequest({NC_OP_READ, NC_CLASS_SYSTEM, 21, 0, 0}, &state), 0);
    EXPECT_EQ(state, 2);
    // A name that does not end in .plc has no data file, which the empty result says.
    EXPECT_EQ(plc_data_file("abc"), "");
    EXPECT_EQ(plc_data_file("a.plc"), "a.dtc");
    // The write reports success, but the state falls from 2 to 0, so the program loaded before no
    // longer counts.
    EXPECT_EQ(write<const char*>(20, (folder / "missing.plc").c_str()), 0) << "no file: returns at once";
    EXPECT_EQ(load_shared(plc.state), 0);
}

TEST_F(SystemItemsTest, WorkOffsetAndToolDataFlagsFollowTheValues) {
    Broker& b = broker();
    b.startUp = false;
    image().workOffsets[1][0] = 2.5;
    // Register 59 has one bit per offset value that is not 0. Axis 0 of offset 1 is bit 5, and the
    // bit is cleared again when the value goes back to 0.
    SyncWorkOffsetFlags(b, 0, 1);
    EXPECT_EQ(loopback.get_register(8, 59) & (1 << 5), 1 << 5);
    image().workShift[2] = 1;
    SyncWorkOffsetFlags(b, 0, 6);
    // The cast makes the shift unsigned; with a signed value, bit 31 would be spread by the shift
    // and give -1 instead of 1.
    EXPECT_EQ(static_cast<uint32_t>(loopback.get_register(8, 59)) >> 31, 1u);
    image().workOffsets[1][0] = 0;
    SyncWorkOffsetFlags(b, 0, 1);
    EXPECT_EQ(loopback.get_register(8, 59) & (1 << 5), 0);

    image().tools[3] = NCToolRecord{};
    image().tools[3].xWear = 0.1;
    // Two registers change: 99 marks the tool by its index, and the tool's own word at 215 + 16 *
    // 3 = 263 marks the value, here bit 3 for the x wear.
    SyncToolDataFlags(b, 3, 3);
    EXPECT_EQ(loopback.get_register(8, 99) & (1 << 3), 1 << 3);
    EXPECT_EQ(loopback.get_register(8, 215 + 16 * 3), 1 << 3);
    image().tools[7].toolNumber = 12;
    // The result is the index in the tool table, and 0 when no tool carries the number.
    EXPECT_EQ(FindToolByNumber(b, 12), 7);
    EXPECT_EQ(FindToolByNumber(b, 999), 0);
}

TEST_F(SystemItemsTest, RefreshWritesTheSkipRegisterAndPerformsADeferredSelection) {
    ChannelLink& link = *broker().link;
    link.skipRegisterValue.store(7);
    // The first refresh sends the value and marks the skip as armed. The second finds the channel
    // not waiting and writes 0.
    DoRefresh(broker());
    EXPECT_EQ(loopback.get_register(0, 63), 7);
    EXPECT_EQ(image().channels[0].skipArmed, 1);
    DoRefresh(broker());
    EXPECT_EQ(loopback.get_register(0, 63), 0) << "disarmed once the channel no longer waits";
    EXPECT_EQ(image().channels[0].skipArmed, 0);

    // A cycle step started by the thread is answered to the controller.
    const int32_t notes[4] = {1, 2, 3, 4};
    std::memcpy(link.stream.cycleNotes, notes, sizeof notes);
    // Step 1 asks the refresh for an answer: the last two of the four notes go to registers 73 and
    // 74 of bank 3, the step moves to 2 and the channel state from 5 to 2.
    link.actionStep.store(1);
    image().channels[0].channelState = 5;
    DoRefresh(broker());
    EXPECT_EQ(link.actionStep.load(), 2);
    EXPECT_EQ(loopback.get_register(3, 73), 3);
    EXPECT_EQ(loopback.get_register(3, 74), 4);
    EXPECT_EQ(image().channels[0].channelState, 2);

    platform::test::TempFolder temp;
    const std::filesystem::path program = temp / "deferred.nc";
    std::ofstream(program) << "G1 X1 F100\nM30\n";
    // The call selects nothing itself. It keeps the path and asks the search to stop, and
    // DoRefresh selects the program once the search is over.
    DeferProgramSelection(broker(), program.c_str());
    EXPECT_TRUE(link.searchStopNow.load()) << "the search is asked to stop";
    DoRefresh(broker());
    EXPECT_EQ(text_of(image().channels[0].programPath), "") << "not while the search still runs";
    // The test plays the part of the search here: it takes back the stop request and sets the
    // channel to state 1.
    link.searchStopNow.store(false);
    image().channels[0].channelState = 1;  // the search has ended
    DoRefresh(broker());
    EXPECT_EQ(text_of(image().channels[0].programPath), program.string());
    EXPECT_EQ(image().channels[0].channelState, 1);
}

}  // namespace
}  // namespace nolvex
