#pragma once
// The card's axes and move buffer. Moves (vector, arc, relative) wait in the
// buffer with the identifier set for them until a Go releases their axes,
// then run one after another at the feed rate on linear kinematics; time is
// the card's clock, so a test moves the axes by advancing it.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace nmcard {

inline constexpr int kAxes = 8;
inline constexpr size_t kMoveBufferSize = 16;

struct AxisState {
    double position = 0.0;
    double feedrate = 1.0;  // units per second
    double speed = 1.0;
    double override_percent = 100.0;
    int next_id = 0;
    int32_t error = 0;
    bool stopped = false;
};

struct Move {
    enum class Kind { vector, arc, relative };
    Kind kind = Kind::vector;
    int id = 0;
    std::vector<int> axes;
    std::vector<double> values;  // targets, distances, or centre 1, centre 2, angle
    bool released = false;
    bool started = false;
    std::vector<double> start;
    double speed = 0.0;  // units per second of its own (a home search); 0: the feed it was queued with
    double feed = 0.0;   // the lead axis' feed rate when the move entered the buffer
    double length = 0.0;
    double done = 0.0;
};

// A move as it began to run: the speed it was commanded (units per second,
// before the override) and the override then.
struct MoveRun {
    int id = 0;
    std::vector<int> axes;
    double speed = 0.0;
    double override_percent = 100.0;
};

class CardMotion {
public:
    AxisState axis[kAxes];

    // Status 59 when the buffer is full.
    uint16_t queue(Move move);
    void go(const std::vector<int>& axes);
    void cancel_all();
    void cancel_axis(int axis);
    // Starts a search of the axis toward a switch at once (no identifier,
    // no Go): it ends standing on the switch.
    void home_search(int axis, double switch_position, double speed);
    void advance(uint64_t now_ms);

    // Gearing: the follower axis moves `ratio` units per unit the leader
    // moves (rigid tapping gears the feed axis to the spindle). A ratio of 0
    // or no follower leaves the leader alone.
    void set_gear_follower(int leader, int follower);
    void set_gear_ratio(int leader, double ratio);
    void clear_gear(int leader);
    double gear_ratio(int leader) const { return gear_[leader].ratio; }

    int current_id(int axis) const;
    bool idle(int axis) const;
    double velocity(int axis) const;
    size_t buffered() const { return buffer_.size(); }
    // The moves begun since the card started, oldest first (the last 1000).
    const std::deque<MoveRun>& runs() const { return runs_; }

private:
    void begin(Move& move);
    void place(const Move& move, double fraction);
    double speed_of(const Move& move) const;
    bool involves(const Move& move, int axis) const;

    struct Gear {
        int follower = -1;
        double ratio = 0.0;
    };
    void drive_followers(const double (&before)[kAxes]);

    Gear gear_[kAxes];
    std::deque<Move> buffer_;
    std::deque<MoveRun> runs_;
    uint64_t last_ms_ = 0;
    bool clock_started_ = false;
};

}  // namespace nmcard
