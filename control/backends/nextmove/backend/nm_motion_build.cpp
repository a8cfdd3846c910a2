// Motion messages of moves and arcs: identifiers, targets, the minimum
// execution time and the decision whether the card may blend into a move.
#include <algorithm>
#include <cmath>

#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/backends/shared/hw_routines.h"
#include "control/kernel/core/geometry.h"

namespace nextmove {

namespace {

constexpr double kRadiansPerDegree = 0.0174532925199433;
constexpr double kTwoPi = 6.283185307179586;
constexpr uint32_t kRunNoContour = 0x20;
constexpr uint16_t kLastIdentifier = 32000;

// Yields the two axis indices of an arc plane, first axis in a, second in b. ZX gives 2 and 0, not
// 0 and 2, and the centre, the directions and the message's axis bytes all rely on that order. A
// plane other than ZX or YZ is taken as XY.
void plane_axes(uint32_t plane, int& a, int& b) {
    switch (plane) {
    case PLANE_ZX: a = 2, b = 0; break;
    case PLANE_YZ: a = 1, b = 2; break;
    default: a = 0, b = 1; break;
    }
}

// A minDist of zero or less would let rounding noise count as motion, so 1e-4 stands in for it.
double tolerance(const ControlContext* ctx) { return ctx->minDist > 0 ? ctx->minDist : 1e-4; }

}  // namespace

NMMotionMessage* nm_message_of(QueueNode* node) {
    return node ? static_cast<NMMotionMessage*>(node->backendStorage) : nullptr;
}

// With the counter at 32000 the call returns 1 and leaves 2, so 31999 is followed by 1. The node
// that receives the restarted number is flagged, as identifiers alone no longer show the order.
int32_t nm_next_message_id(NMBackendRecord& record, QueueNode* node) {
    int32_t id = record.messageCounter++;
    if (record.messageCounter > kLastIdentifier) {
        record.messageCounter = 2;
        id = 1;
        if (node) node->flags |= kNodeNumberReset;
    }
    return id;
}

// Caps the feed so that the move lasts at least min_exec_minutes. For length 0.001 and 4 ms
// (0.0000667 min) v is 15, cut to 10 for a feed move; a programmed 100 becomes 10, a programmed 5
// stays. A minimum of zero or less turns the cap off.
double nm_limit_feed(double length, double feed, bool feed_move, double min_exec_minutes) {
    if (!(min_exec_minutes > 0)) return feed;
    double v = length / min_exec_minutes;
    if (feed_move) v = v * 2.0 / 3.0;
    return v < feed ? v : feed;
}

// Each call uses up one identifier of the record, so build a message once per node. Arcs return
// early with their own feed; only straight moves go through nm_limit_feed.
void nm_build_motion(ControlContext* ctx, NMBackendRecord& record, const CommandBlock* block, NMMotionMessage& m,
                     QueueNode* node) {
    const bool arc = block->type == CMD_ARC_CW || block->type == CMD_ARC_CCW;
    const bool rapid = block->type == CMD_RAPID;
    m.Begin(arc ? NMM_ARC : (rapid ? NMM_RAPID : NMM_FEED), nm_next_message_id(record, node));
    if (rapid && ctx->HasRunFlags(RUN_RAPID_OVERRIDE)) m.flags &= ~NMM_FLAG_EXACT;
    if (arc) {
        const ArcData& data = block->arc;
        int a = 0, b = 1;
        plane_axes(data.plane, a, b);
        // The message takes an absolute centre. An incremental one is an offset from the start:
        // start 2.0 with offset 1.5 sends 3.5.
        const bool relative = point_kind(data.centre) == POINT_INCREMENTAL;
        m.field[0].b[0] = static_cast<uint8_t>(a);
        m.field[0].b[1] = static_cast<uint8_t>(b);
        m.field[1].f = static_cast<float>(data.centre.v[a] + (relative ? data.start[a] : 0.0));
        m.field[2].f = static_cast<float>(data.centre.v[b] + (relative ? data.start[b] : 0.0));
        // The sign carries the direction and the angle goes out in degrees: a clockwise quarter
        // turn of 1.5708 radians is sent as -90.
        const double sweep = block->type == CMD_ARC_CW ? -data.sweep : data.sweep;
        m.field[3].f = static_cast<float>(sweep / kRadiansPerDegree);
        m.rate = static_cast<float>(data.feed);
        return;
    }
    const Point4* start = block_start_point(block);
    const AxisPoint* end = block_end_point(block);
    double length = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double s = start ? (*start)[i] : 0.0;
        // An axis the block doesn't name keeps its start value, so its target is where it already
        // stands and it adds nothing to the length.
        const double e = (end && (end->mask & (1u << i))) ? end->v[i] : s;
        m.field[i].f = static_cast<float>(e);
        length += (e - s) * (e - s);
    }
    double feed = rapid ? ctx->rapidFeed : 0.0;
    if (!rapid) block_feed(block, feed);
    m.rate = static_cast<float>(nm_limit_feed(std::sqrt(length), feed, !rapid, nm_settings().minExecTime));
}

