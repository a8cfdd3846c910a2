// Shared set-up of the modelling and model file tests: the library open on
// "NullDevice", and a look at the objects behind the handles.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "sim3d/render/core/library.h"
#include "sim3d/render/rwl.h"

namespace rwl::testing {

class ModellingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RwOpen("NullDevice"), 1); }
    void TearDown() override {
        // A test that failed half way leaves no clump open for the next.
        while (RwClumpEnd()) {}
        while (RwModelEnd()) {}
        RwClose();
    }
    static Clump& clump(RwClump handle) {
        Clump* c = Library::get().clump(handle);
        EXPECT_NE(c, nullptr);
        static Clump none;
        return c ? *c : none;
    }
    // Vertex numbers of a polygon, from 1 as callers count them.
    static std::vector<int> numbers(const Polygon& polygon) {
        std::vector<int> out;
        for (const int i : polygon.vertices) out.push_back(i + 1);
        return out;
    }
};

// The polygon's normal by Newell's rule: counter-clockwise seen from the
// side it points to.
inline Vec3 newellNormal(const Clump& clump, const Polygon& polygon) {
    Vec3 n;
    const size_t count = polygon.vertices.size();
    for (size_t i = 0; i < count; ++i) {
        const Vec3 a = clump.vertices[static_cast<size_t>(polygon.vertices[i])].position;
        const Vec3 b = clump.vertices[static_cast<size_t>(polygon.vertices[(i + 1) % count])].position;
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return normalized(n);
}

inline Vec3 centroid(const Clump& clump, const Polygon& polygon) {
    Vec3 c;
    for (const int i : polygon.vertices) c = c + clump.vertices[static_cast<size_t>(i)].position;
    return c * (1.0f / static_cast<float>(polygon.vertices.size()));
}

}  // namespace rwl::testing
