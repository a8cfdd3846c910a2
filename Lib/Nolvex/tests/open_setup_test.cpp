// The open set-up against the simulation bridge, run in process so the image
// can be looked at field by field.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Lib/Nolvex/host/lifecycle.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/model/broker_folders.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/tests/loopback_controls.h"
#include "platform/files/files.h"
#include "platform/files/tests/test_folder.h"

namespace nolvex {
namespace {

using testing::Access;
using testing::LoopbackControls;

// Runs each case against a loopback controller in the same process: registers planted in it go
// through Open into the shared image, and a case then compares the image, the broker's state or
// the recorded register traffic. Connecting is left to the case, because registers have to be
// planted before Open reads them and the silent case must cut the answers between Reset and Open.
class OpenSetupTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the case body, so no case goes on to use an image that
    // was never made.
    void SetUp() override { ASSERT_EQ(Initialize("Pontiro_Emluator.dll"), 0); }
    // Close comes first because it still works on the broker's state, which Finalize then drops.
    // Cases that closed by themselves get a second Close here, so its result is not checked.
    void TearDown() override {
        Close();
        Finalize();
    }

    // Valid only between Initialize and Finalize: after Finalize the pointer is null and must not
    // be dereferenced.
    NCSharedMemory& image() { return *broker().image; }

