// Feeders: an empty FEEDER names itself in its message, whatever its name
// holds; a cell file's part in a FEEDER is what it pushes, one at a time;
// the last part taken from a gravity feeder clears its count.
#include <algorithm>

#include "platform/time/clock.h"
#include "sim3d/machines/task_timeline.h"
#include "sim3d/robots/feeders.h"
#include "sim3d/robots/grasping.h"
#include "sim3d/robots/tests/robots_fixture.h"

namespace ko3d::test {
namespace {

using Feeders = RobotsFixture;

TEST_F(Feeders, AnEmptyFeederSaysSoAndPushesNothing) {
    build_ko4();
    const RwClump feeder = named_block("F%s%n1", "FEEDER", {1, 0.4f, 1}, {0.1f, 0.1f, 0.1f}, 85);
    ObjectRecord(feeder)->capacity = 0;
    EXPECT_EQ(FeederPushAction(context, feeder, 1), 0);
    ASSERT_FALSE(replies().empty());
    EXPECT_EQ(replies().back(), "LINEMSG NotPartsInFeeder");  // the key: no language file, so no conversion
    ObjectRecord(feeder)->capacity = 3;
    EXPECT_EQ(FeederPushAction(context, feeder, 1), 0);  // no template part to push
    EXPECT_EQ(replies().back(), "LINEMSG CannotPlacePart");
    EXPECT_EQ(ObjectRecord(feeder)->capacity, 3);
}

TEST_F(Feeders, AFeederPushesCopiesOfTheCellFilesPartOneAtATime) {
    build_ko4();
    const RwClump feeder = named_block("F1", "FEEDER", {0, 0.05f, 0}, {0.1f, 0.1f, 0.1f}, 87);
    koObjectData& record = *ObjectRecord(feeder);
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, 1, 0, 1, rwREPLACE);
    RwTransformClumpJoint(feeder, m, rwREPLACE);
    record.extId = 4;
    record.capacity = 2;
    // The feeder reports on its cell file's first input.
    write_cell("[DigitalI/O1]\nNumDChannels=2\nIN1=F1 1\n");
    ReadDigitalIO(context);
    context.initState = kInitSendAll;
    const DigitalChannel& input = cell_state(context).channels[1].inputs[0];
    const RwClump stock = named_block("FS", "BOX", {0, 0, 0}, {0.02f, 0.02f, 0.02f}, 88);
    ObjectRecord(stock)->extId = 11;
    RwTranslateMatrix(m, 1, 0.12f, 1, rwREPLACE);
    RwTransformClumpJoint(stock, m, rwREPLACE);
    // Loading puts it in the feeder, out of sight, as the feeder's stock.
    ASSERT_EQ(ReleaseLoadedPart(stock, context), stock);
    RunDueTasks(context, cell_state(context).robots.entries[0], platform::tick_count() + 5000);
    EXPECT_EQ(record.color, 88);
    // Settling rebuilds a box: the stock is found by its id.
    EXPECT_EQ(RwGetClumpParent(FindPartByIntID(context, 88)), feeder);
    EXPECT_EQ(FeederPushAction(context, feeder, 1), 1);
    EXPECT_EQ(record.capacity, 1);
    EXPECT_EQ(input.state, kChannelOn);
    EXPECT_NE(std::find(replies().begin(), replies().end(), "INPUT_DIGITAL 1 1 0 "), replies().end());
    const RwClump pushed = FindPartByIntID(context, 401);
    ASSERT_NE(pushed, RwClump{0});
    EXPECT_EQ(std::string(ObjectRecord(pushed)->type), "BOX");
    EXPECT_EQ(ObjectRecord(pushed)->extId, 0);  // the stock keeps its own
    RwV3d at;
    RwGetClumpOrigin(pushed, &at);
    EXPECT_NEAR(at.x, 1, 1e-4);
    // While it still sits at the exit the next one cannot come out.
    EXPECT_EQ(FeederPushAction(context, feeder, 1), 0);
    EXPECT_EQ(replies().back(), "LINEMSG CannotPlacePart");
    EXPECT_EQ(record.capacity, 1);
}

TEST_F(Feeders, GravityFeederCountsItsPartsDown) {
    const RwClump feeder = named_block("G1", "GRVFDR", {1, 0.4f, 1}, {0.1f, 0.1f, 0.1f}, 86);
    ObjectRecord(feeder)->capacity = 2;
    PartLeavesSupport(context, feeder, 0, {});
    EXPECT_EQ(ObjectRecord(feeder)->capacity, 1);
    PartLeavesSupport(context, feeder, 0, {});
    PartLeavesSupport(context, feeder, 0, {});
    EXPECT_EQ(ObjectRecord(feeder)->capacity, 0);
}

}  // namespace
}  // namespace ko3d::test
