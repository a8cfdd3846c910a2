/*
 * Checks plane vectors, tolerances, transforms and the pointer list against small values worked
 * out by hand. The tolerances are set through free functions and outlive a test, so the test that
 * changes them puts them back. Transforms are built, combined in place and then applied to a
 * point, which shows the order of the steps. The list test compares the count of live nodes before
 * and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "control/kernel/core/geometry.h"
#include "control/kernel/core/ptr_list.h"

namespace geometry_test {

constexpr double kPi = std::numbers::pi;

// The angle runs counter-clockwise from a to b over a full turn, so (1,0) to (0,-1) is 270 degrees
// and not 90. Lengths do not matter: (0,2) to (-3,0) is still a quarter turn.
TEST(GeometryTest, AngleBetweenCoversTheWholeTurn) {
    struct Case {
        Vec2 a, b;
        double angle;
    };
    const Case cases[] = {
        {{1, 0}, {0, -1}, 3 * kPi / 2}, {{1, 0}, {1, 0}, 0.0},      {{1, 0}, {-1, 0}, kPi},
        {{1, 0}, {0, 1}, kPi / 2},      {{0, 2}, {-3, 0}, kPi / 2}, {{1, 1}, {1, -1}, 3 * kPi / 2},
    };
    for (const Case& c : cases) EXPECT_NEAR(vec2_angle_between(c.a, c.b), c.angle, 1e-12);
}

TEST(GeometryTest, NormalizeRefusesVectorsWithinTheTolerance) {
    Vec2 out{7, 7};
    EXPECT_FALSE(vec2_normalize({0.0000001, 0}, out));
    EXPECT_EQ(out.x, 7);  // untouched
    ASSERT_TRUE(vec2_normalize({3, 4}, out));
    EXPECT_NEAR(out.x, 0.6, 1e-15);
    EXPECT_NEAR(out.y, 0.8, 1e-15);
}

TEST(GeometryTest, SetToleranceKeepsTheDerivedRatio) {
    const double old_t = geo_tolerance(), old_d = geo_derived_tolerance();
    // The checks count on a derived tolerance ten times the base one at entry: 0.00005 * 10 =
    // 0.0005.
    geo_set_tolerance(0.00005);
    EXPECT_DOUBLE_EQ(geo_derived_tolerance(), 0.0005);
    EXPECT_DOUBLE_EQ(geo_tolerance_hundredth(), 0.0000005);
    // The factor applies to the base tolerance, so the result is again 0.00005 * 10 and not 0.0005
    // * 10.
    geo_scale_tolerance(10);
    EXPECT_DOUBLE_EQ(geo_derived_tolerance(), 0.0005);
    geo_set_tolerance(old_t);
    geo_scale_tolerance(old_d / old_t);
    EXPECT_DOUBLE_EQ(geo_derived_tolerance(), old_d);
}

TEST(GeometryTest, RotationAboutAnOffsetAxis) {
    Mat34 m = mat_identity();
    // The axis runs along Z through (1,0,0). The point (2,0,0) lies (1,0,0) away from it; a
    // quarter turn makes that (0,1,0), and adding the axis point back gives (1,1,0).
    mat_rotation_angle(m, {1, 0, 0}, {0, 0, 1}, kPi / 2);
    const Vec3 p = mat_apply({2, 0, 0}, m);
    EXPECT_NEAR(p[0], 1, 1e-12);
    EXPECT_NEAR(p[1], 1, 1e-12);
    EXPECT_NEAR(p[2], 0, 1e-12);

    Mat34 untouched = mat_translation({1, 2, 3});
    const Mat34 before = untouched;
    // An axis of zero length gives no direction to turn about, so the matrix must stay as it was.
    mat_rotation_angle(untouched, {0, 0, 0}, {0, 0, 0}, 1.0);
    EXPECT_EQ(untouched, before);
}

TEST(GeometryTest, MatrixProductAppliesSecondAfterFirstEvenInPlace) {
    Mat34 m = mat_scaling({0, 0, 0}, 2, 2, 2);
    mat_postmultiply(m, mat_translation({1, 0, 0}));  // scale, then move
    Vec3 p = mat_apply({1, 1, 1}, m);
    EXPECT_EQ(p, (Vec3{3, 2, 2}));

    Mat34 n = mat_scaling({0, 0, 0}, 2, 2, 2);
    mat_premultiply(n, mat_translation({1, 0, 0}));  // move, then scale
    p = mat_apply({1, 1, 1}, n);
    EXPECT_EQ(p, (Vec3{4, 2, 2}));

    // Scaling is about the given centre: x becomes 1 + (2 - 1) * 3 = 4, and the factors of 1 leave
    // y and z at 5.
    const Mat34 s = mat_scaling({1, 1, 1}, 3, 1, 1);
    EXPECT_EQ(mat_apply({2, 5, 5}, s), (Vec3{4, 5, 5}));
}

TEST(PtrListTest, InsertRemoveAndCount) {
    const int64_t nodes_before = list_live_nodes();
    PtrList* list = list_new();
    int a = 1, b = 2, c = 3;
    list_append(list, &a);
    list_append(list, &c);
    list_insert_before(list, list_find(list, &c), &b);
    std::vector<int> seen;
    list_for_each(list, [&](void* d) { seen.push_back(*static_cast<int*>(d)); });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list->count, 3u);

    EXPECT_TRUE(list_remove_data(list, &b));
    EXPECT_FALSE(list_remove_data(list, &b));
    EXPECT_EQ(list_remove_last(list), &c);
    EXPECT_EQ(list_remove_first(list), &a);
    EXPECT_EQ(list->first, nullptr);
    EXPECT_EQ(list->last, nullptr);
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(list_remove_first(list), nullptr);
    list_append(list, &a);
    // The list still holds one node here, and deleting the list must release it. The data are
    // local variables, so the list must not free them.
    list_delete(list);
    EXPECT_EQ(list_live_nodes(), nodes_before);
}

}  // namespace geometry_test
