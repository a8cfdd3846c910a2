/*
 * Tests a 512-bit set, the plane-to-axis tables and the move limit checks with inputs small enough
 * to work out by hand. Each test builds its own data, so none depends on another having run. The
 * straight-move and arc tests start from a box with the same range on every axis. The arc test
 * then narrows one axis so that a single point of the path decides the result.
 */
#include <array>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "control/kernel/core/bitset512.h"
#include "control/kernel/interp/limit_checks.h"
#include "control/kernel/core/plane_tables.h"

namespace {

// The run thread switches outputs while the operator switches others of the
// same word: no switch may undo another's.
TEST(BitSet512, BitsSwitchedAtOnceFromSeveralThreadsAreAllKept) {
    BitSet512 set;
    std::vector<std::thread> threads;
    // Four threads switch neighbouring bits of word 0. If a switch read the word, changed it and
    // stored it in separate steps, a stale copy could wipe out another thread's bit and the result
    // would fall short of 0xF.
    for (int bit = 0; bit < 4; ++bit)
        threads.emplace_back([&set, bit] {
            for (int i = 0; i < 20000; ++i) set.Set(bit, i % 2 == 0);
            // The loop's last pass has i = 19999, which is odd and clears the bit, so this call is
            // what leaves it set.
            set.Set(bit, true);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(set.Word(0), 0xFu);
}

TEST(BitSet512, BitsLandInTheirWords) {
    BitSet512 set;
    EXPECT_TRUE(set.IsEmpty());
    set.Set(511, true);
    // 511 = 15 * 32 + 31, the top bit of the last word.
    EXPECT_EQ(set.words[15], 0x80000000u);
    set.Set(0, true);
    set.Set(33, true);
    EXPECT_EQ(set.words[0], 1u);
    // 33 = 32 + 1, so bit 1 of the second word, value 2.
    EXPECT_EQ(set.words[1], 2u);
    set.Set(512, true);  // outside the set: ignored
    set.Set(-1, true);
    EXPECT_FALSE(set.Test(512));
    set.Set(33, false);
    EXPECT_FALSE(set.Test(33));
    BitSet512 other;
    other.Set(0, true);
    other.Set(7, true);
    BitSet512 both, either;
    // Here set holds bits 0 and 511 and other holds 0 and 7: And leaves only 0, Xor leaves 7 and
    // 511.
    both.And(set, other);
    either.Xor(set, other);
    EXPECT_TRUE(both.Test(0));
    EXPECT_FALSE(both.Test(7));
    EXPECT_TRUE(either.Test(7) && either.Test(511) && !either.Test(0));
    EXPECT_FALSE(set.Equals(other));
    other.Copy(set);
    EXPECT_TRUE(other.Equals(set));
    set.Clear();
    EXPECT_TRUE(set.IsEmpty());
}

TEST(PlaneTables, AxesOfEachPlane) {
    struct Case {
        int plane, mask, first, second;
    };
    // The mask has one bit per axis, but first and second are not in ascending order: plane 1 has
    // mask 5 (axes 0 and 2) and takes axis 2 first.
    for (const Case& c : {Case{0, 3, 0, 1}, Case{1, 5, 2, 0}, Case{2, 6, 1, 2}}) {
        EXPECT_EQ(plane_axis_mask(c.plane), c.mask);
        EXPECT_EQ(plane_first_axis(c.plane), c.first);
        EXPECT_EQ(plane_second_axis(c.plane), c.second);
    }
    const double values[4] = {1, 2, 3, 4};
    double out[2];
    plane_project(1, values, out);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 1);
}

LimitBox Box(double low, double high) {
    LimitBox box{};
    for (auto& axis : box) axis = {low, high};
    return box;
}

struct MoveCase {
    const char* name;
    std::array<double, 3> start, end;
    uint32_t flags;
    int violates;
    std::array<double, 3> clipped;
};

TEST(LimitChecks, StraightMovesAgainstTheBox) {
    const LimitBox box = Box(-1, 4);
    // The low three flag bits select axes and 0x10 asks for clipping. Clipping shortens the whole
    // move: {5, 2.5} against a limit of 4 is scaled by 4/5 to {4, 2}, which keeps its direction.
    const MoveCase cases[] = {
        {"inside", {0, 0, 0}, {3, 3, 3}, 0x7, 0, {3, 3, 3}},
        {"exactly on the limit", {0, 0, 0}, {4, -1, 0}, 0x7, 0, {4, -1, 0}},
        {"beyond, not clipped", {0, 0, 0}, {5, 0, 0}, 0x7, 1, {5, 0, 0}},
        {"beyond, clipped with the others scaled", {0, 0, 0}, {5, 2.5, 0}, 0x17, 1, {4, 2, 0}},
        {"axis not in the mask", {0, 0, 0}, {0, 9, 0}, 0x5, 0, {0, 9, 0}},
        {"negative side", {0, 0, 0}, {0, 0, -3}, 0x14, 1, {0, 0, -1}},
        // An axis already outside while the others move: clipping never
        // lengthens the move.
        {"standing axis outside", {-3, 0, 0}, {-3, 1, 0}, 0x17, 1, {-3, 1, 0}},
    };
    for (const auto& c : cases) {
        // The check may rewrite the end point in place, so every case gets a fresh copy.
        double end[4] = {c.end[0], c.end[1], c.end[2], 0};
        const double start[4] = {c.start[0], c.start[1], c.start[2], 0};
        EXPECT_EQ(limits_check_move(start, end, box, c.flags), c.violates) << c.name;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(end[i], c.clipped[i], 1e-12) << c.name << " axis " << i;
    }
}

TEST(LimitChecks, ArcsTestTheQuadrantPointsTheySweep) {
    // The offset runs from the start to the centre: 1 - 1 = 0, a half circle of radius 1 about the
    // origin.
    const double start[3] = {1, 0, 0}, end[3] = {-1, 0, 0}, offset[3] = {-1, 0, 0};
    LimitBox box = Box(-2, 2);
    EXPECT_EQ(arc_limits_check(start, end, offset, 1, true, box, 0x3), 0);
    // Counter-clockwise the half circle passes (0, 1); clockwise (0, -1).
    box[1] = {-2, 0.5};
    EXPECT_EQ(arc_limits_check(start, end, offset, 1, true, box, 0x3), 1);
    EXPECT_EQ(arc_limits_check(start, end, offset, 1, false, box, 0x3), 0);
    box[1] = {-0.5, 2};
    EXPECT_EQ(arc_limits_check(start, end, offset, 1, true, box, 0x3), 0);
    EXPECT_EQ(arc_limits_check(start, end, offset, 1, false, box, 0x3), 1);
    // The given radius counts only with its flag.
    box = Box(-2, 2);
    // A radius of 3 reaches y = 3, past the limit of 2; without the flag the radius of 1 from the
    // offset is used and the arc fits.
    EXPECT_EQ(arc_limits_check(start, end, offset, 3, true, box, 0x3 | LIMIT_GIVEN_RADIUS), 1);
    EXPECT_EQ(arc_limits_check(start, end, offset, 3, true, box, 0x3), 0);
    // The end point itself outside.
    const double far[3] = {-1, 0, 5};
    EXPECT_EQ(arc_limits_check(start, far, offset, 1, true, box, 0x7), 1);
}

}  // namespace
