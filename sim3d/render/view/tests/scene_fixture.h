// Small scenes built straight on the library's objects, for the camera and
// picking tests (headless, on "NullDevice").
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "sim3d/render/core/library.h"
#include "sim3d/render/rwl.h"

namespace rwl_test {

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RwOpen("NullDevice"), 1);
        scene = lib().adopt(std::make_unique<rwl::Scene>());
        camera = RwCreateCamera(100, 100);
        ASSERT_NE(camera, 0u);
    }
    void TearDown() override {
        lib().release(scene);
        RwDestroyCamera(camera);
        RwClose();
    }

    static rwl::Library& lib() { return rwl::Library::get(); }
    rwl::Camera& cam() { return *lib().camera(camera); }

    // A clump with one polygon through the given corners, in order.
    RwClump addPolygonClump(std::initializer_list<rwl::Vec3> corners, RwClump parent = 0) {
        auto clump = std::make_unique<rwl::Clump>();
        rwl::Polygon polygon;
        for (const rwl::Vec3& corner : corners) {
            polygon.vertices.push_back(static_cast<int>(clump->vertices.size()));
            clump->vertices.push_back({corner});
        }
        clump->polygons.push_back(polygon);
        rwl::Clump* raw = clump.get();
        const RwClump handle = lib().adopt(std::move(clump));
        if (parent) {
            rwl::Clump* p = lib().clump(parent);
            raw->parent = p;
            p->children.push_back(raw);
        } else {
            rwl::Scene* s = lib().scene(scene);
            raw->scene = s;
            s->clumps.push_back(raw);
        }
        return handle;
    }

    // A 2 x 2 square at depth z square to the z axis, facing -z (the fresh
    // camera at the origin) or, when back, facing +z.
    RwClump addSquareAt(float z, bool back = false, RwClump parent = 0) {
        if (back) return addPolygonClump({{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}}, parent);
        return addPolygonClump({{-1, -1, z}, {-1, 1, z}, {1, 1, z}, {1, -1, z}}, parent);
    }

    RwPickRecord pick(int x, int y) {
        RwPickRecord record;
        EXPECT_EQ(RwPickScene(scene, x, y, camera, &record), 1);
        return record;
    }

    RwScene scene = 0;
    RwCamera camera = 0;
};

inline void expectNear(RwV3d actual, rwl::Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace rwl_test