    // Connects, then opens with the register traffic recorded.
    std::vector<Access> open_recorded() {
        // Recording starts after Reset, so the returned list begins with the first access of Open.
        // These are EXPECTs because gtest's ASSERT macros need a function returning void.
        EXPECT_EQ(Reset(0, 1), 0);
        loopback.record();
        EXPECT_EQ(Open(nullptr), 0);
        return loopback.controller_traffic();
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the controller is
    // there for the whole life of the broker's session.
    LoopbackControls loopback;  // a fresh controller for every case
};

TEST_F(OpenSetupTest, InitializeGivesAZeroImageAndASecondCallKeepsIt) {
    const NCSharedMemory zero{};
    // Compares raw bytes rather than fields, so a field added to the image later is covered as
    // well.
    EXPECT_EQ(std::memcmp(&image(), &zero, sizeof zero), 0);
    // The 12 is a marker: a second Initialize that made a new image or cleared the old one would
    // lose it.
    image().openCount = 12;
    NCSharedMemory* first = &image();
    ASSERT_EQ(Initialize("Pontiro_Emluator.dll"), 0);
    EXPECT_EQ(&image(), first);
    EXPECT_EQ(image().openCount, 12);
    Finalize();
    EXPECT_EQ(broker().image, nullptr);
    // The request must be refused by the missing initialisation alone, before the null image or
    // the null value pointer matters.
    EXPECT_EQ(ServeRequest({NC_OP_READ, NC_CLASS_REGISTER, 0, 0, 0}, nullptr), NC_ERR_NOT_INITIALIZED);
    ASSERT_EQ(Initialize("Pontiro_Emluator.dll"), 0);
    // Zero instead of the marker 12 shows that an image made after Finalize starts afresh.
    EXPECT_EQ(image().openCount, 0);
}

TEST_F(OpenSetupTest, ASilentControllerLeavesTheDefaults) {
    ASSERT_EQ(Reset(0, 1), 0);
    // Silenced only after Reset, so the connection exists and it is the reads and writes of Open
    // that go unanswered. Open still returns 0, so its return value does not tell a caller that
    // the controller answered.
    loopback.go_silent(true);
    EXPECT_EQ(Open(nullptr), 0);
    const NCSharedMemory& m = image();
    EXPECT_EQ(m.openMark, 66);
    // An open that gets answers counts to 1, as the traffic case shows; without them the count
    // stays at 0.
    EXPECT_EQ(m.openCount, 0);
    EXPECT_EQ(m.handWheelAxis, 1);
    for (const NCAxisRecord& axis : m.axes) EXPECT_EQ(axis.item63Value, 1.0);
    EXPECT_EQ(m.channels[0].mCodeSlots[0], 5);
    EXPECT_EQ(m.channels[0].currentTool, 1);
    EXPECT_EQ(m.channels[0].feedOverride, 100);
    EXPECT_EQ(m.channels[0].rapidOverride, 100);
    EXPECT_EQ(m.channels[0].spindleOverride, 100);
    const uint8_t modal[23] = {0, 18, 90, 21, 40, 49, 49, 49, 0, 80, 54, 98, 64, 95, 0, 0, 97, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(m.channels[0].modalCodes, modal, sizeof modal), 0);
    // Slot 4 is in use without any answer from the controller, while slot 0 needs one. Names do
    // not depend on this: slot 0 is called X below although it is not in use.
    EXPECT_EQ(m.axes[4].inUse, 1);
    EXPECT_EQ(m.axes[0].inUse, 0);
    EXPECT_EQ(text_of(m.axes[0].name), "X");
    EXPECT_EQ(text_of(m.axes[2].name), "Z");
    EXPECT_EQ(text_of(m.axes[3].name), "") << "only the axes set up are named";
    EXPECT_EQ(m.connected, 0);
    // The PLC memory and the files folder are made on the broker's own side, so they exist even
    // when nothing was read.
    EXPECT_NE(broker().plc, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(broker().filesFolder / "MacroVars"));
}

TEST_F(OpenSetupTest, RegisterTrafficInOrder) {
    // Four characters to a register, lowest byte first: 0x31 is "1" and 0x34 is "4", so this one
    // gives "1234" and the next "5678".
    loopback.set_register(8, 93, 0x34333231);  // the identity code "12345678"
    loopback.set_register(8, 94, 0x38373635);
    // Identity, the system and channel items, then per axis its items and
    // jog feeds, the tools' data item by item as their words say, the run
    // time, spindle mode and parameters.
    const std::vector<Access> expected = {
        {'R', 8, 32, 0, true},          {'W', 8, 32, 1, true},          {'R', 0, 53, 0, true},
        {'R', 0, 60, 30100751, true},   {'R', 8, 91, 0, true},          {'R', 8, 92, 0, true},
        {'R', 8, 93, 0x34333231, true}, {'R', 8, 94, 0x38373635, true}, {'R', 8, 2, 0, true},
        {'R', 8, 3, 0, true},           {'R', 8, 4, 0, true},           {'R', 8, 5, 0, true},
        {'R', 8, 6, 0, true},           {'R', 8, 7, 0, true},           {'R', 8, 8, 0, true},
        {'R', 3, 8, 0, true},           {'R', 3, 9, 0, true},           {'R', 3, 26, 0, true},
        {'R', 3, 33, 0, true},          {'R', 3, 31, 0, true},          {'R', 8, 9, 0, true},
        {'R', 8, 10, 0, true},          {'R', 8, 12, 0, true},          {'R', 3, 43, 0, true},
        {'R', 3, 60, 0, true},          {'R', 3, 62, 0, true},          {'R', 3, 61, 0, true},
        {'R', 8, 38, 0, true},          {'R', 8, 35, 1, true},          {'R', 3, 29, 0, true},
        {'R', 3, 10, 0, true},          {'R', 3, 21, 0, true},          {'R', 0, 34, 0x3A, true},
        {'R', 5, 38, 0, true},          {'R', 8, 100, 0, true},         {'R', 0, 45, 0, true},
        {'R', 8, 102, 0, true},         {'R', 5, 14, 0, true},          {'R', 8, 103, 0, true},
        {'R', 8, 104, 0, true},         {'W', 0, 52, 0, true},          {'R', 8, 106, 0, true},
        {'R', 5, 2, 0, true},           {'R', 5, 1, 0, true},           {'R', 8, 109, 5000, true},
        {'W', 3, 101, 5000, true},      {'R', 8, 108, 500, true},       {'R', 8, 110, 0, true},
        {'R', 3, 4, 0, true},           {'R', 8, 120, 0, true},         {'R', 0, 45, 0, true},
        {'R', 8, 122, 0, true},         {'R', 5, 15, 0, true},          {'R', 8, 123, 0, true},
        {'R', 8, 124, 0, true},         {'W', 0, 52, 0, true},          {'R', 8, 126, 0, true},
        {'R', 5, 4, 0, true},           {'R', 5, 3, 0, true},           {'R', 8, 129, 0, true},
        {'W', 3, 201, 0, true},         {'R', 8, 128, 0, true},         {'R', 8, 130, 0, true},
        {'R', 3, 5, 0, true},           {'R', 8, 140, 0, true},         {'R', 0, 45, 0, true},
        {'R', 8, 142, 0, true},         {'R', 5, 16, 0, true},          {'R', 8, 143, 0, true},
        {'R', 8, 144, 0, true},         {'W', 0, 52, 0, true},          {'R', 8, 146, 0, true},
        {'R', 5, 6, 0, true},           {'R', 5, 5, 0, true},           {'R', 8, 149, 5000, true},
        {'W', 3, 301, 5000, true},      {'R', 8, 148, 500, true},       {'R', 8, 150, 0, true},
        {'R', 3, 6, 0, true},           {'R', 8, 98, 0, true},          {'R', 8, 59, 0, true},
        {'R', 8, 99, 3, true},          {'R', 8, 215, 0x3600C, true},   {'R', 8, 202, 0, true},
        {'R', 8, 203, 0, true},         {'R', 8, 213, 0, true},         {'R', 8, 214, 0, true},
        {'R', 8, 231, 0x2600C, true},   {'R', 8, 218, 0, true},         {'R', 8, 219, 0, true},
        {'R', 8, 229, 0, true},         {'R', 8, 230, 0, true},         {'R', 8, 97, -1, true},
        {'W', 0, 61, 1, true},          {'W', 3, 24, 540000000, true},  {'R', 8, 31, 0, true},
        {'R', 8, 17, 1, true},          {'R', 8, 34, 0, true},          {'R', 3, 56, 0, true},
        {'R', 8, 35, 1, true},          {'R', 8, 36, 0, true},          {'R', 8, 37, 0, true},
        {'R', 3, 51, 0, true},          {'W', 3, 25, 0, true},
    };
    // The whole list is compared, so an extra, missing or swapped access fails. For the tools,
    // 8/99 reads 3, which is bits 0 and 1 for tools 1 and 2. Tool 1's word at 8/215 is 0x3600C:
    // its low half has bits 2, 3, 13 and 14 set, and each bit b leads to a read of 8/(200 + b),
    // here 202, 203, 213 and 214. Tool 2 lies 16 registers higher, with its word at 231.
    EXPECT_EQ(open_recorded(), expected);
    const NCSharedMemory& m = image();
    EXPECT_EQ(m.openCount, 1);
    // Open read 0 from this register and wrote back 1, so the image and the controller hold the
    // same count.
    EXPECT_EQ(loopback.get_register(8, 32), 1);
    const uint8_t inUse[6] = {1, 0, 1, 0, 1, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.axes[i].inUse, inUse[i]) << i;
    EXPECT_EQ(text_of(m.firmwareVersion), "30100751");
    EXPECT_EQ(text_of(m.controllerIdentity), "12345678");
    // The first axis was read as 5000 and 500; divided by 10000 they give 0.5 and 0.05.
    EXPECT_DOUBLE_EQ(m.axes[0].jogFeed, 0.5);  // the firmware's unit
    EXPECT_DOUBLE_EQ(m.axes[0].secondJogFeed, 0.05);
    // The direction is the upper half of the tool's word: 0x3600C gives 3 and 0x2600C gives 2.
    EXPECT_EQ(m.tools[0].tipDirection, 3);
    EXPECT_EQ(m.tools[1].tipDirection, 2);
    EXPECT_EQ(m.controllerAxisCount, 2);
}

TEST_F(OpenSetupTest, AxisKindsAndAFirmwareAboveTheOldEra) {
    loopback.set_register(0, 53, 0x20);
    loopback.set_register(5, 38, 0b10'00'00'01);  // axis 1 code 1, axis 4 code 2
    loopback.set_register(8, 7, 40);              // more extra axes than the image holds
    // With the usual value 3, tool 2's data would include 8/229, the very register whose absence
    // is checked below.
    loopback.set_register(8, 99, 0);              // no tool registers among the jog feeds
    const std::vector<Access> traffic = open_recorded();
    const NCSharedMemory& m = image();
    EXPECT_EQ(m.channels[0].ownReferencePositions, 1);
    EXPECT_EQ(m.axes[0].rotaryCode, 1);
    EXPECT_EQ(m.axes[0].rotary, 1);
    EXPECT_EQ(m.axes[3].rotaryCode, 2);
    EXPECT_EQ(m.axes[1].rotary, 0);
    EXPECT_DOUBLE_EQ(m.axes[0].jogFeed, 0.5);
    EXPECT_EQ(text_of(m.axes[5].name), "C");
    // The feed registers lie 20 apart from 8/109 on, so 8/209 belongs to the sixth axis and 8/229
    // would be a seventh. Reading the first but not the second shows that the count of 40 is cut
    // to the six axes of the image.
    EXPECT_NE(std::find(traffic.begin(), traffic.end(), Access{'R', 8, 209, 0, true}), traffic.end());
    EXPECT_EQ(std::find(traffic.begin(), traffic.end(), Access{'R', 8, 229, 0, true}), traffic.end());
    EXPECT_NE(std::find(traffic.begin(), traffic.end(), Access{'W', 3, 24, 540000000, true}), traffic.end());
    // Matches bank and number only, so a write of any value would be found. Reading 0/45 is
    // allowed and does happen for each axis in the ordered list.
    EXPECT_EQ(std::find_if(traffic.begin(), traffic.end(),
                           [](const Access& a) { return a.kind == 'W' && a.bank == 0 && a.number == 45; }),
              traffic.end());
}

TEST_F(OpenSetupTest, ToolsWithoutAWordLoseTheirBit) {
    loopback.set_register(8, 99, 0b101);
    // Tool words lie 16 apart from 8/215, so the third is at 215 + 2 * 16 = 247.
    loopback.set_register(8, 247, 0);  // tool 3
    // Upper half 7 is the tip direction; bit 2 alone in the lower half asks for one value, at
    // 8/202.
    loopback.set_register(8, 215, 0x0007'0004);
    const std::vector<Access> traffic = open_recorded();
    // Cuts out the tools' part: 8/99 is its first access, and 8/97 is the first one after it.
    const std::vector<Access> tools(std::find(traffic.begin(), traffic.end(), Access{'R', 8, 99, 5, true}),
                                    std::find(traffic.begin(), traffic.end(), Access{'R', 8, 97, -1, true}));
    // The mask is written once, after the last tool: 0b101 without bit 2 leaves 1.
    const std::vector<Access> expected = {{'R', 8, 99, 5, true},
                                          {'R', 8, 215, 0x70004, true},
                                          {'R', 8, 202, 0, true},  // tool 1's X geometry
                                          {'R', 8, 247, 0, true},
                                          {'W', 8, 99, 1, true}};
    EXPECT_EQ(tools, expected);
    EXPECT_EQ(loopback.get_register(8, 99), 1);
    EXPECT_EQ(image().tools[0].tipDirection, 7);
    EXPECT_EQ(image().tools[2].tipDirection, 0);
}

// The broker's files live in the user's data folder, the program's folder
// being possibly read-only; what an earlier version stored beside the
// program is taken over once without overwriting newer values.
TEST(BrokerFolders, FilesLiveInTheUserDataFolderAndTakeOverTheOldOnes) {
    platform::test::TempFolder temp;
    const std::filesystem::path host = temp / "program", data = temp / "data";
    std::filesystem::create_directories(host / "Files" / "MacroVars");
    // The table and #600 exist only in the old place and must be copied; #601 exists in both, so
    // it shows which side wins.
    std::ofstream(host / "Files" / "G54P") << "old table";
    std::ofstream(host / "Files" / "MacroVars" / "600") << "old #600";
    std::ofstream(host / "Files" / "MacroVars" / "601") << "old #601";
    std::filesystem::create_directories(data / "Mivo" / "Files" / "MacroVars");
    std::ofstream(data / "Mivo" / "Files" / "MacroVars" / "601") << "new #601";
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied because a later setenv may invalidate the text that getenv pointed to. Afterwards the
    // pointer is used only to tell whether the variable was set.
    const std::string before = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    const std::filesystem::path files = prepare_files_folder(host);
    // A plain file where the data folder should be: no folder can be made beneath it, so the
    // second call must fail and return an empty path.
    std::ofstream(temp / "plain") << "a file";
    ::setenv("XDG_DATA_HOME", (temp / "plain").c_str(), 1);
    const std::filesystem::path impossible = prepare_files_folder(host);
    // Restored before the checks, for the cases that follow. An unset variable is removed again
    // rather than set to an empty text.
    if (saved)
        ::setenv("XDG_DATA_HOME", before.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");

    EXPECT_EQ(files, data / "Mivo" / "Files");
    const auto text = [](const std::filesystem::path& file) {
        std::string bytes;
        platform::read_file(file, bytes);
        return bytes;
    };
    EXPECT_EQ(text(files / "G54P"), "old table");
    EXPECT_EQ(text(files / "MacroVars" / "600"), "old #600");
    EXPECT_EQ(text(files / "MacroVars" / "601"), "new #601") << "a newer value stays";
    EXPECT_EQ(text(host / "Files" / "G54P"), "old table") << "the program folder is only read";
    EXPECT_TRUE(impossible.empty());
}

TEST_F(OpenSetupTest, ExtendedWorkOffsetsFromTheG54PFileOrItsBitCleared) {
    const std::filesystem::path files = prepare_files_folder(host_program_folder());
    ASSERT_FALSE(files.empty());
    // Row 0 is the work shift and rows 1 to 48 go to extendedWorkOffsets[0] to [47], so
    // rows[48][4] must arrive at [47][4]. The three values mark the first row, the first extended
    // row and the last one.
    double rows[49][6] = {};
    rows[0][0] = 1.25;  // work shift X
    rows[1][2] = -3.5;  // G54.1 P1 Z
    rows[48][4] = 7.0;  // G54.1 P48, fifth axis
    {
        std::ofstream file(files / "G54P", std::ios::binary | std::ios::trunc);
        // The file is the bare array, 49 * 6 doubles or 2352 bytes, without a header.
        file.write(reinterpret_cast<const char*>(rows), sizeof rows);
    }
    // Bit 30 says that the G54P file exists; bit 0 says that G54 X is held, which makes Open read
    // 8/60.
    constexpr int32_t kMask = (1 << 30) | 0b1;
    loopback.set_register(8, 59, kMask);
    loopback.set_register(8, 60, 12345);  // G54 X, which the mask says is held
    std::vector<Access> traffic = open_recorded();
    EXPECT_DOUBLE_EQ(image().workShift[0], 1.25);
    EXPECT_DOUBLE_EQ(image().extendedWorkOffsets[0][2], -3.5);
    EXPECT_DOUBLE_EQ(image().extendedWorkOffsets[47][4], 7.0);
    // With the file present there is nothing to correct, so the mask must not be written back.
    EXPECT_EQ(
        std::count_if(traffic.begin(), traffic.end(), [](const Access& a) { return a.kind == 'W' && a.number == 59; }),
        0);

    // The file gone while the controller still says it exists: the bit is
    // cleared in the controller and the offsets stay as they were.
    std::filesystem::remove(files / "G54P");
    Close();
    traffic = open_recorded();
    const std::vector<Access> offsets(std::find(traffic.begin(), traffic.end(), Access{'R', 8, 59, kMask, true}),
                                      std::find(traffic.begin(), traffic.end(), Access{'R', 8, 99, 3, true}));
    // The written value is the mask without bit 30; bit 0 has to survive, or the held G54 X would
    // be lost.
    const std::vector<Access> expected = {
        {'R', 8, 59, kMask, true}, {'R', 8, 60, 12345, true}, {'W', 8, 59, 0b1, true}};
    EXPECT_EQ(offsets, expected);
    EXPECT_DOUBLE_EQ(image().extendedWorkOffsets[0][2], -3.5);

    // Bit 30 clear: the extended rows are cleared, the work shift stays.
    Close();
    // No register is set here: the previous open left 0b1 in 8/59, so bit 30 is already clear.
    open_recorded();
    EXPECT_DOUBLE_EQ(image().extendedWorkOffsets[0][2], 0);
    EXPECT_DOUBLE_EQ(image().workShift[0], 1.25);
}

TEST_F(OpenSetupTest, LoadedTakesEightInputBytesAndCloseEndsThePlc) {
    open_recorded();
    PlcMemory* plc = broker().plc;
    ASSERT_NE(plc, nullptr);
    // Bytes 7 and 8 stand on either side of the limit: Loaded takes 0 to 7, so 0x81 must arrive in
    // the baseline and 0x42 must not.
    plc->data.inputs[7] = 0x81;
    plc->data.inputs[8] = 0x42;
    // Open leaves the broker in its start-up phase, and Loaded ends it.
    EXPECT_TRUE(broker().startUp);
    EXPECT_EQ(Loaded(), 0);
    EXPECT_FALSE(broker().startUp);
    EXPECT_EQ(broker().inputBaseline[7], 0x81);
    EXPECT_EQ(broker().inputBaseline[8], 0);
    ASSERT_NE(broker().imageBaseline, nullptr);
    EXPECT_EQ(broker().imageBaseline->openMark, 66);

    loopback.record();
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(broker().plc, nullptr);
    int32_t value = 0;
    // A link error, not NC_ERR_NOT_INITIALIZED: Close ends the connection but leaves the broker
    // initialised.
    EXPECT_EQ(ServeRequest({NC_OP_READ, NC_CLASS_REGISTER, 8, 0, 32}, &value), NC_ERR_LINK) << "sockets closed";
    EXPECT_EQ(image().openMark, 66) << "the image outlives the close";
}

// A controller enabled through the e-stop release alone, the communication
// thread never started, is disabled by the close all the same.
TEST_F(OpenSetupTest, CloseDisablesAConnectedControllerWithOrWithoutTheThread) {
    struct Case {
        bool thread, connected;
    };
    // The first two rounds differ only in the thread and must both disable. The third shows that
    // the connected flag decides.
    for (const Case c : {Case{false, true}, Case{true, true}, Case{true, false}}) {
        open_recorded();
        uint8_t value = 0;
        // Writing 0 to this system item enables the controller, seen as 1 in register 0/1.
        ASSERT_EQ(ServeRequest({NC_OP_WRITE, NC_CLASS_SYSTEM, 13, 0, 0}, &value), 0);
        ASSERT_EQ(loopback.get_register(0, 1), 1);
        value = 1;
        if (c.thread) {
            ASSERT_EQ(ServeRequest({NC_OP_WRITE, NC_CLASS_SYSTEM, 2, 0, 0}, &value), 0);
        }
        // Only the image's flag is cleared; the controller stays enabled, so a 1 left in 0/1 after
        // Close means that no disabling write was made.
        if (!c.connected) image().connected = 0;
        EXPECT_EQ(Close(), 0);
        EXPECT_EQ(loopback.get_register(0, 1), c.connected ? 0 : 1) << "thread " << c.thread;
        EXPECT_FALSE(image().commThreadRunning);
        EXPECT_EQ(broker().plc, nullptr);
    }
}

}  // namespace
}  // namespace nolvex
