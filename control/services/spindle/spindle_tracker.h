#pragma once
// The spindle's running time over the machine's life, in minutes.
//
// The count is kept in the machine-wide registry store, value "Resolution"
// (12 bytes) under "Software\Dudu\<controller kind>". The four bytes of the
// count sit among random filler bytes with a check byte, so a hand-edited or
// damaged value is recognised, ignored and counts from zero. Service reads
// the count as running hours from the scrambled "Diag:" code.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace shell {

// Spindle states of Update.
enum SpindleTrackerState : int {
    kSpindleStopped = 0,
    kSpindleOriented = 1,
    kSpindleForward = 10,
    kSpindleReverse = 11,
};

// Difference of two 32-bit tick counts, right across one wrap of the counter.
inline uint32_t tick_difference(uint32_t from, uint32_t to) { return to - from; }

class CSpindleTracker {
public:
    static constexpr uint32_t kValueDamaged = 0x2;
    static constexpr int kOutOfMemory = 8;

    // 0 when a valid value was read, 1 when none was (also when damaged).
    int Load(const std::string& key_path);
    void Save();
    uint32_t GetMinutes();
    // Accumulates the time since the last update, then takes the new state.
    void Update(int state, int speed);
    std::string GetDiagCode();
    uint32_t GetFlags();

private:
    void Accumulate();
    void SaveLocked();

    std::mutex mutex_;
    std::string key_path_;
    int state_ = kSpindleStopped;
    uint16_t speed_ = 0;
    uint32_t milliseconds_ = 0;  // toward the next minute
    uint32_t minutes_ = 0;
    uint32_t flags_ = 0;
    uint32_t last_tick_ = 0;
};

// The one meter of the program.
CSpindleTracker& spindle_tracker();

// "Software\Dudu\<kind>".
std::string spindle_tracker_key(int kind);

// The stored form of a minute count, and its reading (nullopt when the
// value is shorter than 12 bytes or fails its check).
std::string encode_spindle_minutes(uint32_t minutes);
std::optional<uint32_t> decode_spindle_minutes(const std::string& bytes);

// The diagnostic code of a minute count, and the running hours read back
// from one (for service).
std::string spindle_diag_code(uint32_t minutes);
std::optional<uint16_t> decode_spindle_diag_code(const std::string& code);

}  // namespace shell
