#pragma once
// Arcs: every arc the interpreter makes is validated here before it enters
// the PARSE buffer (radii compared, a small mismatch repaired, sweep and
// angular step computed, full circles split into halves, helical arcs marked
// for chords), and at the transform stage a marked arc becomes a sequence
// that emits it as chords, one feed move per step and per call.

#include <cmath>
#include <cstdint>

#include "control/kernel/core/block_list.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/plane_tables.h"

struct ExecEngine;

// Appends the arc (or its two halves), a warning when the radii differ too
// much, and a closing line when its end had to be moved. 0, or 1024 when a
// block could not be made. The arc is always taken over.
int32_t arc_validate(BlockList* out, CommandBlock* arc, bool maySplit);
// Step, sweep and centre form of an arc made by cutter compensation.
void arc_prepare_steps(CommandBlock* arc);

// An unmarked arc unchanged; a marked one replaced by its chord sequence.
CommandBlock* transform_arc(ExecEngine* engine, CommandBlock* arc);

struct ArcSegState {
    CommandBlock* arc = nullptr;  // owned
    double centre[2] = {};        // in the plane, absolute
    double radius[2] = {};        // centre to the current point
    int first = 0, second = 1;    // the plane's axes
    uint8_t helicalAxes = 0;
    uint8_t chordMask = 0;        // plane axes and helical axes
    int32_t remaining = 0;        // chords still to emit
    double cosine = 1, sine = 0;  // of the step
    double increment[4] = {};     // per chord, helical axes
    Point4 previous{};            // where the next chord starts
    bool firstEmitted = false;    // the first chord (which carries the arc) is out
};

// The arc has a sweep and a step to cut it by.
inline bool arc_seg_cuttable(const ArcData& a) {
    return std::fabs(a.step) > 0.0 && std::isfinite(a.sweep) && std::isfinite(a.step);
}
// Null when the arc has no sweep to cut or memory runs out.
ArcSegState* arc_seg_state_new(CommandBlock* arc);
// The state of a cuttable arc at its start, in place; the state does not
// free the arc.
void arc_seg_state_init(ArcSegState& state, CommandBlock* arc);
// Frees the state and the arc it holds.
void arc_seg_state_free(ArcSegState* state);
// Turns the radius on by one step: the next chord ends at centre + radius.
inline void arc_seg_turn(ArcSegState* s) {
    const double x = s->radius[0], y = s->radius[1];
    s->radius[0] = x * s->cosine - y * s->sine;
    s->radius[1] = x * s->sine + y * s->cosine;
}

// The end of the next chord (the arc's end for the last one); false when it
// was the last. Inline: an estimate walks every chord of every arc.
inline bool arc_seg_next_chord(ArcSegState* s, AxisPoint& end) {
    const ArcData& a = s->arc->arc;
    end = a.end;
    end.mask = s->chordMask;
    if (--s->remaining <= 0) return false;  // the last chord ends exactly on the end point
    arc_seg_turn(s);
    end.v[s->first] = s->centre[0] + s->radius[0];
    end.v[s->second] = s->centre[1] + s->radius[1];
    if (s->helicalAxes)
        for (int k = 0; k < 4; ++k)
            if (s->helicalAxes & (1u << k)) end.v[k] = a.end.v[k] - s->remaining * s->increment[k];
    return true;
}
// The axes besides the plane's that an arc's chords climb along: given, and
// moving farther than the smallest distance.
uint8_t arc_seg_helical_axes(const ArcData& arc);
// A marked arc whose chords an estimate (`estimating`), or a verify run that
// draws nothing, can take at its start instead of queueing them: only plane and linear axes
// move, and its chords can be cut.
bool arc_chords_countable(const ExecEngine* engine, CommandBlock* arc);
// What the chords of a marked arc leave when the arc is taken whole: the arc
// its first chord carries, whether that chord moves at all after the
// look-ahead trims it (a chord that moves nothing is dropped), and per axis
// the end of the last chord that moves it. Chords are trimmed on the first
// `trimmedAxes` axes, as trim_standing_axes trims them.
struct ArcChordWalk {
    ChordArcData arc{};
    bool firstMoves = false;
    uint8_t moved = 0;  // the axes some chord moves
    Point4 lastEnd{};   // on the axes of `moved`
};
// What the first chord of a marked arc carries, for a caller that records
// the arc taken whole at its start and needs nothing of its end: the axes
// its chords move, the centre's offsets from the start on the plane's axes
// (0 on the others), and whether that chord moves once the look-ahead trims
// it. It costs no sine or cosine where the chord is surely long enough.
// (Filled whole by a walk that succeeds: no initial values to write twice.)
struct FirstChord {
    uint8_t chordMask;
    Point4 centreOffset;
    bool moves;
};
// The arc's centre on `axis`, absolute: a centre named from the start has
// the start added. The quick and the full look at a first chord both take
// it from here, so that they agree to the bit.
inline double arc_seg_centre_on(const ArcData& a, int axis) {
    return a.centre.v[axis] + (point_kind(a.centre) == POINT_INCREMENTAL ? a.start[axis] : 0.0);
}

