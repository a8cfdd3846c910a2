// The look-ahead work on moves: the safe rapid, zero-length axes, the feed of
// rotary moves and the soft-limit test.
#include <cmath>
#include <numbers>

#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/parse/parse_context.h"
#include "control/kernel/core/plane_tables.h"

namespace {

constexpr int kZ = 2;
constexpr int kFourthAxis = 3;
constexpr uint8_t kZAxisBit = 1u << kZ;
constexpr uint8_t kFourthAxisBit = 1u << kFourthAxis;
constexpr uint32_t kCapNoSoftLimits = 0x80;
constexpr uint32_t kSwitchRotaryFeed = 0x2;  // parse switch bit 1

// A rapid of the third axis alone.
CommandBlock* z_rapid(const Point4& from, double z, uint32_t mode) {
    AxisPoint end{from, mode, kZAxisBit};
    end.v[kZ] = z;
    return block_new_rapid(end, from);
}

// A safe rapid is split when it moves the third axis by more than the
// smallest distance together with another axis.
bool safe_rapid_splits(const ControlContext* ctx, const LineMoveData& m) {
    return (m.end.mask & kZAxisBit) && (m.end.mask & ~kZAxisBit) &&
           std::fabs(m.end.v[kZ] - m.start[kZ]) > ctx->minDist;
}

// Rising, the third axis goes first alone; falling, it goes last alone, so
// the tool never crosses the work low. True when the block was split.
// Out of line, as the other rare paths of the look-ahead below: the common
// move then passes without saving registers.
[[gnu::noinline]] bool split_safe_rapid(ExecEngine* e, CommandBlock* b) {
    LineMoveData& m = b->line;
    if (!safe_rapid_splits(e->ctx, m)) return false;
    const double z = m.end.v[kZ];
    m.end.mask &= static_cast<uint8_t>(~kZAxisBit);
    if (z > m.start[kZ]) {
        CommandBlock* lift = z_rapid(m.start, z, m.end.mode);
        m.start[kZ] = z;
        m.end.v[kZ] = z;
        handler_insert_before(e, b, lift);
        return true;
    }
    m.end.v[kZ] = m.start[kZ];
    CommandBlock* plunge = z_rapid(m.end.v, z, m.end.mode);
    handler_insert_after(e, b, plunge);
    return false;
}

// The feed along the path, with the rotary travel counted as the length it
// sweeps on the part. A move of the rotary axis alone has no linear length to
// scale by: it keeps the programmed feed.
[[gnu::noinline]] void rotary_feed_of(const ExecEngine* e, LineMoveData& m) {
    const InterpreterContext* in = e->interp;
    const bool inverse = in->feedMode == 1;
    const bool rotaryWord = (e->parse->switchBits & kSwitchRotaryFeed) && (m.end.mask & kFourthAxisBit);
    if (!(inverse || rotaryWord)) return;
    const double rotaryLength =
        (m.end.v[kFourthAxis] - m.start[kFourthAxis]) * in->partRadius * std::numbers::pi / 180.0 * e->ctx->dpi;
    double sum = 0;
    for (int k = 0; k < 4; ++k) {
        if (!(m.end.mask & (1u << k))) continue;
        const double d = k == kFourthAxis ? rotaryLength : m.end.v[k] - m.start[k];
        sum += d * d;
    }
    if (inverse) {
        m.feed = std::sqrt(sum) * m.feed;
        return;
    }
    const double linear = sum - rotaryLength * rotaryLength;
    if (linear > 0.0) m.feed = m.feed * std::sqrt(sum) / std::sqrt(linear);
}

inline void rotary_feed(const ExecEngine* e, LineMoveData& m) {
    if (e->interp->axisCount >= 4) rotary_feed_of(e, m);
}

// Inline in both look-aheads: every move of a run asks.
[[gnu::always_inline]] inline bool soft_limits_apply(const ExecEngine* e) {
    const ControlContext* ctx = e->ctx;
    return (e->interp->flags & INTERP_REFERENCE_SET) && ctx->HasRunFlags(RUN_SOFT_LIMITS) &&
           !ctx->HasCapability(kCapNoSoftLimits) && !ctx->softLimitOverride;
}

// The block leaves its list inside an error that takes its place. Without a
// block for the error the move is dropped all the same: it must not run.
[[gnu::noinline]] void refuse_beyond_limits(ExecEngine* e, CommandBlock* b) {
    BlockList* list = exec_list_holding(e, b);
    CommandBlock* next = b->next;
    if (list) blist_remove(list, b);
    CommandBlock* error = exec_new_error(IERR_SOFT_LIMITS, b);
    if (!error) {
        block_free(b);
        exec_defer_error(e, IERR_SOFT_LIMITS);
        return;
    }
    blist_insert_before(list ? list : &e->parseList, next, error);
}

int check_line(const ExecEngine* e, const LineMoveData& m) {
    double end[4] = {m.end.v[0], m.end.v[1], m.end.v[2], m.end.v[3]};
    return limits_check_move(m.start.data(), end, e->axisLimits, m.end.mask & LIMIT_AXES_MASK);
}

int check_arc(const ExecEngine* e, const CommandBlock* b) {
    const ArcData& a = b->arc;
    const int i = plane_first_axis(static_cast<int>(a.plane)), j = plane_second_axis(static_cast<int>(a.plane));
    const int n = 3 - i - j;  // the axis normal to the plane
    const bool relative = point_kind(a.centre) == POINT_INCREMENTAL;
    const double start[3] = {a.start[i], a.start[j], a.start[n]};
    const double end[3] = {a.end.v[i], a.end.v[j], a.end.v[n]};
    const double centre[2] = {a.centre.v[i] - (relative ? 0.0 : a.start[i]),
                              a.centre.v[j] - (relative ? 0.0 : a.start[j])};
    const LimitBox box{e->axisLimits[i], e->axisLimits[j], e->axisLimits[n], AxisLimits{}};
    uint32_t flags = 0;
    if (a.end.mask & (1u << i)) flags |= 0x1;
    if (a.end.mask & (1u << j)) flags |= 0x2;
    if (a.end.mask & (1u << n)) flags |= 0x4;
    return arc_limits_check(start, end, centre, 0.0, b->type == CMD_ARC_CCW, box, flags);
}

[[gnu::always_inline]] inline void trim_axis(int k, LineMoveData& m, uint8_t& mask) {
    const uint8_t bit = static_cast<uint8_t>(1u << k);
    if (!(mask & bit))
        m.end.v[k] = m.start[k];
    else if (std::fabs(m.end.v[k] - m.start[k]) < kStandStillDistance)
        mask &= static_cast<uint8_t>(~bit);
}

// An axis that does not move leaves the mask, one outside it keeps its start.
// False when nothing is left to move.
// The mask is kept aside while the values change, and the axes are taken
// one by one, unrolled: every move of a run passes here, inline in the
// look-ahead.
[[gnu::always_inline]] inline bool trim_standing_axes(const InterpreterContext* in, LineMoveData& m) {
    const int axes = in->axisCount;
    uint8_t mask = m.end.mask;
    if (axes > 0) trim_axis(0, m, mask);
    if (axes > 1) trim_axis(1, m, mask);
    if (axes > 2) trim_axis(2, m, mask);
    if (axes > 3) trim_axis(3, m, mask);
    m.end.mask = mask;
    return mask != 0;
}

}  // namespace

