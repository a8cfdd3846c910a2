/*
 * Pins down the memory that the broker shares with other code, and the pieces that fill it. Field
 * widths and offsets are checked first, then how texts are cut to fit, how bridge procedures are
 * looked up by name, and how a PLC block is started and stopped. The tests stand alone, except
 * that the binding test hooks into the program-wide log and has to unhook itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "Lib/Nolvex/image/nc_shared_memory.h"
#include "Lib/Nolvex/image/plc_memory.h"
#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/model/bridge_procs.h"
#include "platform/log/logger.h"
#include "platform/log/memory_log_sink.h"

namespace nolvex {
namespace {

// The expression is never evaluated, so no image is built. An array gives its whole size in bytes,
// the terminating zero included.
#define WIDTH(type, field) sizeof(std::declval<type&>().field)

TEST(StateImageTest, FieldsKeepTheirWidthsAndOrder) {
    // offsetof below is only well defined for a standard-layout type, and a block copied as raw
    // bytes must be trivially copyable.
    static_assert(std::is_standard_layout_v<NCSharedMemory> && std::is_trivially_copyable_v<NCSharedMemory>);
    EXPECT_EQ(WIDTH(NCSharedMemory, protocolTag), 256u);
    EXPECT_EQ(WIDTH(NCSharedMemory, firmwareVersion), 259u);
    EXPECT_EQ(WIDTH(NCSharedMemory, messageFileExtension), 8u);
    EXPECT_EQ(WIDTH(NCChannelRecord, programPath), 259u);
    EXPECT_EQ(WIDTH(NCChannelRecord, errorBlock), 259u);
    EXPECT_EQ(WIDTH(NCChannelRecord, modalCodes), 23u);
    EXPECT_EQ(WIDTH(NCAxisRecord, name), 5u);
    EXPECT_EQ(WIDTH(NCAxisRecord, sixthAxisValues), 12u);
    EXPECT_EQ(WIDTH(NCSharedMemory, outputHeader), 3u);
    // 48 rows of six 8-byte values, 2304 bytes.
    EXPECT_EQ(WIDTH(NCSharedMemory, extendedWorkOffsets), 48u * 6 * 8);
    // The parts follow each other as listed: system fields, channel, axes,
    // output header, tools, offsets and parameters.
    EXPECT_LT(offsetof(NCSharedMemory, messageFileExtension), offsetof(NCSharedMemory, channels));
    // Less-than proves the order only; padding between the parts is allowed.
    EXPECT_LT(offsetof(NCSharedMemory, channels), offsetof(NCSharedMemory, axes));
    EXPECT_LT(offsetof(NCSharedMemory, axes), offsetof(NCSharedMemory, outputHeader));
    EXPECT_LT(offsetof(NCSharedMemory, outputHeader), offsetof(NCSharedMemory, tools));
    EXPECT_LT(offsetof(NCSharedMemory, tools), offsetof(NCSharedMemory, workOffsets));
    // Equality here means the rows end the structure, with no padding after them.
    EXPECT_EQ(offsetof(NCSharedMemory, extendedWorkOffsets) + 48 * 6 * 8, sizeof(NCSharedMemory));
    // The work shift and the 48 rows are one block, as the G54P file holds them.
    EXPECT_EQ(offsetof(NCSharedMemory, extendedWorkOffsets), offsetof(NCSharedMemory, workShift) + 48);
    // Shared fields can be reached atomically.
    EXPECT_EQ(offsetof(NCSharedMemory, bank8Register33) % 4, 0u);
    EXPECT_EQ(offsetof(PlcMemory, data) % 4, 0u);
}

TEST(StateImageTest, TextsKeepTheirTerminatingZero) {
    NCSharedMemory image{};
    // 258 characters plus the zero fill the 259 bytes exactly, so three more must be dropped.
    const std::string fits(258, 'p');
    store_text(image.channels[0].programPath, fits);
    EXPECT_EQ(text_of(image.channels[0].programPath), fits);
    EXPECT_EQ(image.channels[0].programPath[258], '\0');
    store_text(image.channels[0].programPath, fits + "xyz");
    EXPECT_EQ(text_of(image.channels[0].programPath), fits);
    // The name has 5 bytes, so four letters stay and the fifth byte is the zero.
    store_text(image.axes[0].name, "ABCDEFG");
    EXPECT_EQ(text_of(image.axes[0].name), "ABCD");
}

// Bridge procedures for the binding tests: a register that reads 42.
uint8_t read_42(int32_t, int32_t, int32_t* value) {
    *value = 42;
    return 1;
}
int8_t pack_none(const uint8_t*, int32_t, int32_t*) { return 3; }

TEST(BridgeBindingTest, NamesBehindAnUnderscoreAndMissingProcedures) {
    auto sink = std::make_shared<platform::MemoryLogSink>();
    const auto route = platform::program_log().add_sink(sink);
    BridgeLink link;
    // Number 5 is known only with the underscore and number 6 only without it, so the binding has
    // to try both spellings. Any other number, 4 among them, finds nothing.
    link.bind([](const std::string& name) -> void* {
        if (name == "_Pontiro_Proc5") return reinterpret_cast<void*>(&read_42);
        if (name == "Pontiro_Proc6") return reinterpret_cast<void*>(&pack_none);
        return nullptr;
    });
    EXPECT_TRUE(link.bound(5));
    EXPECT_TRUE(link.bound(6));
    EXPECT_FALSE(link.bound(4));

    uint8_t connected = 1;
    int32_t value = 0;
    EXPECT_TRUE(link.read(8, 1, &value, &connected));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(connected, 1);

    EXPECT_FALSE(link.write(8, 1, 5, &connected));
    EXPECT_EQ(connected, 0) << "a missing write is a failed exchange";
    connected = 1;
    // The second failure is there for the count at the end: two failed writes, one message.
    EXPECT_FALSE(link.write(8, 1, 5, &connected));
    EXPECT_EQ(link.open(&connected), -1);
    EXPECT_EQ(connected, 0);
    // Set again so that the 0 below can only come from connect.
    connected = 1;
    link.connect(&connected);
    EXPECT_EQ(connected, 0);
    // These calls return nothing to check; it is enough that they come back.
    link.close();
    link.exchange(nullptr);
    const uint8_t header[3] = {};
    link.header(header);

    int missingWrite = 0;
    for (const std::string& text : sink->texts()) missingWrite += text.find("Pontiro_Proc4") != std::string::npos;
    EXPECT_EQ(missingWrite, 1) << "logged once";
    // The log outlives this test, so the sink must not stay in it.
    platform::program_log().remove_sink(route);
}

TEST(PlcBlockTest, CreatedClearedStartedAndClosed) {
    PlcMemory* plc = create_plc();
    ASSERT_NE(plc, nullptr);
    EXPECT_EQ(plc->runFlag, 0);
    EXPECT_EQ(plc->state, 0);
    for (uint8_t byte : plc->data.forcedOutputs) EXPECT_EQ(byte, 0);
    // A new block has state 0, which start refuses; state 2 below is accepted.
    EXPECT_EQ(start_plc(plc), 0) << "nothing loaded";
    EXPECT_EQ(start_plc(nullptr), 0);
    store_shared(plc->state, 2);  // the scan thread reads it meanwhile
    // A count other than 0, so that the 0 after the start shows that starting clears it.
    store_shared(plc->data.scanCounter, 9);
    EXPECT_EQ(start_plc(plc), 1);
    EXPECT_EQ(plc->runFlag, 1);
    EXPECT_EQ(plc->data.scanCounter, 0);
    EXPECT_EQ(stop_plc(plc), 1);
    EXPECT_EQ(plc->runFlag, 0);
    close_plc(plc);
    close_plc(plc);  // a second close finds nothing
}

}  // namespace
}  // namespace nolvex
