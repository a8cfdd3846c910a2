/*
 * Runs the object lookups over a real scene of the scene library instead of a plain list. Each
 * test adopts empty clumps, attaches records as their user data and may hang clumps below others,
 * then compares what the lookups and the two scene walks return. The library must be open before a
 * scene or clump is made, and the walker replaces the list that the base fixture installed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sim3d/engine/object_lookup.h"
#include "sim3d/engine/rwl_scene_objects.h"
#include "sim3d/engine/tests/engine_fixture.h"
#include "sim3d/render/core/library.h"

namespace ko3d::test {
namespace {

// Lookups through the scene library: the records are the clumps' user data.
class RwlLookup : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_EQ(RwOpen("NullDevice"), 1);
        engine().sceneObjects = &objects;
        context.scene = RwCreateScene();
    }
    void TearDown() override {
        RwClose();
        EngineFixture::TearDown();
    }
    // The clump is given the address of the record, so the caller's record has to live as long as
    // lookups may read it. A null pointer makes a clump without a record, which the walks have to
    // pass over.
    RwClump add(koObjectData* data) {
        const RwClump clump = rwl::Library::get().adopt(std::make_unique<rwl::Clump>());
        RwSetClumpData(clump, data);
        RwAddClumpToScene(context.scene, clump);
        return clump;
    }

    RwlSceneObjects objects;
};

TEST_F(RwlLookup, WalksTheScenesClumpsAndTheirRecords) {
    koObjectData robot;
    robot.intId = 3;
    robot.extId = 30;
    koObjectData station;
    station.intId = 4;
    std::snprintf(station.type, sizeof station.type, "STATION");
    add(nullptr);  // a clump without a record
    const RwClump robotClump = add(&robot);
    add(&station);
    EXPECT_EQ(FindObjectByIntID(context, 3), robotClump);
    EXPECT_EQ(FindObjectByExtID(context, 30), robotClump);
    EXPECT_EQ(FindObjectByIntID(context, 4), 0u);
    EXPECT_EQ(GetNewIntID(context), 1);
}

// The can hangs on the box and the box on the table, so a walk over top-level clumps alone meets
// only the table.
TEST_F(RwlLookup, InternalIdsReachPartsHangingBelowOtherObjects) {
    koObjectData table, box, can;
    table.intId = 1;
    box.intId = 2;
    can.intId = 3;
    can.extId = 33;
    const RwClump tableClump = add(&table);
    const RwClump boxClump = add(&box), canClump = add(&can);
    RwAddChildToClump(tableClump, boxClump);
    RwAddChildToClump(boxClump, canClump);
    EXPECT_EQ(FindObjectByIntID(context, 2), boxClump);
    EXPECT_EQ(FindObjectByIntID(context, 3), canClump);
    // Ids 1, 2 and 3 are taken, two of them by hanging parts. Counting only the top level would
    // give 2, an id the box already has.
    EXPECT_EQ(GetNewIntID(context), 4);
    std::vector<RwClump> tops, trees;
    objects.for_each(context.scene, [&](RwClump c, koObjectData*) { tops.push_back(c); });
    objects.for_each_in_trees(context.scene, [&](RwClump c, koObjectData*) { trees.push_back(c); });
    EXPECT_EQ(tops, std::vector<RwClump>{tableClump});
    EXPECT_EQ(trees, (std::vector<RwClump>{tableClump, boxClump, canClump}));
    EXPECT_TRUE(host.boxes.empty());
}

}  // namespace
}  // namespace ko3d::test
