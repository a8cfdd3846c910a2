#pragma once
// The high-speed spindle's warm-up account: warming time grows while the
// spindle runs at or above its minimum warming speed and shrinks while it
// stands or runs slowly; a warmed spindle stays warm for its account divided
// by the cooling factor. Times are the millisecond ticks of the platform
// clock, so tests drive the account on the test clock.

#include <cstdint>
#include <string>

namespace nextmove {

// How often a changing account is saved.
inline constexpr uint64_t kWarmupSaveIntervalMs = 60000;

struct WarmupAccount {
    uint32_t requiredMs = 600000;
    uint32_t accumulatedMs = 0;
    uint32_t coolingMs = 0;  // cold-running or standing time while warmed
    double coolingFactor = 1.0 / 6.0;
    uint64_t lastCheck = 0;  // tick of the last evaluation; 0: none yet
    // Standing time since the last save before this run, which the first
    // evaluation counts as standing (never as warming).
    uint64_t standingMs = 0;
    uint64_t nextSave = 0;  // tick after which a periodic save is due
    bool warmed = false;

    struct Change {
        bool save = false;  // post a save of the account now
        bool becameWarm = false;
        bool becameCold = false;
    };
    // One status-poll evaluation at tick `now`; `warming`: the spindle runs
    // at or above the minimum warming speed. Evaluations less than a second
    // apart change nothing.
    Change Evaluate(uint64_t now, bool warming);

    // What a save writes: the account net of cooling, in seconds.
    int64_t SavedSeconds() const;
    // Restores a saved account: `saved_at` and `wall_now` are wall-clock
    // seconds, `now` the tick; the standing time in between counts at the
    // first evaluation.
    void Restore(int64_t accumulated_s, bool was_warm, int64_t saved_at, int64_t wall_now, uint64_t now);

private:
    bool Apply(uint32_t diff, bool warming, Change& change);
};

// "1 minute and 5 seconds", "2 minutes", "1 second": the time left of a
// warm-up (whole seconds, not below 0).
std::string warmup_remaining_text(int64_t remaining_ms);

// "LastWarmCheckTime": written as 64-bit decimal text. A value written as
// a 32-bit signed number that wrapped (negative) is read back unsigned.
std::string warmup_time_text(int64_t seconds);
int64_t warmup_parse_time(const std::string& text);

}  // namespace nextmove
