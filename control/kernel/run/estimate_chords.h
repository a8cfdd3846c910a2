#pragma once
// The time and distance an estimate counts for the chords of an arc that
// moves its plane's two axes alone: each chord as the move it would have
// been, trimmed as the look-ahead trims a chord and timed as block_time
// times it.

#include <cstdint>

#include "control/kernel/interp/arc_segments.h"

// Every move of the mill costs a little more than its length at its feed.
inline constexpr double kMinutesPerMove = 0.0000943333333;

// The fixed time an estimate adds to every move: the mill's above; the
// lathe's estimate counts each move at its feed alone.
double estimate_minutes_per_move();

struct ChordTotals {
    double minutes = 0;
    double distance = 0;
};

// The chords walked one by one from the arc's start (`state` as
// arc_seg_state_init leaves it), added to `totals` chord by chord.
// `trimmed` says which of the plane's two axes the look-ahead trims.
void walk_plane_chords(const ArcSegState& state, const bool trimmed[2], double feed, double tolerance,
                       ChordTotals& totals);
// The same totals to well below a millisecond, summed at once: every chord
// but the last is as long as the first. False, with nothing added, where a
// chord may be short enough for the look-ahead to trim it or drop it: such
// chords are walked.
bool sum_plane_chords(const ArcSegState& state, const bool trimmed[2], double feed, double tolerance,
                      ChordTotals& totals);
