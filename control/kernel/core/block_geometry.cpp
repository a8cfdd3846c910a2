// Geometry of a command block, as cutter compensation, the look-ahead and
// verification see it.

#include <cmath>
#include <numbers>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/core/plane_tables.h"

// Shares the type switch of the const overload; the cast only removes the const added for that
// call.
AxisPoint* block_end_point(CommandBlock* block) {
    return const_cast<AxisPoint*>(block_end_point(static_cast<const CommandBlock*>(block)));
}

// The pointer leads into the block itself and lives as long as its slot. Types without an end
// point give null, so callers must test the result.
const AxisPoint* block_end_point(const CommandBlock* block) {
    if (!block) return nullptr;
    switch (block->type) {
    // This type has no path: its shift stands in as the end point, paired with the machine
    // position as the start.
    case CMD_SET_POSITION: return &block->setPosition.shift;
    case CMD_FEED_MOVE:
    case CMD_RAPID:
    case CMD_MACHINE_MOVE:
    case CMD_AUX_MOVE: return &block->line.end;
    case CMD_SKIP_MOVE: return &block->skip.end;
    case CMD_ARC_CW:
    case CMD_ARC_CCW: return &block->arc.end;
    case CMD_REFERENCE_RETURN: return &block->reference.intermediate;
    default: return nullptr;
    }
}

Point4* block_start_point(CommandBlock* block) {
    return const_cast<Point4*>(block_start_point(static_cast<const CommandBlock*>(block)));
}

// Lists the same types as block_end_point. A new type with a path belongs in both switches, or its
// direction and length come out as missing.
const Point4* block_start_point(const CommandBlock* block) {
    if (!block) return nullptr;
    switch (block->type) {
    case CMD_SET_POSITION: return &block->setPosition.machine;
    case CMD_FEED_MOVE:
    case CMD_RAPID:
    case CMD_MACHINE_MOVE:
    case CMD_AUX_MOVE: return &block->line.start;
    case CMD_SKIP_MOVE: return &block->skip.start;
    case CMD_ARC_CW:
    case CMD_ARC_CCW: return &block->arc.start;
    case CMD_REFERENCE_RETURN: return &block->reference.start;
    default: return nullptr;
    }
}

// On false, feed keeps the caller's value. Rapids and machine moves land there, so block_time
// falls back to the feed it was given.
bool block_feed(const CommandBlock* block, double& feed) {
    if (!block) return false;
    switch (block->type) {
    case CMD_FEED_MOVE: feed = block->line.feed; return true;
    // An auxiliary move carries its feed in line.value, not in line.feed.
    case CMD_AUX_MOVE: feed = block->line.value; return true;
    case CMD_ARC_CW:
    case CMD_ARC_CCW: feed = block->arc.feed; return true;
    case CMD_SKIP_MOVE: feed = block->skip.feed; return true;
    case CMD_CORNER: feed = block->corner.feed; return true;
    default: return false;
    }
}

namespace {

bool is_arc(const CommandBlock* b) { return b->type == CMD_ARC_CW || b->type == CMD_ARC_CCW; }

// The arc's centre as an absolute point.
Point4 arc_centre(const CommandBlock* b) {
    Point4 c = b->arc.centre.v;
    // An incremental centre counts from the arc's start: start 10 with centre 5 gives 15. Other
    // kinds are taken as absolute already.
    if (point_kind(b->arc.centre) == POINT_INCREMENTAL)
        for (int k = 0; k < 4; ++k) c[k] += b->arc.start[k];
    return c;
}

Vec2 in_plane(const Point4& p, int i, int j) { return {p[i], p[j]}; }

// Tangent of an arc at `at`: the radius vector turned a quarter turn clockwise,
// reversed for a counter-clockwise arc.
Vec2 arc_tangent(const CommandBlock* b, const Point4& at, int i, int j) {
    // With radius vector (1, 0) the clockwise tangent is (0, -1) and the counter-clockwise one (0,
    // 1). The result keeps the radius as its length and is not normalised.
    const Vec2 radius = vec2_sub(in_plane(at, i, j), in_plane(arc_centre(b), i, j));
    const Vec2 tangent = vec2_perp(radius);
    return b->type == CMD_ARC_CCW ? vec2_neg(tangent) : tangent;
}

// Axes missing from the mask add nothing: with the first two flagged and differences 3, 4 and 12,
// the length is 5.
double straight_length(const AxisPoint& end, const Point4& start) {
    double sum = 0.0;
    for (int k = 0; k < 4; ++k)
        if (end.mask & (1u << k)) sum += (end.v[k] - start[k]) * (end.v[k] - start[k]);
    return std::sqrt(sum);
}

bool line_direction(const CommandBlock* b, Vec2& out, int i, int j) {
    const AxisPoint* end = block_end_point(b);
    const Point4* start = block_start_point(b);
    if (!end || !start) return false;
    out = vec2_sub(in_plane(end->v, i, j), in_plane(*start, i, j));
    return true;
}

}  // namespace

