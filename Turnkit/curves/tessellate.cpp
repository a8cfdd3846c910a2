/*
 * Turns a curve, or a range of it, into points gathered in a fixed buffer and handed to a
 * callback. One Run holds the buffer and the limits and is passed by reference through the whole
 * call, so the order of calls is the order of the points. Composites and arcs are cut into arc
 * pieces: plain mode picks a step count from the chord tolerance, while window mode halves pieces
 * until they are flat and short and drops those outside the window box. The closing end_batch
 * delivers the partly filled buffer.
 */
#include "Turnkit/curves/tessellate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Turnkit/curves/arc_math.h"

namespace turnkit {

namespace {

// The batch being filled. A full batch is delivered when the next point
// comes, and the next batch begins with the point that ended it, so that
// drawing each batch as one polyline gives a connected line.
class BatchSink {
public:
    BatchSink(BatchCallback callback, void* user) : callback_(callback), user_(user) {}

    bool empty() const { return count_ == 0; }

    // With 120 points in a row the callback gets points 1 to 50, then 50 to 99, then 99 to 120.
    // The buffer is refilled after a delivery, so a callback must not keep the pointer.
    void add(Vec2 p) {
        if (count_ == kBatchSize) {
            deliver();
            points_[0] = points_[kBatchSize - 1];
            count_ = 1;
            carried_ = true;
        }
        points_[count_++] = p;
        carried_ = false;
    }

    // Delivers what is there and starts an empty batch (a gap follows).
    void end_batch() {
        if (count_ > 0 && !carried_) deliver();
        count_ = 0;
        carried_ = false;
    }

private:
    void deliver() { callback_(points_, count_, user_); }