// The full look at the first chord; arc_seg_first_chord below tries the
// quick one first.
bool arc_seg_first_chord_of(const CommandBlock* arc, int trimmedAxes, FirstChord& first);

// The common arc decided inline, where the full look would find the same:
// on its plane's two axes alone, both trimmed, cut in three chords or more
// (and fewer than the cap on chords), each of which changes one axis by far
// more than the look-ahead trims, near enough to the origin for rounding not
// to count. The chord is then surely kept. False, with `first` untouched,
// when the full look must decide. Every recorded arc of a verify run comes
// here.
[[gnu::always_inline]] inline bool arc_seg_first_chord_quick(const CommandBlock* arc, int trimmedAxes,
                                                             FirstChord& first) {
    constexpr double kQuickSureChange = 1.1e-5;  // the full test needs about 2.5e-6
    constexpr double kQuickFarthest = 1e6;       // its rounding allowance stays under 1e-6
    constexpr double kQuickMostChords = 1e5;     // the cap on chords (1e6) is far
    const ArcData& a = arc->arc;
    const int plane = static_cast<int>(a.plane);
    const int i = plane_first_axis(plane), j = plane_second_axis(plane);
    const auto planeMask = static_cast<uint8_t>(plane_axis_mask(plane));
    if ((a.end.mask & ~planeMask & 0xF) || i >= trimmedAxes || j >= trimmedAxes) return false;
    const double step = std::fabs(a.step), sweep = std::fabs(a.sweep);
    // Also false for a step or sweep that is not finite.
    if (!(step > 0.0 && step <= 1.0 && sweep >= 3.0 * step && sweep <= kQuickMostChords * step)) return false;
    const double ci = arc_seg_centre_on(a, i), cj = arc_seg_centre_on(a, j);
    const double ri = std::fabs(a.start[i] - ci), rj = std::fabs(a.start[j] - cj);
    if (!((ri > rj ? ri : rj) * step > kQuickSureChange)) return false;
    if (!(std::fabs(ci) + std::fabs(cj) + ri + rj < kQuickFarthest)) return false;
    first.chordMask = planeMask;
    // The axis normal to the plane and the fourth have no offset.
    first.centreOffset[3 - i - j] = 0.0;
    first.centreOffset[3] = 0.0;
    first.centreOffset[i] = ci - a.start[i];
    first.centreOffset[j] = cj - a.start[j];
    first.moves = true;
    return true;
}

// False when the arc cannot be cut.
[[gnu::always_inline]] inline bool arc_seg_first_chord(const CommandBlock* arc, int trimmedAxes, FirstChord& first) {
    return (arc && arc_seg_first_chord_quick(arc, trimmedAxes, first)) ||
           arc_seg_first_chord_of(arc, trimmedAxes, first);
}
// False when the arc cannot be cut.
bool arc_seg_walk_chords(const CommandBlock* arc, int trimmedAxes, ArcChordWalk& walk);
// The first chord's part alone (the arc and whether it moves; nothing in
// `moved`), for a caller that needs no last ends: it turns the arc by one
// chord only.
bool arc_seg_walk_first_chord(const CommandBlock* arc, int trimmedAxes, ArcChordWalk& walk);
// The chord generator: one chord per call; a null engine frees the state.
int32_t arc_segment_step(ExecEngine* engine, CommandBlock* sequence);
