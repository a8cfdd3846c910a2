// What the hardware back-ends share: command numbering, queue rings and
// map lines read from the settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "control/backends/shared/device_ring.h"
#include "control/backends/shared/hw_direct_move.h"
#include "control/backends/shared/hw_routines.h"
#include "control/backends/shared/io_map.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/settings_service.h"
#include "platform/profile/profile.h"

namespace {

// The mark belongs on the node that gets 1 after a restart, not on the very first command nor on
// the one after the restart, so each call gets its own node.
TEST(HwRoutines, CommandNumbersRestartPastTheLimitWithTheResetMark) {
    HwBackendRecord record;
    QueueNode first, second, third;
    EXPECT_EQ(hw_next_command_number(record, &first), 1u);
    EXPECT_EQ(first.flags & kNodeNumberReset, 0u);
    // Placing the counter here by hand spares issuing some 1.9 billion commands.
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
    // The counter doubles as the device: the deleter gets its address and adds one, so a second
    // deletion would show as 2.
    hw_record(&ctx)->device = &deleted;
    hw_record(&ctx)->deleteDevice = [](void* device) { ++*static_cast<int*>(device); };
    EXPECT_EQ(hw_ctl_close(&ctx), 1);
    EXPECT_EQ(hw_ctl_close(&ctx), 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(hw_record(&ctx)->device, nullptr);
}

// A direct move starts where the axes stand; soft limits only bind a homed machine.
TEST(HwRoutines, DirectMovesSkipTinyStepsAndStayInsideTheSoftLimits) {
    // Bit i of moving stands for axis i, so 0x1 is X alone. The context has three axes; the fourth
    // entry of end is expected to be 0.
    struct Case {
        const char* what;
        bool limitsOn;
        int axisLimit;
        double startX;
        double target[4];
        uint8_t moving;
        double end[4];
    };
    // Y stands at 1 and minDist is 0.001: a target of 1.0005 is 0.0005 away, so Y keeps 1 and its
    // bit stays clear. With limits on, X from 10 to 15 is cut to 10, which leaves no distance to
    // move.
    const Case cases[] = {
        {"a step under the smallest distance stays", false, 4, 0, {5, 1.0005, 0, 0}, 0x1, {5, 1, 0, 0}},
        {"past the limit without a homed machine", false, 4, 0, {20, 1, 0, 0}, 0x1, {20, 1, 0, 0}},
        {"past the limit is pulled back onto it", true, 4, 0, {20, 1, 0, 0}, 0x1, {10, 1, 0, 0}},
        {"from the limit outward nothing moves", true, 4, 10, {15, 1, 0, 0}, 0x0, {10, 1, 0, 0}},
        {"axes past the card's stay", false, 1, 0, {5, 4, 3, 0}, 0x1, {5, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlContext ctx;
        ctx.axisCount = 3;
        ctx.axes = std::make_unique<AxisState[]>(3);
        ctx.minDist = 0.001;
        for (int i = 0; i < 3; ++i) {
            ctx.axes[i].softLimitNeg = -10;
            ctx.axes[i].softLimitPos = 10;
        }
        ctx.axes[0].position = c.startX;
        ctx.axes[1].position = 1;
        // Both flags go on or off together, so the cases don't show what either does alone.
        ctl_set_run_flags(&ctx, RUN_SOFT_LIMITS | RUN_HOMED, c.limitsOn ? 1 : 0);
        const HwDirectMove move = hw_plan_direct_move(&ctx, c.target, c.axisLimit, 1e-6);
        EXPECT_EQ(move.moving, c.moving);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(move.end[i], c.end[i], 1e-9) << "axis " << i;
    }
}

// A ring of size 3 takes two entries, as the free slot tells full from empty. Once freed, it
// refuses a push.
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
        // load_io_map gets only the key prefix; the section comes from this scope.
        SettingSectionScope section("NMConfig");
        load_io_map("OutMap", map);
    }
    // A line's first number is the entry where its values, from the third number on, begin:
    // OutMap0 puts 1, 2 and 3 on entries 0 to 2, then OutMap7 puts 9 on entry 2.
    EXPECT_EQ(map[0], 1);
    EXPECT_EQ(map[1], 2);
    EXPECT_EQ(map[2], 9);  // a later line overwrites
    EXPECT_EQ(map[510], 7);
    EXPECT_EQ(map[511], 8);
    platform::profile_cache_clear();
    std::filesystem::remove_all(folder);
}

}  // namespace
