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

// A verify run that draws nothing has moves that do nothing but leave their
// end as the machine's last target, and the last chord of an arc ends on the
// arc's end over the chord axes: taken whole with that mask, the arc leaves
// the same target without a block per chord. Hooks on the moves (a drawing,
// a recording), a transform of feed moves, or the skipping of a run from a
// line would see the chords: those keep them.
bool verify_takes_arc_whole(const ExecEngine* engine, const CommandBlock* arc) {
    const ControlContext* ctx = engine->ctx;
    if (!ctx->HasRunFlags(RUN_VERIFY) || ctx->estimating || (engine->flags & ENGINE_SKIPPING)) return false;
    if (exec_get_handler(engine, CMD_FEED_MOVE) != nop_ok || exec_get_handler(engine, arc->type) != handler_motion)
        return false;
    return !transform_get(engine->transforms, CMD_FEED_MOVE);
}

// The first chord carries the arc it starts, over the axes its chords move,
// so that whoever records the path (the verification) keeps it an arc.
void hand_on_arc(const ArcSegState& s, LineMoveData& chord) {
    const ArcData& a = s.arc->arc;
    chord.flags |= LINE_CHORD_FIRST;
    chord.arc.type = s.arc->type;
    chord.arc.plane = a.plane;
    chord.arc.end = a.end;
    chord.arc.end.mask = s.chordMask;
    chord.arc.centreOffset = {};
    chord.arc.centreOffset[s.first] = s.centre[0] - a.start[s.first];
    chord.arc.centreOffset[s.second] = s.centre[1] - a.start[s.second];
}

}  // namespace

bool arc_seg_cuttable(const ArcData& a) {
    return std::fabs(a.step) > 0.0 && std::isfinite(a.sweep) && std::isfinite(a.step);
}

ArcSegState* arc_seg_state_new(CommandBlock* arc) {
    if (!arc_seg_cuttable(arc->arc)) return nullptr;
    auto* s = new (std::nothrow) ArcSegState{};
    if (s) arc_seg_state_init(*s, arc);
    return s;
}

void arc_seg_state_init(ArcSegState& state, CommandBlock* arc) {
    const ArcData& a = arc->arc;
    state = ArcSegState{};
    ArcSegState* s = &state;
    s->arc = arc;
    s->first = plane_first_axis(static_cast<int>(a.plane));
    s->second = plane_second_axis(static_cast<int>(a.plane));
    double count = std::fabs(a.sweep / a.step);
    double step = a.step;
    if (count > kMaxChords) {
        count = kMaxChords;
        step = std::copysign(std::fabs(a.sweep) / kMaxChords, a.step);
    }
    s->remaining = std::max(1, static_cast<int32_t>(std::ceil(count - kWholeSlack)));
    const bool relative = point_kind(a.centre) == POINT_INCREMENTAL;
    s->centre[0] = a.centre.v[s->first] + (relative ? a.start[s->first] : 0.0);
    s->centre[1] = a.centre.v[s->second] + (relative ? a.start[s->second] : 0.0);
    s->radius[0] = a.start[s->first] - s->centre[0];
    s->radius[1] = a.start[s->second] - s->centre[1];
    s->cosine = std::cos(step);
    s->sine = std::sin(step);
    s->previous = a.start;
    s->helicalAxes = arc_seg_helical_axes(a);
    for (int k = 0; k < 4; ++k)
        if (s->helicalAxes & (1u << k)) s->increment[k] = (a.end.v[k] - a.start[k]) / count;
    s->chordMask = plane_mask(a) | s->helicalAxes;
}

uint8_t arc_seg_helical_axes(const ArcData& a) {
    const uint8_t planeMask = plane_mask(a);
    uint8_t helical = 0;
    for (int k = 0; k < 4; ++k) {
        const uint8_t bit = static_cast<uint8_t>(1u << k);
        if ((planeMask & bit) || !(a.end.mask & bit)) continue;
        if (std::fabs(a.end.v[k] - a.start[k]) <= min_dist()) continue;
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
