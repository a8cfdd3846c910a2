// What the hardware back-ends share: command numbering, queue rings and
// map lines read from the settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "control/backends/shared/device_ring.h"
#include "control/backends/shared/hw_routines.h"
#include "control/backends/shared/io_map.h"
#include "control/kernel/settings_service.h"
#include "platform/profile/profile.h"

namespace {

TEST(HwRoutines, CommandNumbersRestartPastTheLimitWithTheResetMark) {
    HwBackendRecord record;
    QueueNode first, second, third;
    EXPECT_EQ(hw_next_command_number(record, &first), 1u);
    EXPECT_EQ(first.flags & kNodeNumberReset, 0u);
    record.commandCounter = 0x70000001;
    EXPECT_EQ(hw_next_command_number(record, &second), 1u);
    EXPECT_NE(second.flags & kNodeNumberReset, 0u);
    EXPECT_EQ(hw_next_command_number(record, &third), 2u);
    EXPECT_EQ(third.flags & kNodeNumberReset, 0u);
}

TEST(HwRoutines, CloseDeletesTheDeviceOnce) {
    ControlContext ctx;
    hw_ctl_alloc_record(&ctx);
    int deleted = 0;
    hw_record(&ctx)->device = &deleted;
    hw_record(&ctx)->deleteDevice = [](void* device) { ++*static_cast<int*>(device); };
    EXPECT_EQ(hw_ctl_close(&ctx), 1);
    EXPECT_EQ(hw_ctl_close(&ctx), 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(hw_record(&ctx)->device, nullptr);
}

TEST(HwRoutines, RingKeepsOneSlotFreeAndFreesItsStorage) {
    DeviceRing<int> ring(3);
    EXPECT_TRUE(ring.Push(1));
    EXPECT_TRUE(ring.Push(2));
    EXPECT_FALSE(ring.Push(3));
    EXPECT_EQ(ring.At(1), 2);
    ring_free(ring);
    EXPECT_EQ(ring.count, 0);
    EXPECT_FALSE(ring.Push(4));
}

TEST(HwRoutines, MapLinesOfTheCurrentSection) {
    char pattern[] = "/tmp/iomap-test-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    std::ofstream(folder / "Machine.ini") << "[NMConfig]\nOutMap0=0 0 1 2 3\nOutMap7=2 0 9\nOutMap3=510 0 7 8 9\n";
    app_settings().SetLayerPaths((folder / "Machine.ini").string(), (folder / "Machine.cfg").string());
    int32_t map[kIoMapEntries] = {};
    {
        SettingSectionScope section("NMConfig");
        load_io_map("OutMap", map);
    }
    EXPECT_EQ(map[0], 1);
    EXPECT_EQ(map[1], 2);
    EXPECT_EQ(map[2], 9);  // a later line overwrites
    EXPECT_EQ(map[510], 7);
    EXPECT_EQ(map[511], 8);
    platform::profile_cache_clear();
    std::filesystem::remove_all(folder);
}

}  // namespace
