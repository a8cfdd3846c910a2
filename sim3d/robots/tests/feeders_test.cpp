// Feeders: an empty FEEDER names itself in its message, whatever its name
// holds; the last part taken from a gravity feeder clears its count.
#include "sim3d/robots/feeders.h"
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
