// Marked arcs become chords: a sequence that emits one feed move per step,
// one per call, so a long arc never holds more than one block of the pool
// ahead of execution.
#include <cmath>
#include <new>

#include "control/kernel/interp/arc_segments.h"
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/exec/command_transforms.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/core/plane_tables.h"

namespace {

constexpr int32_t kArcSequenceKind = 0;
// A resolution so fine that it would ask for more chords than this is
// coarsened to it: the count must stay countable, and the chords still end
// exactly on the arc's end point.
constexpr double kMaxChords = 1000000.0;
// The quotient of sweep and step is taken whole when it is this close to a
// whole number (a quarter circle at 10 degrees is 9 chords, not 10).
constexpr double kWholeSlack = 1e-6;

double min_dist() {
    const ControlContext* ctx = ctl_get_context();
    return ctx ? ctx->minDist : 0.00025;
}

uint8_t plane_mask(const ArcData& a) { return static_cast<uint8_t>(plane_axis_mask(static_cast<int>(a.plane))); }

// A verify run whose moves only a recording watches (no drawing paces them)
// may take its arcs whole too: the recording hooks record the whole arc as
// its chords would have been recorded.
// A verify run that draws nothing has moves that do nothing but leave their
// end as the machine's last target, and the last chord of an arc ends on the
// arc's end over the chord axes: taken whole with that mask, the arc leaves
// the same target without a block per chord. Hooks on the moves (a drawing,
// a recording), a transform of feed moves, or the skipping of a run from a
// line would see the chords: those keep them.
bool verify_takes_arc_whole(const ExecEngine* engine, const CommandBlock* arc) {
    const ControlContext* ctx = engine->ctx;
    if (!ctx->HasRunFlags(RUN_VERIFY) || ctx->estimating || (engine->flags & ENGINE_SKIPPING)) return false;
    if (ctx->recordingTakesArcsWhole) return !transform_get(engine->transforms, CMD_FEED_MOVE);
    if (exec_get_handler(engine, CMD_FEED_MOVE) != nop_ok || exec_get_handler(engine, arc->type) != handler_motion)
        return false;
    return !transform_get(engine->transforms, CMD_FEED_MOVE);
}

// The plane of an arc, its centre and radius at the start, and the axes its
// chords move: all that its first chord needs, without the sine and cosine
// of the step that the later chords turn by.
struct ArcInPlane {
    const CommandBlock* arc;
    int first, second;  // the plane's axes
    double centre[2];   // in the plane, absolute
    double radius[2];   // centre to the start
    uint8_t helicalAxes;
    uint8_t chordMask;  // plane axes and helical axes
};

[[gnu::always_inline]] inline ArcInPlane arc_in_plane(const CommandBlock* block) {
    const ArcData& a = block->arc;
    ArcInPlane p;
    p.arc = block;
    p.first = plane_first_axis(static_cast<int>(a.plane));
    p.second = plane_second_axis(static_cast<int>(a.plane));
    p.centre[0] = arc_seg_centre_on(a, p.first);
    p.centre[1] = arc_seg_centre_on(a, p.second);
    p.radius[0] = a.start[p.first] - p.centre[0];
    p.radius[1] = a.start[p.second] - p.centre[1];
    // Most arcs name no axis outside their plane: no helical axes to look at.
    const auto planeMask = static_cast<uint8_t>(plane_axis_mask(static_cast<int>(a.plane)));
    p.helicalAxes = a.end.mask & ~planeMask & 0xF ? arc_seg_helical_axes(a) : 0;
    p.chordMask = planeMask | p.helicalAxes;
    return p;
}

// The first chord carries the arc it starts, over the axes its chords move,
// so that whoever records the path (the verification) keeps it an arc.
ChordArcData first_chord_arc(const ArcSegState& s) {
    const ArcData& a = s.arc->arc;
    ChordArcData arc{};
    arc.type = s.arc->type;
    arc.plane = a.plane;
    arc.end = a.end;
    arc.end.mask = s.chordMask;
    arc.centreOffset = {};
    arc.centreOffset[s.first] = s.centre[0] - a.start[s.first];
    arc.centreOffset[s.second] = s.centre[1] - a.start[s.second];
    return arc;
}

void hand_on_arc(const ArcSegState& s, LineMoveData& chord) {
    chord.flags |= LINE_CHORD_FIRST;
    chord.arc = first_chord_arc(s);
}

// The axes of the chord that the look-ahead leaves in it.
uint8_t untrimmed_axes(const AxisPoint& end, const Point4& start, int trimmedAxes) {
    uint8_t mask = end.mask;
    for (int k = 0; k < trimmedAxes && k < 4; ++k) {
        const auto bit = static_cast<uint8_t>(1u << k);
        if ((mask & bit) && std::fabs(end.v[k] - start[k]) < kStandStillDistance) mask &= static_cast<uint8_t>(~bit);
    }
    return mask;
}

}  // namespace