int exec_check_move_limits(const ExecEngine* e, const CommandBlock* b) {
    switch (b->type) {
    case CMD_FEED_MOVE:
        if (b->line.flags & LINE_CHORD_MARK) return 0;
        return check_line(e, b->line);
    case CMD_RAPID: return check_line(e, b->line);
    case CMD_ARC_CW:
    case CMD_ARC_CCW: return check_arc(e, b);
    default: return 0;
    }
}

LineLookAhead handler_motion_look_ahead_line(const ExecEngine* e, uint32_t type, LineMoveData& m) {
    if (!e || !e->ctx || !e->interp || (type != CMD_FEED_MOVE && type != CMD_RAPID)) return LINE_NEEDS_BLOCK;
    // A split, a rotary feed and a refusal all work on the block in its list.
    if (type == CMD_RAPID && e->ctx->HasRunFlags(RUN_RAPID_Z_SAFE) && safe_rapid_splits(e->ctx, m))
        return LINE_NEEDS_BLOCK;
    if ((type == CMD_FEED_MOVE && e->interp->axisCount >= 4) || soft_limits_apply(e)) return LINE_NEEDS_BLOCK;
    return trim_standing_axes(e->interp, m) ? LINE_KEPT : LINE_DROPPED;
}

int32_t handler_motion(void* first, void* second, int32_t message) {
    if (message != HM_LOOKAHEAD) return 1;
    ExecEngine* e = engine_arg(first);
    CommandBlock* b = block_arg(second);
    if (!e || !e->ctx || !e->interp) return 1;
    if (b->type == CMD_RAPID && e->ctx->HasRunFlags(RUN_RAPID_Z_SAFE) && split_safe_rapid(e, b)) return 1;
    if (b->type == CMD_FEED_MOVE || b->type == CMD_RAPID) {
        if (!trim_standing_axes(e->interp, b->line)) {
            handler_drop_block(e, b);  // a zero-length move does nothing
            return 1;
        }
        if (b->type == CMD_FEED_MOVE) rotary_feed(e, b->line);
    }
    if (soft_limits_apply(e) && exec_check_move_limits(e, b)) refuse_beyond_limits(e, b);
    return 1;
}