    BatchCallback callback_;
    void* user_;
    Vec2 points_[kBatchSize];
    int count_ = 0;
    bool carried_ = false;  // the batch holds only the point carried over
};

// tessellate fills this by position, so the order of the fields matters.
struct Run {
    BatchSink sink;
    double h;
    bool window_mode;
    Box window;
    double measure;
};

// Adds the n - 1 points strictly between the ends. The caller adds p2 itself, so the end is exact
// and not a rotated value. Without a centre the points are spaced evenly along the chord.
void rotate_points(Run& run, const ArcSegment& arc, int n) {
    Vec2 centre;
    if (!arc_centre(arc, &centre)) {
        for (int i = 1; i < n; ++i) run.sink.add(vec2_add_scaled(arc.p0, vec2_sub(arc.p2, arc.p0), double(i) / n));
        return;
    }
    const double step = arc_included_angle(arc.k) / n;
    const Vec2 r0 = vec2_sub(arc.p0, centre);
    for (int i = 1; i < n; ++i) {
        // Taken from the start and not from the last point, so rounding does not add up over the
        // steps.
        const double angle = step * i;
        const double c = std::cos(angle), s = std::sin(angle);
        run.sink.add({centre.x + c * r0.x - s * r0.y, centre.y + s * r0.x + c * r0.y});
    }
}

void plain_arc(Run& run, const ArcSegment& arc) {
    const int n = arc_step_count(vec2_distance(arc.p0, arc.p2), arc.k, run.h);
    rotate_points(run, arc, n);
    run.sink.add(arc.p2);
}

// True proves that the chord misses the box. False does not prove that it meets it: a chord
// passing outside a corner can have its ends beyond different sides.
bool beyond_same_side(const Box& box, Vec2 a, Vec2 b) {
    return (a.x < box.min_x && b.x < box.min_x) || (a.x > box.max_x && b.x > box.max_x) ||
           (a.y < box.min_y && b.y < box.min_y) || (a.y > box.max_y && b.y > box.max_y);
}

Box widened(const Box& box, double by) { return {box.min_x - by, box.min_y - by, box.max_x + by, box.max_y + by}; }

double manhattan(Vec2 a, Vec2 b) { return std::fabs(b.x - a.x) + std::fabs(b.y - a.y); }

constexpr int kMaxHalvings = 60;

// The first half is finished before the second, so points come out in travel order. The box is
// widened by the sagitta because the arc can rise that far from its chord.
void window_arc(Run& run, const ArcSegment& arc, int depth) {
    const double sagitta = arc_sagitta(arc);
    if (beyond_same_side(widened(run.window, sagitta), arc.p0, arc.p2)) {
        // The gap must close the batch, or the next visible piece would be joined to the last one
        // by a false line. That piece then finds the batch empty and adds its own start.
        run.sink.end_batch();
        return;
    }
    if (run.sink.empty()) run.sink.add(arc.p0);
    // A flat piece is still halved while it is long, so that its parts outside the window can be
    // dropped. The depth limit bounds the recursion whatever the lengths are.
    if (depth >= kMaxHalvings || (sagitta <= run.h && manhattan(arc.p0, arc.p2) <= 10.0 * run.measure)) {
        run.sink.add(arc.p2);
        return;
    }
    Vec2 middle;
    arc_eval(arc, 0.5, 0, &middle);
    const double half = arc_half_bulge(arc.k);
    window_arc(run, {arc.p0, half, middle}, depth + 1);
    window_arc(run, {middle, half, arc.p2}, depth + 1);
}

void window_line(Run& run, Vec2 a, Vec2 b, int depth) {
    // The parts kept of a straight line are neighbours, so a skipped part needs no end_batch.
    if (beyond_same_side(run.window, a, b)) return;
    if (depth >= kMaxHalvings || manhattan(a, b) <= 10.0 * run.measure) {
        if (run.sink.empty()) run.sink.add(a);
        run.sink.add(b);
        return;
    }
    const Vec2 middle = vec2_scale(vec2_add(a, b), 0.5);
    window_line(run, a, middle, depth + 1);
    window_line(run, middle, b, depth + 1);
}

// One piece whose start point has been delivered already (plain mode) or is
// delivered when needed (window mode).
void arc_piece(Run& run, const ArcSegment& arc) {
    if (run.window_mode) {
        window_arc(run, arc, 0);
    } else {
        plain_arc(run, arc);
    }
}

void start_with(Run& run, Vec2 p) {
    if (!run.window_mode) run.sink.add(p);
}

void tessellate_composite(Run& run, const Curve* curve, double from, double to) {
    const double t = geo_tolerance();
    const bool forward = to >= from;
    Vec2 start;
    curve_eval(curve, from, 0, &start);
    start_with(run, start);
    // Segment i covers the parameters i to i + 1, and t keeps a range that ends on a joint from
    // taking in the next segment. From 0.5 to 2 gives first 0 and last 1, with segment 0 cut to
    // 0.5..1.
    const int first = static_cast<int>(std::floor((forward ? from : to) + t));
    const int last = static_cast<int>(std::ceil((forward ? to : from) - t)) - 1;
    const double lo = std::min(from, to), hi = std::max(from, to);
    for (int step = 0; step <= last - first; ++step) {
        const int i = forward ? first + step : last - step;
        ArcSegment segment;
        if (!composite_segment(curve, i, &segment)) break;
        const double u0 = std::max(lo - i, 0.0), u1 = std::min(hi - i, 1.0);
        if (u1 - u0 <= t) continue;
        ArcSegment piece = (u0 > 0.0 || u1 < 1.0) ? arc_sub_arc(segment, u0, u1) : segment;
        // Swapping the ends and negating the bulge gives the same arc run the other way.
        if (!forward) piece = {piece.p2, -piece.k, piece.p0};
        arc_piece(run, piece);
    }
}

void tessellate_arc_curve(Run& run, const Curve* curve, double from, double to) {
    // Parameters 0 to 1 run along the arc itself and 1 to 2 along the rest of its circle, from p2
    // back to p0. A range of 0.5 to 1.5 takes the second half of the one and the first half of the
    // other.
    const ArcSegment rest{curve->arc.p2, arc_complement_bulge(curve->arc.k), curve->arc.p0};
    struct Part {
        const ArcSegment* arc;
        double lo, hi;
    } parts[2] = {{&curve->arc, 0.0, 1.0}, {&rest, 1.0, 2.0}};
    const bool forward = to >= from;
    const double lo = std::min(from, to), hi = std::max(from, to);
    Vec2 start;
    curve_eval(curve, from, 0, &start);
    start_with(run, start);
    for (int step = 0; step < 2; ++step) {
        const Part& part = parts[forward ? step : 1 - step];
        const double u0 = std::max(lo, part.lo) - part.lo, u1 = std::min(hi, part.hi) - part.lo;
        if (u1 - u0 <= geo_tolerance()) continue;
        ArcSegment piece = arc_sub_arc(*part.arc, u0, u1);
        if (!forward) piece = {piece.p2, -piece.k, piece.p0};
        arc_piece(run, piece);
    }
}

void tessellate_line(Run& run, const Curve* curve, double from, double to) {
    Vec2 a, b;
    curve_eval(curve, from, 0, &a);
    curve_eval(curve, to, 0, &b);
    if (run.window_mode) {
        window_line(run, a, b, 0);
    } else {
        run.sink.add(a);
        run.sink.add(b);
    }
}

}  // namespace

int arc_step_count(double chord, double k, double h) {
    if (!(h > 0.0)) h = geo_derived_tolerance();  // a zero tolerance would ask for endless steps
    if (chord <= geo_derived_tolerance() || k == 0.0) return 1;
    const double half_angle = std::fabs(arc_included_angle(k)) / 2.0;
    const double kk = k * k + 1.0;
    if (chord * std::fabs(k) <= h / 2.0) return static_cast<int>(std::sqrt(chord * half_angle * kk / h) + 1.0);
    // With chord 2, k 1 and h 0.01, j is about 0.0707 and alpha 0.0708, so a half angle of 1.571
    // gives 22.2 + 1, cut to 23 steps. Adding 1 before the cut keeps the result at 1 or more.
    const double j = std::sqrt(2.0 * h * std::fabs(k) / (chord * kk));
    const double alpha = j > 1.0 ? std::numbers::pi / 2.0 : std::asin(j);
    return static_cast<int>(half_angle / alpha + 1.0);
}

void tessellate(const Curve* curve, std::optional<double> start, std::optional<double> end, double chord_tolerance,
                const TessellationWindow& window, BatchCallback callback, void* user) {
    if (!curve || !callback || curve->kind == CurveKind::TwoPoint) return;
    const double from = start.value_or(curve->param_start);
    const double to = end.value_or(curve->param_end);
    const double size = box_width(curve->box) + box_height(curve->box);
    // Window mode starts when the curve's width plus height exceeds five times the measure, so
    // above 30 for a measure of 6. The box reaches one measure from the centre to each side.
    Run run{BatchSink(callback, user),
            chord_tolerance,
            0.2 * size > window.measure,
            {window.centre.x - window.measure, window.centre.y - window.measure, window.centre.x + window.measure,
             window.centre.y + window.measure},
            window.measure};
    switch (curve->kind) {
    case CurveKind::Composite: tessellate_composite(run, curve, from, to); break;
    case CurveKind::Arc: tessellate_arc_curve(run, curve, from, to); break;
    case CurveKind::Line: tessellate_line(run, curve, from, to); break;
    case CurveKind::TwoPoint: break;
    }
    run.sink.end_batch();
}

}  // namespace turnkit
