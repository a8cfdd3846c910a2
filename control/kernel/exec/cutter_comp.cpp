// The compensation step: records in, elements made and joined, overcuts
// dropped or reported, finished elements released behind the look-ahead.
#include <cmath>

#include "control/kernel/interp/arc_segments.h"
#include "control/kernel/exec/comp_stage.h"
#include "control/kernel/exec/cutter_comp.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/interp_errors.h"

namespace {

CutterComp g_comp;

CompElement* take_element() {
    CutterComp& c = g_comp;
    c.releasedForBarrier = false;  // the path goes on
    for (int k = 1; k <= kCompRing; ++k) {
        const int slot = (c.lastTaken + k) % kCompRing;
        if (c.ring[slot].used) continue;
        c.lastTaken = slot;
        c.ring[slot] = CompElement{};
        c.ring[slot].used = true;
        return &c.ring[slot];
    }
    return nullptr;
}

void free_element(CompElement* e) {
    blist_free_all(&e->before);
    blist_free_all(&e->after);
    blist_free_all(&e->behind);
    block_free(e->source);
    *e = CompElement{};
}

void release_oldest(BlockList* out) {
    CutterComp& c = g_comp;
    CompElement* e = c.waiting[0];
    for (int k = 1; k < c.waitingCount; ++k) c.waiting[k - 1] = c.waiting[k];
    c.waiting[--c.waitingCount] = nullptr;
    blist_append_list(out, &e->before);
    if (e->source) blist_push_back(out, e->source);
    e->source = nullptr;
    blist_append_list(out, &e->after);
    blist_append_list(out, &e->behind);
    *e = CompElement{};
}

void release_excess(BlockList* out) {
    const int depth = comp_depth();
    while (g_comp.waitingCount > depth) release_oldest(out);
}

void release_all(BlockList* out) {
    while (g_comp.waitingCount > 0) release_oldest(out);
}

void add_waiting(CompElement* e) { g_comp.waiting[g_comp.waitingCount++] = e; }

// Compensation is over: the next start leads in from the programmed path.
void forget_path() {
    g_comp.radius = 0;
    g_comp.lastValid = false;
}

double register_radius(ExecEngine* engine) {
    return engine && engine->interp ? interp_get_offset_register(engine->interp, comp_state().reg) : 0.0;
}

int32_t join_with_pending(CompElement* n, BlockList* out);

// An overcut of the element just finished: drop it and re-join its
// predecessor with the next element when there is one, else warn.
int32_t settle_overcut(CompElement* p, CompElement* n, BlockList* out) {
    CutterComp& c = g_comp;
    if (p->final || !comp_overcut(*p)) return 0;
    if (c.waitingCount == 0) {
        if (CommandBlock* m = block_new_message(true, true, kOvercutMessage, 1)) blist_push_back(&p->before, m);
        return 0;
    }
    CompElement* w = c.waiting[--c.waitingCount];
    c.waiting[c.waitingCount] = nullptr;
    blist_free_all(&w->after);
    blist_append_list(&w->behind, &p->before);
    blist_append_list(&w->behind, &p->behind);
    free_element(p);
    w->finished = false;
    c.last = w->lastBefore;
    c.lastValid = w->lastBeforeValid;
    c.pending = w;
    n->flags |= ELEM_REJOINED;
    return join_with_pending(n, out);
}

int32_t join_with_pending(CompElement* n, BlockList* out) {
    CutterComp& c = g_comp;
    CompElement* p = c.pending;
    c.error = 0;
    if (int32_t e = comp_join(*p, *n)) return e;
    if (c.error) return c.error;
    c.pending = n;
    if (int32_t e = settle_overcut(p, n, out)) return e;
    if (p->used && p->finished && c.pending == n) add_waiting(p);
    return 0;
}

int32_t new_element(ExecEngine* engine, CommandBlock* move, BlockList* out, BlockList* hold) {
    CutterComp& c = g_comp;
    CutterCompState& s = comp_state();
    CompElement* n = take_element();
    if (!n) return IERR_NO_MEMORY;
    const AxisPoint* direction = s.directionGiven ? &s.direction : nullptr;
    if (int32_t e = comp_element_build(*n, move, register_radius(engine), s.phase, direction)) {
        *n = CompElement{};
        return e;
    }
    s.directionGiven = false;
    c.radius = n->radius;
    blist_append_list(&n->before, hold);
    if (!c.pending) {
        if (!c.lastValid) {
            c.last = n->start;
            c.lastValid = true;
        }
        c.pending = n;
        return 0;
    }
    if (int32_t e = join_with_pending(n, out)) {
        blist_append_list(hold, &n->before);
        if (c.pending == n) c.pending = nullptr;
        *n = CompElement{};
        return e;
    }
    release_excess(out);
    return 0;
}

// The pending element ends at a point and waits.
void close_pending(Vec2 point) {
    CutterComp& c = g_comp;
    if (!c.pending) return;
    comp_finish_at(*c.pending, point);
    add_waiting(c.pending);
    c.pending = nullptr;
}

// The move after the end of compensation goes from the offset path back
// to its programmed end.
int32_t exit_move(ExecEngine* engine, CommandBlock* move, BlockList* out, BlockList* hold) {
    CutterComp& c = g_comp;
    if (c.pending) close_pending(c.pending->offEnd);
    CompElement* e = take_element();
    if (!e) return IERR_NO_MEMORY;
    // The radius stays as it was: the exit element ends on the programmed path anyway.
    comp_element_build(*e, move, c.radius, comp_state().phase, nullptr);
    blist_append_list(&e->before, hold);
    comp_finish_at(*e, e->end);
    e->final = true;
    add_waiting(e);
    release_all(out);
    comp_state().phase = COMP_PHASE_OFF;
    forget_path();
    return 0;
}

// A line that names the plane axes but stays where it is in the plane (a
// plunge that repeats them, as CAM output does).
bool stands_in_plane(const CommandBlock* move, const AxisPoint& end) {
    if (move->type != CMD_FEED_MOVE && move->type != CMD_RAPID) return false;
    const CutterCompState& s = comp_state();
    const Point4& start = *block_start_point(move);
    return vec2_is_zero(Vec2{end.v[s.first] - start[s.first], end.v[s.second] - start[s.second]});
}

int32_t on_move(ExecEngine* engine, CommandBlock* move, BlockList* out, BlockList* hold) {
    const CutterCompState& s = comp_state();
    if (s.phase == COMP_PHASE_ENDING) return exit_move(engine, move, out, hold);
    AxisPoint* end = block_end_point(move);
    if (end && (end->mask & s.mask) && stands_in_plane(move, *end)) {
        // Run as if the plane words were not there: the tool keeps the
        // offset point it is at, which the move takes with the next corner.
        end->mask &= static_cast<uint8_t>(~s.mask);
    }
    if (!end || !(end->mask & s.mask)) {
        blist_push_back(hold, move);
        return 0;
    }
    return new_element(engine, move, out, hold);
}

double corner_min_dist() {
    const ControlContext* ctx = ctl_get_context();
    return ctx ? ctx->minDist : 0.0;
}

// The length of the corner arc from one offset normal to the other, turning
// clockwise on the left; its angles are taken as an arc's own are.
double corner_arc_length(Vec2 from, Vec2 to, bool clockwise) {
    const double a1 = angle_from_sin_cos(from.y, from.x), a2 = angle_from_sin_cos(to.y, to.x);
    double sweep = clockwise ? a1 - a2 : a2 - a1;
    if (sweep < 0) sweep += 2 * kCompPi;
    return sweep * vec2_length(from);
}

void corner_arc(const CommandBlock* corner, CompElement& p) {
    CutterComp& c = g_comp;
    const CutterCompState& s = comp_state();
    // The normal takes the phase's side and the signed radius; the arc turns
    // by the side the tool is really on (a negative radius puts it across).
    const Vec2 direction{corner->corner.direction.v[s.first], corner->corner.direction.v[s.second]};
    const Vec2 normal = comp_normal(direction, p.radius, s.phase == COMP_PHASE_LEFT);
    if (vec2_is_zero(vec2_sub(normal, p.endNormal))) return;
    const Vec2 target = vec2_add(p.end, normal);
    const Point4 base = block_end_point(p.source)->v;
    Point4 from = base;
    from[s.first] = c.last.x;
    from[s.second] = c.last.y;
    AxisPoint to{base, POINT_MACHINE, static_cast<uint8_t>(s.mask)};
    to.v[s.first] = target.x;
    to.v[s.second] = target.y;
    AxisPoint centre{base, POINT_MACHINE, static_cast<uint8_t>(s.mask)};
    centre.v[s.first] = p.end.x;
    centre.v[s.second] = p.end.y;
    const CornerData& d = corner->corner;
    // A corner that hardly turns gets a line: an arc shorter than the
    // machine's least move would run as a full circle round the corner.
    CommandBlock* arc = corner_arc_length(p.endNormal, normal, p.left) < corner_min_dist()
                            ? block_new_feed_move(to, d.feed, from)
                            : block_new_arc(p.left ? CMD_ARC_CW : CMD_ARC_CCW, from, to, centre, s.plane, d.pathMode,
                                            d.resolution, d.feed);
    if (!arc) {
        c.error = IERR_NO_MEMORY;
        return;
    }
    arc_prepare_steps(arc);
    blist_push_back(&p.after, arc);
    c.last = target;
    c.lastWasFeed = true;
    c.lastFeed = d.feed;
}

int32_t on_corner(CommandBlock* corner, BlockList* out, BlockList* hold) {
    CutterComp& c = g_comp;
    CompElement* p = c.pending;
    if (!p) {
        blist_push_back(hold, corner);
        return 0;
    }
    close_pending(p->offEnd);
    c.error = 0;
    if (std::fabs(p->radius) > geo_tolerance()) corner_arc(corner, *p);
    block_free(corner);
    release_excess(out);
    return c.error;
}

int32_t on_comp_end(ExecEngine* engine, CommandBlock* end, BlockList* out, BlockList* hold) {
    CutterComp& c = g_comp;
    const CompEndData d = end->compEnd;
    blist_push_back(hold, end);  // keeps its place before the exit move
    if (d.hasEnd && c.pending) {
        // The exit direction comes from a rapid to the end point, made and dropped again.
        CommandBlock* probe = block_new_rapid(d.end, d.start);
        if (!probe) return IERR_NO_MEMORY;
        BlockList none;
        if (int32_t e = new_element(engine, probe, out, &none)) {
            block_free(probe);
            return e;
        }
        CompElement* dropped = c.pending;
        c.pending = nullptr;
        free_element(dropped);
    } else {
        close_pending(c.pending ? c.pending->offEnd : Vec2{});
    }
    comp_state().phase = COMP_PHASE_ENDING;
    release_excess(out);
    return 0;
}

int32_t on_cancel(CommandBlock* cancel, BlockList* out, BlockList* hold) {
    CutterComp& c = g_comp;
    CutterCompState& s = comp_state();
    BlockList* tail = out;
    if (CompElement* p = c.pending) {
        close_pending(p->end);
        tail = &p->behind;
    }
    blist_append_list(tail, hold);
    if (s.kept) blist_push_back(tail, s.kept);
    s.kept = nullptr;
    blist_push_back(tail, cancel);
    release_all(out);
    s.phase = COMP_PHASE_CANCELLED;
    forget_path();
    return 0;
}

int32_t on_program_end(CommandBlock* record, BlockList* out, BlockList* hold) {
    CutterComp& c = g_comp;
    CutterCompState& s = comp_state();
    const bool on = s.phase == COMP_PHASE_LEFT || s.phase == COMP_PHASE_RIGHT;
    if (c.pending) close_pending(c.pending->offEnd);
    release_all(out);
    blist_append_list(out, hold);
    if (on) {
        const char* text = record->type == CMD_END ? kCompAtProgramEnd : kCompBufferError;
        if (CommandBlock* m = block_new_message(true, true, text, 1)) blist_push_back(out, m);
    }
    blist_push_back(out, record);
    s.phase = COMP_PHASE_OFF;
    forget_path();
    return 0;
}

// A record the compensation could not take ends the run: what came before
// it goes out in order, the pending element at its offset end (a join that
// failed may have finished it already), so that its error is executed at
// its own line and after the last valid element's motion, never after
// motion made for what follows it.
void release_before_failure(BlockList* out, BlockList* hold) {
    CutterComp& c = g_comp;
    if (CompElement* p = c.pending) {
        if (!p->finished) comp_finish_at(*p, p->offEnd);
        add_waiting(p);
        c.pending = nullptr;
    }
    release_all(out);
    blist_append_list(out, hold);
    comp_state().phase = COMP_PHASE_OFF;
    forget_path();
}

int32_t process_record(ExecEngine* engine, CommandBlock* record, BlockList* out, BlockList* hold) {
    switch (record->type) {
    case CMD_FEED_MOVE:
    case CMD_RAPID:
    case CMD_ARC_CW:
    case CMD_ARC_CCW: return on_move(engine, record, out, hold);
    case CMD_CORNER: return on_corner(record, out, hold);
    case CMD_COMP_END: return on_comp_end(engine, record, out, hold);
    case CMD_COMP_OFFSET:
        comp_state().reg = record->intValue;
        blist_push_back(hold, record);
        return 0;
    case CMD_COMP_CANCEL: return on_cancel(record, out, hold);
    case CMD_END:
    case CMD_ERROR:
    case CMD_ERROR_LIST: return on_program_end(record, out, hold);
    default: blist_push_back(hold, record); return 0;
    }
}

// Nothing follows until a held block has run: the pending element ends at
// its offset end, as at the end of a program, and the path waits there.
// The radius stays in force, so that the next move continues the offset
// path rather than leading in again across the contour.
void release_for_barrier(BlockList* out, BlockList* hold) {
    CutterComp& c = g_comp;
    if (c.pending) close_pending(c.pending->offEnd);
    release_all(out);
    blist_append_list(out, hold);
    c.releasedForBarrier = comp_active() && c.lastValid;
}

// After a release the tool stood at the last point, its offset from the
// programmed point; a jog during the pause moved both alike.
void resume_at(Point4& position, const Point4& programmed) {
    CutterComp& c = g_comp;
    if (!c.releasedForBarrier || !comp_active()) return;
    c.releasedForBarrier = false;
    const int i = comp_first_axis(), j = comp_second_axis();
    const Vec2 tool{position[i], position[j]};
    const Vec2 offset = vec2_sub(c.last, Vec2{programmed[i], programmed[j]});
    position[i] = tool.x - offset.x;
    position[j] = tool.y - offset.y;
    c.last = tool;
}

}  // namespace

CutterComp& cutter_comp() { return g_comp; }

int32_t comp_process(ExecEngine* engine, CommandBlock* record, BlockList* out, BlockList* hold) {
    g_comp.error = 0;
    const int32_t error = process_record(engine, record, out, hold);
    if (error) release_before_failure(out, hold);
    return error;
}

void cutter_comp_clear() {
    for (CompElement& e : g_comp.ring)
        if (e.used) free_element(&e);
    g_comp = CutterComp{};
}

void cutter_comp_install() { comp_set_step(comp_process, cutter_comp_clear, release_for_barrier, resume_at); }