ArcSegState* arc_seg_state_new(CommandBlock* arc) {
    if (!arc_seg_cuttable(arc->arc)) return nullptr;
    auto* s = new (std::nothrow) ArcSegState{};
    if (s) arc_seg_state_init(*s, arc);
    return s;
}

namespace {

// The chords' count and the angle each turns by.
struct ChordCut {
    double count = 0;
    double step = 0;
    int32_t chords = 1;
};

ChordCut chord_cut(const ArcData& a) {
    ChordCut cut{std::fabs(a.sweep / a.step), a.step, 1};
    if (cut.count > kMaxChords) {
        cut.count = kMaxChords;
        cut.step = std::copysign(std::fabs(a.sweep) / kMaxChords, a.step);
    }
    cut.chords = std::max(1, static_cast<int32_t>(std::ceil(cut.count - kWholeSlack)));
    return cut;
}

// The part of the state that needs no sine: the plane, the centre, the
// radius at the start and the axes the chords move.
void state_in_plane(ArcSegState& state, CommandBlock* arc) {
    const ArcInPlane p = arc_in_plane(arc);
    state = ArcSegState{};
    state.arc = arc;
    state.first = p.first;
    state.second = p.second;
    for (int i = 0; i < 2; ++i) {
        state.centre[i] = p.centre[i];
        state.radius[i] = p.radius[i];
    }
    state.previous = arc->arc.start;
    state.helicalAxes = p.helicalAxes;
    state.chordMask = p.chordMask;
}

}  // namespace

void arc_seg_state_init(ArcSegState& state, CommandBlock* arc) {
    const ArcData& a = arc->arc;
    state_in_plane(state, arc);
    const ChordCut cut = chord_cut(a);
    state.remaining = cut.chords;
    state.cosine = std::cos(cut.step);
    state.sine = std::sin(cut.step);
    for (int k = 0; k < 4; ++k)
        if (state.helicalAxes & (1u << k)) state.increment[k] = (a.end.v[k] - a.start[k]) / cut.count;
}

// Most arcs name the plane's axes alone: they need no smallest distance.
uint8_t arc_seg_helical_axes(const ArcData& a) {
    const auto others = static_cast<uint8_t>(a.end.mask & ~plane_mask(a) & 0xF);
    if (!others) return 0;
    const double minDist = min_dist();
    uint8_t helical = 0;
    for (int k = 0; k < 4; ++k) {
        const uint8_t bit = static_cast<uint8_t>(1u << k);
        if (!(others & bit)) continue;
        if (std::fabs(a.end.v[k] - a.start[k]) <= minDist) continue;
        helical |= bit;
    }
    return helical;
}

bool arc_chords_countable(const ExecEngine* engine, CommandBlock* arc) {
    // The feed of a chord that turns a rotary axis is worked out by the
    // look-ahead from the modes of its time: such arcs keep their chords.
    if (!engine->interp || engine->interp->axisCount > 3) return false;
    return arc_seg_cuttable(arc->arc);  // else cut as usual, so that it stops the run as usual
}

void arc_seg_state_free(ArcSegState* state) {
    if (!state) return;
    block_free(state->arc);
    delete state;
}

