/*
 * Checks that arcs are validated, repaired, split and cut into chords correctly, both as blocks
 * built by hand and as programmed lines run through the engine. Arc builds a block, arc_validate
 * puts its result in the fixture's out list, and Chords feeds that list through the engine's
 * stages and reads the pending list. Tests that need both look at out before they call Chords. Two
 * sweeping tests compare a shortcut for the first chord with the fuller calculation, and count the
 * cases reached so that they cannot pass by skipping everything.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "control/kernel/interp/arc_segments.h"
#include "control/kernel/tests/exec_test_support.h"

namespace arc_test {

using exec_test::ArcListFixture;
constexpr double kPi = std::numbers::pi;

class ArcTest : public ArcListFixture {
protected:
    // An arc in the XY plane with an absolute centre.
    static CommandBlock* Arc(uint32_t type, Point4 start, Point4 end, Point4 centre, double resolution = 10,
                             uint32_t chords = 0) {
        // The end names X, Y and Z (0x7) but the centre only X and Y (0x3). The last argument, 20,
        // is the feed the chords are later checked for. With chords at 0 a flat arc stays whole;
        // the tests that want it cut pass 1.
        return block_new_arc(type, start, AxisPoint{end, POINT_MACHINE, 0x7}, AxisPoint{centre, POINT_MACHINE, 0x3},
                             PLANE_XY, chords, resolution, 20);
    }
    // The vector borrows the list's blocks, so its pointers are dead after blist_free_all(&out).
    std::vector<CommandBlock*> Out() const {
        std::vector<CommandBlock*> v;
        for (CommandBlock* b = out.first; b; b = b->next) v.push_back(b);
        return v;
    }
    // The chords a validated, marked arc becomes, as they reach the PENDING buffer.
    std::vector<CommandBlock*> Chords() {
        // The first stage must be drained before the second, because its output is what the
        // interpreting stage works on.
        blist_append_list(&engine->compList, &out);
        while (engine->compList.count) exec_stage_comp_out(engine);
        while (engine->interpretList.count) exec_stage_interpret(engine);
        std::vector<CommandBlock*> v;
        for (CommandBlock* b = engine->pendingList.first; b; b = b->next) v.push_back(b);
        return v;
    }
};

// A quarter turn of 90 degrees at 10 degrees a step makes 90 / 10 = 9 chords.
TEST_F(ArcTest, AQuarterCircleAtTenDegreesGivesNineChordsEndingOnTheEndPoint) {
    ASSERT_EQ(arc_validate(&out, Arc(CMD_ARC_CCW, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, 10, 1), true), 0);
    ASSERT_EQ(Out().size(), 1u);
    EXPECT_NEAR(out.first->arc.sweep, kPi / 2, 1e-12);
    EXPECT_NEAR(out.first->arc.step, 10 * kPi / 180, 1e-12);
    const auto chords = Chords();
    ASSERT_EQ(chords.size(), 9u);
    for (const CommandBlock* c : chords) {
        EXPECT_EQ(c->type, CMD_FEED_MOVE);
        EXPECT_TRUE(c->line.flags & LINE_CHORD_MARK);
        // Every chord end must lie on the unit circle itself; only the straight line between two
        // ends may cut inside it.
        EXPECT_NEAR(std::hypot(c->line.end.v[0], c->line.end.v[1]), 1.0, 1e-12);
        EXPECT_DOUBLE_EQ(c->line.feed, 20);
    }
    // These two compare exactly, not nearly: the last chord has to take the programmed end point,
    // as one reached by repeated turning would carry rounding error.
    EXPECT_EQ(chords.back()->line.end.v[0], 0.0);
    EXPECT_EQ(chords.back()->line.end.v[1], 1.0);
    EXPECT_EQ(chords[1]->line.start, chords[0]->line.end.v) << "each chord starts where the last ended";
}

// The first chord's part of a walk, found without turning the chord where
// its length makes it sure, is the one the whole walk finds: radii around
// the length the look-ahead trims away, near the origin and far from it.
TEST_F(ArcTest, TheFirstChordAloneAgreesWithTheWholeWalk) {
    int moving = 0, standing = 0;
    // A chord across the axes at 45 degrees moves each of them least.
    for (const double far : {0.0, 900.0})
        for (const double resolution : {10.0, 1.0, 0.01})
            for (const double angle : {0.0, kPi / 4 + 10 * kPi / 360})
                for (double radius = 2e-7; radius < 0.05; radius *= 1.1)
                    for (const uint32_t type : {CMD_ARC_CW, CMD_ARC_CCW}) {
                        SCOPED_TRACE(testing::Message() << far << " " << resolution << " " << angle << " " << radius);
                        // Blocks from the previous pass, including one that was skipped, have to
                        // go first, or the size check below would count them too.
                        blist_free_all(&out);
                        // The second angle is 45 + 5 = 50 degrees. At a resolution of 10 a
                        // clockwise chord then runs from 50 to 40 degrees, which lies exactly at
                        // 45 degrees across the axes. Start and end are opposite points, so each
                        // arc is a half circle.
                        const double dx = radius * std::cos(angle), dy = radius * std::sin(angle);
                        const Point4 centre{far, far, 0, 0};
                        CommandBlock* arc =
                            Arc(type, {far + dx, far + dy, 0, 0}, {far - dx, far - dy, 0, 0}, centre, resolution, 1);
                        // A tiny radius can come back as an error or as several blocks. Such a
                        // case has no single arc to walk, so it is passed over.
                        if (arc_validate(&out, arc, true) != 0 || Out().size() != 1u || Out()[0]->type != type)
                            continue;
                        ArcChordWalk whole, first;
                        ASSERT_EQ(arc_seg_walk_first_chord(out.first, 3, first),
                                  arc_seg_walk_chords(out.first, 3, whole));
                        EXPECT_EQ(first.firstMoves, whole.firstMoves);
                        EXPECT_EQ(first.arc.end.mask, whole.arc.end.mask);
                        EXPECT_EQ(first.arc.end.v, whole.arc.end.v);
                        EXPECT_EQ(first.arc.centreOffset, whole.arc.centreOffset);
                        ++(whole.firstMoves ? moving : standing);
                    }
    // The loops make 131 radii times 24 combinations, 3144 passes before any skip. These minimums
    // prove that both outcomes were really compared.
    EXPECT_GT(moving, 100);
    EXPECT_GT(standing, 4);  // chords too short to move at all were among them
}

// The inline look at a first chord decides only where the full one would
// find the same, to the bit: on every plane, near the origin and far from
// it, with centres named from the start or not, for ends that name the
// plane's axes alone (as a verify run leaves an arc it takes whole) or
// others too, and with fewer trimmed axes.
TEST_F(ArcTest, TheQuickFirstChordAgreesWithTheFullLook) {
    int decided = 0, declined = 0;
    for (const int plane : {PLANE_XY, PLANE_ZX, PLANE_YZ})
        for (const bool relativeCentre : {false, true})
            for (const bool planeAxesAlone : {true, false})
                for (const int trimmedAxes : {3, 2})
                    for (const double far : {0.0, 900.0, 2e6})
                        for (const double resolution : {10.0, 1.0, 0.01})
                            for (const double sweep : {0.02, 1.0, -3.0})
                                for (double radius = 1e-6; radius < 60; radius *= 2.9) {
                                    SCOPED_TRACE(testing::Message()
                                                 << plane << " " << planeAxesAlone << " " << trimmedAxes << " " << far
                                                 << " " << resolution << " " << sweep << " " << radius);
                                    const auto endMask =
                                        static_cast<uint8_t>(planeAxesAlone ? plane_axis_mask(plane) : 0x7);
                                    CommandBlock* arc =
                                        MarkedArc(plane, radius, 0.3, sweep, far, resolution, endMask, relativeCentre);
                                    // A combination that yields no arc is counted neither as
                                    // decided nor as declined.
                                    if (!arc) continue;
                                    FirstChord quick{}, full{};
                                    // Declining is a permitted answer, so it is counted and not
                                    // compared. Only a decision has to match the full look.
                                    if (!arc_seg_first_chord_quick(arc, trimmedAxes, quick)) {
                                        ++declined;
                                        continue;
                                    }
                                    ++decided;
                                    // Once the quick look decides, the full one must succeed as
                                    // well, otherwise there is nothing to compare it with.
                                    ASSERT_TRUE(arc_seg_first_chord_of(arc, trimmedAxes, full));
                                    EXPECT_EQ(quick.chordMask, full.chordMask);
                                    EXPECT_EQ(quick.centreOffset, full.centreOffset);
                                    EXPECT_EQ(quick.moves, full.moves);
                                }
    // Requiring plenty of both keeps the test honest: a quick look that always declined would
    // otherwise pass unnoticed.
    EXPECT_GT(decided, 200);
    EXPECT_GT(declined, 200);
}

TEST_F(ArcTest, SweepAndStepFollowTheDirection) {
    // Clockwise from (1,0) to (0,-1) is a quarter turn. The sweep stays positive and the sign of
    // the step carries the direction. The centre becomes (0,0) - (1,0) = (-1,0).
    ASSERT_EQ(arc_validate(&out, Arc(CMD_ARC_CW, {1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 0, 0}), true), 0);
    const ArcData& a = out.first->arc;
    EXPECT_NEAR(a.sweep, kPi / 2, 1e-12) << "clockwise from 0 to 270 degrees";
    EXPECT_LT(a.step, 0.0);
    EXPECT_EQ(point_kind(a.centre), POINT_INCREMENTAL) << "an arc left whole has its centre relative to its start";
    EXPECT_DOUBLE_EQ(a.centre.v[0], -1.0);
    EXPECT_DOUBLE_EQ(a.centre.v[1], 0.0);
}

TEST_F(ArcTest, AFullCircleIsSplitIntoHalvesWhenAllowed) {
    // Equal start and end mean a full turn, not an empty arc. The last argument permits the split:
    // (1,0) to (-1,0) and back. The second half's centre is 0 - (-1) = 1 from its own start.
    ASSERT_EQ(arc_validate(&out, Arc(CMD_ARC_CCW, {1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}), true), 0);
    auto arcs = Out();
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_DOUBLE_EQ(arcs[0]->arc.end.v[0], -1.0);
    EXPECT_NEAR(arcs[0]->arc.sweep, kPi, 1e-12);
    EXPECT_DOUBLE_EQ(arcs[1]->arc.start[0], -1.0);
    EXPECT_DOUBLE_EQ(arcs[1]->arc.end.v[0], 1.0);
    EXPECT_DOUBLE_EQ(arcs[1]->arc.centre.v[0], 1.0) << "relative to the second half's own start";
    blist_free_all(&out);

    ASSERT_EQ(arc_validate(&out, Arc(CMD_ARC_CCW, {1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}), false), 0);
    arcs = Out();
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_DOUBLE_EQ(arcs[0]->arc.sweep, 2 * kPi);
}

TEST_F(ArcTest, ASmallRadiusMismatchIsRepairedByAClosingLine) {
    // The start radius is 1 and the end radius 1.0015. The arc is ended on its own circle at
    // (0,1), and a line covers the remaining 0.0015, so the programmed end is still reached.
    ASSERT_EQ(arc_validate(&out, Arc(CMD_ARC_CCW, {1, 0, 0, 0}, {0, 1.0015, 0, 0}, {0, 0, 0, 0}), true), 0);
    const auto blocks = Out();
    ASSERT_EQ(blocks.size(), 2u) << "no warning below the allowed difference";
    EXPECT_NEAR(blocks[0]->arc.end.v[1], 1.0, 1e-12);
    ASSERT_EQ(blocks[1]->type, CMD_FEED_MOVE);
    EXPECT_NEAR(blocks[1]->line.end.v[1] - blocks[1]->line.start[1], 0.0015, 1e-12);
    EXPECT_EQ(blocks[1]->line.end.mask, 0x3);
}

TEST_F(ArcTest, ALargerMismatchWarnsOrStops) {
    // A difference of 0.003 is over the limit where 0.0015 was under it. The warning comes in
    // front of the two repair blocks, so it is met before the motion.
    ASSERT_EQ(arc_validate(&out, Arc(CMD_ARC_CCW, {1, 0, 0, 0}, {0, 1.003, 0, 0}, {0, 0, 0, 0}), true), 0);
    auto blocks = Out();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0]->type, CMD_MESSAGE);
    EXPECT_STREQ(blocks[0]->message.text, "Warning... Bad Arc.");
    EXPECT_EQ(blocks[0]->message.flags, MSG_WARNING | MSG_WAIT);
    EXPECT_EQ(blocks[0]->message.displayKind, 2);
    blist_free_all(&out);

    // With this flag the same arc gives one error block and no motion at all.
    ctl_set_run_flags(ctx, RUN_WARNINGS_AS_ERRORS, 1);
    ASSERT_EQ(arc_validate(&out, Arc(CMD_ARC_CCW, {1, 0, 0, 0}, {0, 1.003, 0, 0}, {0, 0, 0, 0}), true), 0);
    blocks = Out();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]->type, CMD_ERROR);
    EXPECT_EQ(blocks[0]->error.code, IERR_BAD_ARC);
    ctl_set_run_flags(ctx, RUN_WARNINGS_AS_ERRORS, 0);
}

TEST_F(ArcTest, AnArcWithoutRadiusCannotContinue) {
    // The start lies on the centre, so the radius is zero. arc_validate still returns 0: the
    // failure is reported by a block in the list, and that block keeps the original arc in
    // chained.
    CommandBlock* arc = Arc(CMD_ARC_CW, {0, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0});
    ASSERT_EQ(arc_validate(&out, arc, true), 0);
    ASSERT_EQ(Out().size(), 1u);
    EXPECT_EQ(out.first->type, CMD_ERROR);
    EXPECT_STREQ(out.first->error.text, "Bad Arc!  Unable to continue.");
    EXPECT_EQ(out.first->error.chained, arc);
}

TEST_F(ArcTest, AHelicalArcIsAlwaysCutIntoRisingChords) {
    // The chord argument is 0, yet the rise in Z forces pathMode to 1. Z climbs 1 over nine
    // chords, 1/9 each, and every chord names all three axes.
    ASSERT_EQ(arc_validate(&out, Arc(CMD_ARC_CCW, {1, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}, 10, 0), true), 0);
    EXPECT_EQ(out.first->arc.pathMode, 1u);
    const auto chords = Chords();
    ASSERT_EQ(chords.size(), 9u);
    for (const CommandBlock* c : chords) {
        EXPECT_EQ(c->line.end.mask, 0x7);
        EXPECT_NEAR(c->line.end.v[2] - c->line.start[2], 1.0 / 9, 1e-12);
    }
    EXPECT_EQ(chords.back()->line.end.v[2], 1.0);
}

TEST_F(ArcTest, AProgrammedArcRunsAsChordsToItsEndPoint) {
    // I-1 J0 is measured from the start (1,0), which puts the centre at the origin. The G0 is not
    // a feed move, so the nine counted blocks are the chords alone.
    EXPECT_EQ(RunLines({"G0 X1 Y0", "G3 X0 Y1 I-1 J0 L10 F30"}), STOP_NORMAL);
    EXPECT_EQ(StartedOf(CMD_FEED_MOVE).size(), 9u);
    EXPECT_NEAR(Position(0), 0.0, 1e-9);
    EXPECT_NEAR(Position(1), 1.0, 1e-9);
}

}  // namespace arc_test