// Gives the direction in which the tool leaves the start, in the plane of axes i and j. False
// means the block has no path, and out is then untouched.
bool block_start_direction(const CommandBlock* block, Vec2& out, int i, int j) {
    if (!block) return false;
    if (is_arc(block)) {
        out = arc_tangent(block, block->arc.start, i, j);
        return true;
    }
    return line_direction(block, out, i, j);
}

// Differs from the start direction for arcs alone, where the tangent is taken at the end point; a
// straight move has one direction throughout.
bool block_end_direction(const CommandBlock* block, Vec2& out, int i, int j) {
    if (!block) return false;
    if (is_arc(block)) {
        out = arc_tangent(block, block->arc.end.v, i, j);
        return true;
    }
    return line_direction(block, out, i, j);
}

double block_length(const CommandBlock* block) {
    if (!block) return 0.0;
    // The range test relies on the numeric order of the CMD_ values: a type numbered between these
    // two counts as measured once it has both points. A reference return is measured up to its
    // intermediate point.
    const bool measured =
        (block->type >= CMD_FEED_MOVE && block->type <= CMD_ARC_CCW) || block->type == CMD_REFERENCE_RETURN;
    const AxisPoint* end = block_end_point(block);
    const Point4* start = block_start_point(block);
    if (!measured || !end || !start || (end->mask & 0xF) == 0) return 0.0;
    // A thread pass runs at the spindle's pace, which no estimate knows.
    if (block_is_thread_move(block)) return 0.0;
    if (!is_arc(block)) return straight_length(*end, *start);
    const int i = plane_first_axis(static_cast<int>(block->arc.plane));
    const int j = plane_second_axis(static_cast<int>(block->arc.plane));
    const Vec2 centre = in_plane(arc_centre(block), i, j);
    const Vec2 from = vec2_sub(in_plane(*start, i, j), centre);
    const Vec2 to = vec2_sub(in_plane(end->v, i, j), centre);
    double angle = vec2_angle_between(from, to);
    // The angle as found serves a counter-clockwise arc, and a clockwise one goes round the other
    // way. A quarter turn of pi/2 becomes 3pi/2, so radius 10 gives about 47.1.
    if (block->type == CMD_ARC_CW) angle = 2.0 * std::numbers::pi - angle;
    return vec2_length(from) * angle;
}

double line_move_length(uint32_t type, const LineMoveData& move) {
    if ((move.end.mask & 0xF) == 0 || line_is_thread_move(type, move)) return 0.0;
    return straight_length(move.end, move.start);
}

// Length is reported before the tolerance test, so a tiny move still returns its length with a
// time of 0.
double line_move_time(uint32_t type, const LineMoveData& move, double feed, double* length) {
    const double len = line_move_length(type, move);
    if (length) *length = len;
    if (len <= geo_tolerance()) return 0.0;
    // A feed move uses its own feed; other types, such as rapids, use the caller's.
    const double used = type == CMD_FEED_MOVE ? move.feed : feed;
    return used > 0.0 ? len / used : 0.0;
}

double block_time(const CommandBlock* block, double feed, double* length) {
    if (length) *length = 0.0;
    if (!block) return 0.0;
    // Milliseconds to minutes, the unit that length over feed yields: 1500 ms gives 0.025. Length
    // stays 0.
    if (block->type == CMD_DWELL) return block->intValue * 0.001 / 60.0;
    // The moves of every run: straight to their own measure.
    if (block->type == CMD_FEED_MOVE || block->type == CMD_RAPID)
        return line_move_time(block->type, block->line, feed, length);
    const double len = block_length(block);
    if (length) *length = len;
    if (len <= geo_tolerance()) return 0.0;
    double own = 0.0;
    // A block's own feed wins even when it is 0, which then yields a time of 0.
    const double used = block_feed(block, own) ? own : feed;
    // A move without a usable feed has no duration to report rather than an infinite one.
    return used > 0.0 ? len / used : 0.0;
}