namespace {

// Whether the look-ahead surely leaves every axis of the arc's last chord in
// it, found without walking the chords before it. The end of the chord
// before the last is worked out in one turn of `step` radians per chord; the
// chords turned one by one reach a point that differs from it by less than
// 5e-7 (a million chords of a radius under 1000), so a change beyond twice
// the trimming distance is kept either way. A helical axis's change is the
// walk's own number.
bool last_chord_keeps_its_axes(const ArcSegState& s, double step, int trimmedAxes) {
    constexpr double kMaxRadiusSquared = 1000.0 * 1000.0;
    constexpr double kSureChange = 2.0 * kStandStillDistance;
    const ArcData& a = s.arc->arc;
    if (s.remaining < 2 || !(s.radius[0] * s.radius[0] + s.radius[1] * s.radius[1] < kMaxRadiusSquared)) return false;
    const double turn = (s.remaining - 1) * step;
    const double cosine = std::cos(turn), sine = std::sin(turn);
    const double u = s.centre[0] + (s.radius[0] * cosine - s.radius[1] * sine);
    const double v = s.centre[1] + (s.radius[0] * sine + s.radius[1] * cosine);
    if (s.first < trimmedAxes && !(std::fabs(a.end.v[s.first] - u) > kSureChange)) return false;
    if (s.second < trimmedAxes && !(std::fabs(a.end.v[s.second] - v) > kSureChange)) return false;
    for (int k = 0; k < trimmedAxes && k < 4; ++k) {
        if (!(s.helicalAxes & (1u << k))) continue;
        const double before = a.end.v[k] - 1 * s.increment[k];  // as arc_seg_next_chord, one chord left
        if (std::fabs(a.end.v[k] - before) < kStandStillDistance) return false;
    }
    return true;
}

// Whether the look-ahead surely leaves an axis in the first chord, found
// without its sine: a chord of an arc cut in two or more turns by the step
// about the centre, so it is 2 r sin(|step| / 2) long, and sin y is at least
// y (1 - y^2 / 6); one of its two plane axes changes by at least the length
// over the square root of two (1.5 leaves room for the rounding of the
// chord's end). False when it is not sure: the chord is then turned.
// The cut's count and step are chord_cut's, found without rounding the
// count up: ceil(count - slack) is 2 or more exactly when count - slack
// exceeds 1.
bool first_chord_surely_moves(const ArcInPlane& s, const ArcData& a, int trimmedAxes) {
    double count = std::fabs(a.sweep / a.step), step = std::fabs(a.step);
    if (count > kMaxChords) {
        count = kMaxChords;
        step = std::fabs(a.sweep) / kMaxChords;
    }
    if (!(count - kWholeSlack > 1.0)) return false;  // the one chord is the whole arc
    if (s.first >= trimmedAxes || s.second >= trimmedAxes) return false;
    const double radius = std::sqrt(s.radius[0] * s.radius[0] + s.radius[1] * s.radius[1]);
    const double y = step / 2;
    const double shortest = 2 * radius * y * (1 - y * y / 6);
    const double rounding = 1e-12 * (std::fabs(s.centre[0]) + std::fabs(s.centre[1]) + radius);
    return shortest > 1.5 * kStandStillDistance + rounding;
}

// The arc the first chord carries, and whether that chord moves; `s` goes on
// past the first chord.
void look_at_first_chord(ArcSegState& s, int trimmedAxes, ArcChordWalk& walk) {
    walk.arc = first_chord_arc(s);
    AxisPoint end{};
    arc_seg_next_chord(&s, end);
    walk.firstMoves = untrimmed_axes(end, s.previous, trimmedAxes) != 0;
}

void walk_last_ends(ArcSegState& s, const CommandBlock* arc, int trimmedAxes, ArcChordWalk& walk) {
    if (last_chord_keeps_its_axes(s, chord_cut(arc->arc).step, trimmedAxes)) {
        walk.moved = s.chordMask;
        for (int k = 0; k < 4; ++k)
            if (s.chordMask & (1u << k)) walk.lastEnd[k] = arc->arc.end.v[k];
        return;
    }
    AxisPoint end{};
    for (bool more = true; more;) {
        more = arc_seg_next_chord(&s, end);
        const uint8_t mask = untrimmed_axes(end, s.previous, trimmedAxes);
        s.previous = end.v;
        walk.moved |= mask;
        for (int k = 0; k < 4; ++k)
            if (mask & (1u << k)) walk.lastEnd[k] = end.v[k];
    }
}

}  // namespace

