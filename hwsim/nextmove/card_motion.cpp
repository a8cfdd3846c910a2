/*
 * Runs the simulated axes from a single queue in which only the front move makes progress. A move
 * is queued, released by go, and then carried along by advance, which fixes its start and length
 * when it begins and sets positions from the fraction done. Geared followers are shifted
 * afterwards by what their leaders moved. Positions, feeds and overrides live in the public axis
 * array, which callers may change between calls. There is no lock here, so callers must keep their
 * calls apart.
 */
#include "hwsim/nextmove/card_motion.h"

#include <algorithm>
#include <cmath>

namespace nmcard {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

bool CardMotion::involves(const Move& move, int axis) const {
    return std::find(move.axes.begin(), move.axes.end(), axis) != move.axes.end();
}

// The move must name at least one axis, since the first one leads and supplies the identifier and
// feed. A refused move (59 when full, 3 for an axis outside 0 to 7) leaves the buffer unchanged.
uint16_t CardMotion::queue(Move move) {
    if (buffer_.size() >= kMoveBufferSize) return 59;
    for (int a : move.axes) {
        if (a < 0 || a >= kAxes) return 3;
    }
    // Each buffered move keeps the feed set before it: a feed set for a later
    // move must not change one already waiting or running.
    const AxisState& lead = axis[move.axes.front()];
    move.id = lead.next_id;
    move.feed = lead.feedrate > 0 ? lead.feedrate : lead.speed;
    buffer_.push_back(std::move(move));
    return 0;
}

// Releases each buffered move that shares an axis with the list, not just the next one. A released
// move still waits while an unreleased one stands ahead of it.
void CardMotion::go(const std::vector<int>& axes) {
    for (Move& move : buffer_) {
        for (int a : axes) {
            if (involves(move, a)) move.released = true;
        }
    }
}

void CardMotion::cancel_all() { buffer_.clear(); }

void CardMotion::cancel_axis(int a) {
    // A move of several axes is dropped whole, even if only one of them is cancelled; its axes
    // stay where they are.
    std::erase_if(buffer_, [&](const Move& m) { return involves(m, a); });
}

void CardMotion::home_search(int a, double switch_position, double speed) {
    cancel_axis(a);
    Move move;
    move.kind = Move::Kind::vector;
    move.axes = {a};
    move.values = {switch_position};
    move.speed = speed;
    move.released = true;
    // Goes in front without passing through queue, so the buffer limit does not apply. A move of
    // other axes already under way pauses and later resumes from its kept start and done.
    buffer_.push_front(std::move(move));
}

double CardMotion::speed_of(const Move& move) const {
    const AxisState& lead = axis[move.axes.front()];
    const double commanded = move.speed > 0 ? move.speed : move.feed;
    // The override is read on each call, so a change affects a running move: 10 units per second
    // at 50 percent gives 5. The floor keeps the divisions by speed finite at zero feed or
    // override.
    return std::max(1e-6, commanded * lead.override_percent / 100.0);
}

void CardMotion::begin(Move& move) {
    move.started = true;
    runs_.push_back(
        {move.id, move.axes, move.speed > 0 ? move.speed : move.feed, axis[move.axes.front()].override_percent});
    if (runs_.size() > 1000) runs_.pop_front();
    move.start.clear();
    // Taken when the move begins, not when it is queued, because moves ahead of it may still shift
    // the axes.
    for (int a : move.axes) move.start.push_back(axis[a].position);
    if (move.kind == Move::Kind::arc) {
        const double dx = move.start[0] - move.values[0];
        const double dy = move.start[1] - move.values[1];
        // Radius times the angle in radians: radius 10 through 90 degrees is about 15.7 units.
        move.length = std::hypot(dx, dy) * std::abs(move.values[2]) * kPi / 180.0;
        return;
    }
    double sum = 0.0;
    for (size_t i = 0; i < move.axes.size(); ++i) {
        const double delta = move.kind == Move::Kind::relative ? move.values[i] : move.values[i] - move.start[i];
        sum += delta * delta;
    }
    move.length = std::sqrt(sum);
}

// Works from the stored start rather than the last position, so rounding does not build up over
// many steps. An arc from (10, 0) about (0, 0) by 90 degrees stands near (7.07, 7.07) at fraction
// 0.5.
void CardMotion::place(const Move& move, double fraction) {
    if (move.kind == Move::Kind::arc) {
        const double cx = move.values[0], cy = move.values[1];
        const double dx = move.start[0] - cx, dy = move.start[1] - cy;
        const double angle = move.values[2] * kPi / 180.0 * fraction;
        axis[move.axes[0]].position = cx + dx * std::cos(angle) - dy * std::sin(angle);
        axis[move.axes[1]].position = cy + dx * std::sin(angle) + dy * std::cos(angle);
        return;
    }
    for (size_t i = 0; i < move.axes.size(); ++i) {
        const double delta = move.kind == Move::Kind::relative ? move.values[i] : move.values[i] - move.start[i];
        axis[move.axes[i]].position = move.start[i] + delta * fraction;
    }
}

void CardMotion::set_gear_follower(int leader, int follower) {
    // An axis out of range or geared to itself becomes -1, which drive_followers skips.
    gear_[leader].follower = follower >= 0 && follower < kAxes && follower != leader ? follower : -1;
}

void CardMotion::set_gear_ratio(int leader, double ratio) { gear_[leader].ratio = ratio; }

void CardMotion::clear_gear(int leader) { gear_[leader] = Gear{}; }

void CardMotion::drive_followers(const double (&before)[kAxes]) {
    for (int leader = 0; leader < kAxes; ++leader) {
        const Gear& g = gear_[leader];
        if (g.follower < 0 || g.ratio == 0.0) continue;
        axis[g.follower].position += g.ratio * (axis[leader].position - before[leader]);
    }
}

void CardMotion::advance(uint64_t now_ms) {
    // The first call, or a clock that went backwards, only sets the reference time; no axis moves.
    if (!clock_started_ || now_ms < last_ms_) {
        clock_started_ = true;
        last_ms_ = now_ms;
        return;
    }
    double seconds = static_cast<double>(now_ms - last_ms_) / 1000.0;
    last_ms_ = now_ms;
    double before[kAxes];
    for (int a = 0; a < kAxes; ++a) before[a] = axis[a].position;
    while (seconds > 0 && !buffer_.empty() && buffer_.front().released) {
        Move& move = buffer_.front();
        // A stopped axis in the front move holds up everything behind it too, and the time that
        // passes meanwhile is not made up later.
        if (std::any_of(move.axes.begin(), move.axes.end(), [&](int a) { return axis[a].stopped; })) break;
        if (!move.started) begin(move);
        const double speed = speed_of(move);
        const double left = (move.length - move.done) / speed;
        // Time left over goes to the next move: of 2.5 seconds, a move needing 1 leaves 1.5. A
        // move of zero length also ends here, before the division by its length below.
        if (seconds >= left) {
            place(move, 1.0);
            seconds -= left;
            buffer_.pop_front();
            continue;
        }
        move.done += speed * seconds;
        place(move, move.done / move.length);
        seconds = 0;
    }
    drive_followers(before);
}

// Gives the identifier of the first buffered move using the axis, even if not yet released. 0 also
// comes back for a home search, so idle is the test for an empty axis.
int CardMotion::current_id(int a) const {
    for (const Move& move : buffer_) {
        if (involves(move, a)) return move.id;
    }
    return 0;
}

bool CardMotion::idle(int a) const {
    return std::none_of(buffer_.begin(), buffer_.end(), [&](const Move& m) { return involves(m, a); });
}

double CardMotion::velocity(int a) const {
    if (buffer_.empty() || !buffer_.front().started || !involves(buffer_.front(), a)) return 0.0;
    const Move& move = buffer_.front();
    if (move.length <= 0) return 0.0;
    const double speed = speed_of(move);
    if (move.kind == Move::Kind::arc) return speed;
    for (size_t i = 0; i < move.axes.size(); ++i) {
        if (move.axes[i] != a) continue;
        const double delta = move.kind == Move::Kind::relative ? move.values[i] : move.values[i] - move.start[i];
        // The axis' signed share of the path speed: at 10 units per second, a delta of -3 on a
        // path of length 5 gives -6.
        return speed * delta / move.length;
    }
    return 0.0;
}

}  // namespace nmcard
