// The run's line on the networked controller: the line the displays show
// (the program window's executing line, the line readout) follows the
// controller, as it does on the simulated mill. The test drives the line
// handler as the kernel's run thread does and steps the device itself.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "control/backends/networked/backend/sc_backend.h"
#include "control/backends/networked/tests/broker_fixture.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/queue_node.h"

namespace networked {
namespace {

// One command of the program in the kernel's order: a line mark (through
// the back-end's line handler) or a move (straight onto the device's queue).
struct Command {
    int32_t line = -1;
    SCQueueItem* move = nullptr;
    QueueNode node;
};

using RunLine = testing::DeviceOnContext;

TEST_F(RunLine, TheShownLineFollowsTheLineTheControllerExecutes) {
    SCQueueItem toX, downZ;
    toX.kind = SC_ITEM_RAPID;
    toX.end[0] = 0.5;
    downZ.kind = SC_ITEM_FEED;
    downZ.feed = 40;
    downZ.end[0] = 0.5, downZ.end[2] = -0.1;
    std::vector<Command> program(5);
    program[0].line = 3, program[1].move = &toX, program[2].line = 6, program[3].move = &downZ, program[4].line = 8;

    device->SetModeBit(SC_MODE_STREAMING, true);
    for (Command& c : program) {
        if (c.move) {
            ASSERT_TRUE(device->EnqueueCommand(c.move));
            continue;
        }
        c.node.block = block_new_line("", c.line, 1, 0);
        ASSERT_EQ(sc_line_handler(&ctx, &c.node, HM_SEND), 1);
    }
    ASSERT_TRUE(device->EnqueueEndMarker());

    struct Shown {
        int32_t line;
        double x, z;
    };
    std::vector<Shown> shown;
    std::vector<int32_t> whileMoving;
    std::size_t current = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (current < program.size() && std::chrono::steady_clock::now() < deadline) {
        device->Step();
        Command& c = program[current];
        if (c.move) {
            whileMoving.push_back(ctx.line.load());
            if (device->TakeCompletion()) ++current;
        } else if (sc_line_handler(&ctx, &c.node, HM_POLL)) {
            sc_line_handler(&ctx, &c.node, HM_STOP);
            double p[4] = {};
            uint8_t changed = 0;
            ASSERT_TRUE(device->ReadPositions(p, changed));
            shown.push_back({ctx.line.load(), p[0], p[2]});
            ++current;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    device->SetModeBit(SC_MODE_STREAMING, false);
    for (Command& c : program) block_free(c.node.block);

    ASSERT_EQ(shown.size(), 3u) << "every line mark was reached";
    EXPECT_EQ(shown[0].line, 3);
    EXPECT_EQ(shown[1].line, 6);
    EXPECT_NEAR(shown[1].x, 0.5, 1e-4) << "line 7 shows once the controller finished line 4's move";
    EXPECT_EQ(shown[2].line, 8);
    EXPECT_NEAR(shown[2].z, -0.1, 1e-4);
    EXPECT_EQ(ctx.pass.load(), 1);
    ASSERT_FALSE(whileMoving.empty());
    EXPECT_EQ(whileMoving.front(), 3) << "the line of the move the controller executes";
    EXPECT_EQ(whileMoving.back(), 6);
}

}  // namespace
}  // namespace networked