// Both parts from one set-up of the arc: the first chord is looked at on a
// copy of the state, so that the last ends start from the arc's start.
bool arc_seg_walk_chords(const CommandBlock* arc, int trimmedAxes, ArcChordWalk& walk) {
    walk = ArcChordWalk{};
    if (!arc || !arc_seg_cuttable(arc->arc)) return false;
    ArcSegState s;
    arc_seg_state_init(s, const_cast<CommandBlock*>(arc));  // the walk only reads the arc
    ArcSegState first = s;
    look_at_first_chord(first, trimmedAxes, walk);
    walk_last_ends(s, arc, trimmedAxes, walk);
    return true;
}

namespace {

// The first chord turned, for a chord too short to be sure of: out of line
// (and called last), so that the common arc needs no chord state.
[[gnu::noinline]] bool turn_first_chord(const CommandBlock* arc, int trimmedAxes, FirstChord& first) {
    ArcSegState s;
    arc_seg_state_init(s, const_cast<CommandBlock*>(arc));  // the walk only reads the arc
    AxisPoint end{};
    arc_seg_next_chord(&s, end);
    first.moves = untrimmed_axes(end, s.previous, trimmedAxes) != 0;
    return true;
}

}  // namespace

bool arc_seg_first_chord_of(const CommandBlock* arc, int trimmedAxes, FirstChord& first) {
    if (!arc || !arc_seg_cuttable(arc->arc)) return false;
    const ArcData& a = arc->arc;
    const ArcInPlane p = arc_in_plane(arc);
    first.chordMask = p.chordMask;
    first.centreOffset = {};
    first.centreOffset[p.first] = p.centre[0] - a.start[p.first];
    first.centreOffset[p.second] = p.centre[1] - a.start[p.second];
    first.moves = true;
    if (first_chord_surely_moves(p, a, trimmedAxes)) return true;
    return turn_first_chord(arc, trimmedAxes, first);
}

bool arc_seg_walk_first_chord(const CommandBlock* arc, int trimmedAxes, ArcChordWalk& walk) {
    walk = ArcChordWalk{};
    FirstChord first;
    if (!arc_seg_first_chord(arc, trimmedAxes, first)) return false;
    walk.arc.type = arc->type;
    walk.arc.plane = arc->arc.plane;
    walk.arc.end = arc->arc.end;
    walk.arc.end.mask = first.chordMask;
    walk.arc.centreOffset = first.centreOffset;
    walk.firstMoves = first.moves;
    return true;
}

CommandBlock* transform_arc(ExecEngine* engine, CommandBlock* arc) {
    if (!arc || !arc->arc.pathMode) return arc;
    if (engine && engine->ctx && arc_chords_countable(engine, arc)) {
        // A run that only counts its chords takes the arc whole.
        if (engine->ctx->estimating) return arc;
        if (verify_takes_arc_whole(engine, arc)) {
            arc->arc.end.mask = plane_mask(arc->arc) | arc_seg_helical_axes(arc->arc);
            return arc;
        }
    }
    ArcSegState* state = arc_seg_state_new(arc);
    CommandBlock* sequence = state ? block_new_sequence(kArcSequenceKind, state, arc_segment_step) : nullptr;
    if (sequence) return sequence;
    if (state) state->arc = nullptr;  // the arc stays the caller's until it is chained below
    delete state;
    // Without chords the arc cannot be cut: the run stops there.
    CommandBlock* error = block_new_error(arc, IERR_BAD_ARC, interp_error_text(IERR_BAD_ARC));
    if (!error) block_free(arc);
    return error;
}

int32_t arc_segment_step(ExecEngine* engine, CommandBlock* sequence) {
    auto* s = static_cast<ArcSegState*>(sequence->sequence.state);
    if (!engine) {
        arc_seg_state_free(s);
        sequence->sequence.state = nullptr;
        return 1;
    }
    if (!s) {
        sequence->sequence.step = -1;
        return 1;
    }
    AxisPoint end{};
    if (!arc_seg_next_chord(s, end)) sequence->sequence.step = -1;
    CommandBlock* chord = block_new_feed_move(end, s->arc->arc.feed, s->previous);
    s->previous = end.v;
    if (!chord) return 1;  // no block: this chord is left out
    chord->line.flags |= LINE_CHORD_MARK;
    if (!s->firstEmitted) hand_on_arc(*s, chord->line);
    s->firstEmitted = true;
    exec_add_command(engine, chord);
    return 1;
}