namespace {

// The start and end directions of the block and the axes it moves.
uint8_t block_directions(ControlContext* ctx, const CommandBlock* block, double in[4], double out[4]) {
    uint8_t mask = 0;
    std::fill(in, in + 4, 0.0);
    std::fill(out, out + 4, 0.0);
    // The value -1 matches no axis, so a straight move has all four examined below. For an arc the
    // loop skips the plane axes, already set from the tangents, and adds only travel outside the
    // plane.
    int a = -1, b = -1;
    if (block->type == CMD_ARC_CW || block->type == CMD_ARC_CCW) {
        plane_axes(block->arc.plane, a, b);
        Vec2 s, e;
        block_start_direction(block, s, a, b);
        block_end_direction(block, e, a, b);
        in[a] = s.x, in[b] = s.y, out[a] = e.x, out[b] = e.y;
        mask = static_cast<uint8_t>((1u << a) | (1u << b));
    }
    const Point4* start = block_start_point(block);
    const AxisPoint* end = block_end_point(block);
    if (!start || !end) return mask;
    for (int i = 0; i < 4; ++i) {
        if (i == a || i == b || !(end->mask & (1u << i))) continue;
        const double d = end->v[i] - (*start)[i];
        if (std::fabs(d) <= tolerance(ctx)) continue;
        in[i] = out[i] = d;
        mask |= static_cast<uint8_t>(1u << i);
    }
    return mask;
}

// The result lies between 0 and pi. A vector without length gives pi, the sharpest corner, and the
// clamp keeps a rounded cosine just above 1 from turning acos into NaN.
double angle_between(const double u[3], const double v[3]) {
    const double dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (lu <= 0 || lv <= 0) return kTwoPi / 2;
    return std::acos(std::clamp(dot / (lu * lv), -1.0, 1.0));
}

}  // namespace

// Compares this block's entry direction with the exit direction the record kept from the previous
// call, so call it once per move and in program order.
void nm_contour_test(ControlContext* ctx, NMBackendRecord& record, const CommandBlock* block, NMMotionMessage& m) {
    m.flags &= ~NMM_FLAG_BLEND;
    if (ctx->HasRunFlags(kRunNoContour) || block->type == CMD_RAPID) {
        // A rapid breaks the chain: the move after it has nothing to compare with and stays
        // unblended.
        record.previousKnown = 0;
        return;
    }
    double in[4], out[4];
    const uint8_t mask = block_directions(ctx, block, in, out);
    const uint8_t both = static_cast<uint8_t>(mask | record.previousAxes);
    // Blending needs an axis common to both moves and at most three axes in total, since the
    // vectors have three places. X then XY gives 1 and 3 and is compared; X then Y shares nothing
    // and is not.
    if (record.previousKnown && both < 15 && (mask & record.previousAxes)) {
        double u[3] = {}, v[3] = {};
        int n = 0;
        for (int i = 0; i < 4 && n < 3; ++i) {
            if (!(both & (1u << i))) continue;
            // Packs the axes in use into consecutive places, so X, Y and the fourth axis also fit
            // in three.
            u[n] = record.previousDirection[i];
            v[n] = in[i];
            ++n;
        }
        const double angle = angle_between(u, v);
        const double limit = nm_settings().contourThreshold;
        // With the limit at 20 degrees, a 15 degree corner blends and a 45 degree one does not.
        if (!(angle > limit && angle < kTwoPi - limit)) m.flags |= NMM_FLAG_BLEND;
    }
    // The exit direction is kept, not the entry: after an arc the next move meets the tangent at
    // its end.
    std::copy(out, out + 4, record.previousDirection);
    record.previousKnown = 1;
    record.previousAxes = mask;
}

}  // namespace nextmove
