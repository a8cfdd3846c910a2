// The library opened on "NullDevice" around each test, and small clumps
// built straight on the objects (no modelling needed).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "sim3d/render/core/library.h"
#include "sim3d/render/rwl.h"

namespace rwl::api_test {

constexpr float kNear = 1e-5f;

inline void expectNear(RwV3d a, RwV3d b) {
    EXPECT_NEAR(a.x, b.x, kNear);
    EXPECT_NEAR(a.y, b.y, kNear);
    EXPECT_NEAR(a.z, b.z, kNear);
}

inline RwV3d pointThrough(RwMatrix m, RwV3d p) {
    RwV3d out;
    EXPECT_EQ(RwTransformPoint(&p, m, &out), 1);
    return out;
}

class ApiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RwOpen("NullDevice"), 1);
        Library::get().lastError = rwNOERROR;
    }
    void TearDown() override { RwClose(); }

public:
    static RwClump makeClumpOf(std::int32_t tag) {
        auto clump = std::make_unique<Clump>();
        clump->tag = tag;
        return Library::get().adopt(std::move(clump));
    }

protected:
    static RwClump makeClump() { return makeClumpOf(0); }
    static Clump& object(RwClump handle) { return *Library::get().clump(handle); }
    static int addVertex(RwClump clump, float x, float y, float z, float u = 0, float v = 0) {
        Vertex vertex;
        vertex.position = {x, y, z};
        vertex.u = u;
        vertex.v = v;
        object(clump).vertices.push_back(vertex);
        return static_cast<int>(object(clump).vertices.size());
    }
    // A polygon by vertex numbers from 1, as callers number them.
    static void addPolygon(RwClump clump, std::initializer_list<int> numbers, std::int32_t tag = 0) {
        Polygon polygon;
        for (int n : numbers) polygon.vertices.push_back(n - 1);
        polygon.tag = tag;
        object(clump).polygons.push_back(polygon);
    }
    // The call answered failure with this last error (cleared for the next check).
    static void expectFailure(int result, int error) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(RwGetError(), error);
        Library::get().lastError = rwNOERROR;
    }
};

}  // namespace rwl::api_test
