#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "sim3d/render/core/library.h"
#include "sim3d/render/tools/default_view.h"
#include "sim3d/render/tools/pick_report.h"
#include "sim3d/render/tools/scene_summary.h"

namespace {

// A cube of side 2 numbered as a block is (corners x fastest, then y, then
// z, minus first; faces -z, +z, top, bottom, -x, +x).
std::unique_ptr<rwl::Clump> cube(std::int32_t tag) {
    auto clump = std::make_unique<rwl::Clump>();
    clump->tag = tag;
    for (int i = 0; i < 8; ++i)
        clump->vertices.push_back({{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f}});
    const int faces[6][4] = {{2, 1, 3, 4}, {5, 6, 8, 7}, {3, 7, 8, 4}, {1, 2, 6, 5}, {1, 5, 7, 3}, {6, 2, 4, 8}};
    for (const auto& face : faces) {
        rwl::Polygon polygon;
        polygon.tag = 10 + static_cast<int>(clump->polygons.size());
        for (int n : face) polygon.vertices.push_back(n - 1);
        clump->polygons.push_back(polygon);
    }
    return clump;
}

class ScenetoolPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RwOpen("NullDevice"), 1);
        auto parent = cube(1);
        auto child = cube(2);
        child->joint = rwl::Mat4::translation(0, 4, 0);  // stacked one gap above
        child->state = rwOFF;
        child->parent = parent.get();
        parent->children.push_back(child.get());
        model = lib().adopt(std::move(parent));
        lib().adopt(std::move(child));
    }
    void TearDown() override {
        RwDestroyClump(model);
        RwClose();
    }
    static rwl::Library& lib() { return rwl::Library::get(); }
    RwClump model = 0;
};

TEST_F(ScenetoolPartsTest, InfoPrintsTheTreeWithTagsAndCounts) {
    std::ostringstream out;
    const scenetool::TreeCounts counts = scenetool::printTree(out, model);
    EXPECT_EQ(out.str(),
              "clump tag 1: 8 vertices, 6 polygons\n"
              "  clump tag 2: 8 vertices, 6 polygons (hidden)\n"
              "total: 2 clumps, 16 vertices, 12 polygons\n");
    EXPECT_EQ(counts.polygons, 12);
}

TEST_F(ScenetoolPartsTest, TheDefaultViewFramesTheWholeHierarchy) {
    RwV3d min, max;
    ASSERT_TRUE(scenetool::hierarchyBox(model, &min, &max));
    EXPECT_FLOAT_EQ(min.y, -1);
    EXPECT_FLOAT_EQ(max.y, 5);  // the child, through its joint

    // With the hidden child inside its parent, the centre pixel looks at the
    // cube's centre from above, right and in front: the ray enters by +z.
    lib().clump(model)->children[0]->joint = rwl::Mat4{};
    const RwScene scene = RwCreateScene();
    ASSERT_EQ(RwAddClumpToScene(scene, model), 1);
    const RwCamera camera = scenetool::makeDefaultCamera(model, 200, 100);
    ASSERT_NE(camera, 0u);
    std::ostringstream out;
    ASSERT_TRUE(scenetool::printPick(out, scene, camera, 100, 50));
    RwPickRecord record;
    ASSERT_EQ(RwPickScene(scene, 100, 50, camera, &record), 1);
    EXPECT_EQ(record.clump, model);
    EXPECT_EQ(RwGetPolygonTag(record.polygon), 11);
    EXPECT_NE(out.str().find("polygon 1 (from 0), tag 11\n"), std::string::npos) << out.str();
    // Every corner of the box lies inside the picture.
    RwPickRecord corner;
    ASSERT_EQ(RwPickScene(scene, 0, 0, camera, &corner), 1);
    EXPECT_EQ(corner.kind, 0);
    RwDestroyCamera(camera);
    RwDestroyScene(scene);
}

}  // namespace
