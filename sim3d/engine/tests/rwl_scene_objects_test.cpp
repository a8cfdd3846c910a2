#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
}  // namespace ko3d::test
