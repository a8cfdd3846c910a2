// The soft PLC on its own scan thread: program files, the load the thread
// completes, start and stop.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "Lib/Nolvex/image/plc_memory.h"
#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/tests/eventually.h"
#include "Lib/Nolvex/tests/plc_assembler.h"
#include "platform/files/tests/test_folder.h"

namespace nolvex {
namespace {

using namespace plc::assemble;

using nolvex::test::eventually;

// Loads, starts and stops a soft PLC and checks what its scan thread leaves in the shared image. A
// test writes a program file into its folder and hands it over with an initial data image; the
// thread finishes the load, so the test waits on the state through eventually before it reads
// words or data. The states met are 0 with nothing loaded, 2 loaded, 3 running and 4 stopped.
// TearDown closes the PLC before the folder member is destroyed.
class PlcScanTest : public ::testing::Test {
protected:
    platform::test::TempFolder temp;  // each test process its own: ctest runs them side by side
    std::filesystem::path folder = temp.path();
    PlcMemory* plc = nullptr;

    void SetUp() override {
        std::filesystem::create_directories(folder);
        plc = create_plc();
        ASSERT_NE(plc, nullptr);
    }
    void TearDown() override { close_plc(plc); }

    std::string write_file(const char* name, const std::vector<uint8_t>& bytes) {
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }
    // Each word is stored lowest byte first whatever the host's byte order, so 0x0000020B becomes
    // 0B 02 00 00.
    std::string write_program(const char* name, const std::vector<uint32_t>& words) {
        std::vector<uint8_t> bytes;
        for (uint32_t w : words)
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
        return write_file(name, bytes);
    }
    int32_t state() { return load_shared(plc->state); }
};

TEST_F(PlcScanTest, ProgramFilesLoadWholeWordsOnTheScanThread) {
    PlcDataImage initial{};
    // A file that does not exist gives -1 and one shorter than a word gives 0. Both leave the
    // state at 0, so start_plc refuses afterwards.
    EXPECT_EQ(load_plc_program(plc, (folder / "missing.plc").c_str(), initial), -1);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(load_plc_program(plc, write_file("short.plc", {1, 2, 3}).c_str(), initial), 0);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(start_plc(plc), 0) << "nothing loaded";

    initial.data[5] = 0x5A;
    initial.inputs[1] = 0x11;
    // Ten bytes make two whole words and the last two bytes are dropped. The second word is 11 + 2
    // * 256 = 523, or 0x20B.
    const std::string ten = write_file("ten.plc", {1, 0, 0, 0, 11, 2, 0, 0, 9, 9});
    EXPECT_EQ(load_plc_program(plc, ten.c_str(), initial), 1);
    // The plain reads of words and data below need the thread to be done with them, so a timeout
    // ends the test here.
    ASSERT_TRUE(eventually([&] { return state() == 2; }));
    EXPECT_EQ(load_shared(plc->wordCount), 2);
    EXPECT_EQ(plc->words[1], 0x0000020Bu);
    EXPECT_EQ(plc->data.data[5], 0x5A) << "the initial image is the data image";
    EXPECT_EQ(plc->data.inputs[1], 0x11);
    EXPECT_EQ(plc->conversionTable[98], 98);
    EXPECT_EQ(plc->byteTable[42], 42);
    EXPECT_EQ(load_shared(plc->runFlag), 0) << "not started";
}

TEST_F(PlcScanTest, StartedBeforeTheLoadCompletesRunsAndStoppingClearsOutputsCommandsMarkers) {
    // The program copies bit 0 of input byte 0 to output byte 0, command byte 3 and marker byte 7.
    const std::string path =
        write_program("copy.plc", {bit(LOAD, 1, 0, 0), bit(OUT, 2, 0, 0), bit(OUT, 5, 3, 0), bit(OUT, 3, 7, 0)});
    PlcDataImage initial{};
    initial.inputs[0] = 1;
    initial.status[4] = 0x44;
    initial.data[9] = 0x99;
    ASSERT_EQ(load_plc_program(plc, path.c_str(), initial), 1);
    // There is no wait for state 2 first: the start has to be accepted while the load may still be
    // pending.
    EXPECT_EQ(start_plc(plc), 1);
    ASSERT_TRUE(eventually([&] { return load_shared(plc->data.outputs[0]) == 1; }));
    EXPECT_EQ(state(), 3);
    EXPECT_TRUE(eventually([&] { return load_shared(plc->data.scanCounter) > 2; }));

    EXPECT_EQ(stop_plc(plc), 1);
    ASSERT_TRUE(eventually([&] { return state() == 4; }));
    EXPECT_EQ(load_shared(plc->data.outputs[0]), 0);
    EXPECT_EQ(load_shared(plc->data.commands[3]), 0);
    EXPECT_EQ(load_shared(plc->data.markers[7]), 0);
    EXPECT_EQ(load_shared(plc->data.inputs[0]), 1);
    EXPECT_EQ(load_shared(plc->data.status[4]), 0x44);
    EXPECT_EQ(load_shared(plc->data.data[9]), 0x99);

    // A new load while stopped goes through the scan thread again.
    ASSERT_EQ(load_plc_program(plc, path.c_str(), initial), 1);
    EXPECT_EQ(start_plc(plc), 1);
    EXPECT_TRUE(eventually([&] { return state() == 3 && load_shared(plc->data.outputs[0]) == 1; }));
}

}  // namespace
}  // namespace nolvex
