/*
 * Counts the minutes the spindle has been turning and keeps the total in the registry. Load
 * remembers the key path and reads the stored count; after that each Update charges the elapsed
 * ticks to the previous state through Accumulate, which writes the count back whenever a full
 * minute has gathered. The encode and decode functions touch no tracker state. Public methods take
 * mutex_; the private ones expect it to be held.
 */
#include "control/services/spindle/spindle_tracker.h"

#include <cstdio>
#include <random>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/time/clock.h"

namespace shell {
namespace {

constexpr const char* kValueName = "Resolution";
constexpr size_t kValueSize = 12;
// Where the count's bytes (low first) go among the filler; byte 11 is the check.
constexpr size_t kCountAt[4] = {2, 5, 7, 10};
constexpr size_t kCheckAt = 11;
constexpr uint8_t kCheckSum = 0x5A;  // the sum of all 12 bytes, modulo 256
constexpr uint8_t kDiagCheck = 0xA5;

// The generator is shared by all callers and std::mt19937 does not allow concurrent calls, hence a
// lock of its own.
uint8_t random_byte() {
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    std::lock_guard guard(mutex);
    return static_cast<uint8_t>(generator() & 0xFF);
}

uint8_t sum_of(const std::string& bytes, size_t count) {
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(bytes[i]));
    return sum;
}

}  // namespace

std::string encode_spindle_minutes(uint32_t minutes) {
    std::string bytes(kValueSize, '\0');
    for (auto& b : bytes) b = static_cast<char>(random_byte());
    for (size_t i = 0; i < 4; ++i) bytes[kCountAt[i]] = static_cast<char>((minutes >> (8 * i)) & 0xFF);
    // Brings the total to kCheckSum modulo 256: if the first eleven bytes add up to 0xF0, this one
    // becomes 0x6A, as 0xF0 + 0x6A = 0x15A. It has to come after the filler and the count.
    bytes[kCheckAt] = static_cast<char>(static_cast<uint8_t>(kCheckSum - sum_of(bytes, kCheckAt)));
    return bytes;
}

std::optional<uint32_t> decode_spindle_minutes(const std::string& bytes) {
    if (bytes.size() < kValueSize) return std::nullopt;
    if (sum_of(bytes, kValueSize) != kCheckSum) return std::nullopt;
    uint32_t minutes = 0;
    // The inner cast to uint8_t matters where char is signed: a byte of 0x80 or more would
    // otherwise set all the higher bits.
    for (size_t i = 0; i < 4; ++i)
        minutes |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[kCountAt[i]])) << (8 * i);
    return minutes;
}

// Example: 6000 minutes are 100 hours (0x0064). With key 0x3C the bytes are 3C, 00^3C = 3C, 64^C3
// = A7 and (3C+00+64)^A5 = 05, so the code is 3C3CA705. Another key gives another code for the
// same hours.
std::string spindle_diag_code(uint32_t minutes) {
    const uint16_t hours = static_cast<uint16_t>(minutes / 60);
    const uint8_t key = random_byte();
    const uint8_t high = static_cast<uint8_t>((hours >> 8) ^ key);
    const uint8_t low = static_cast<uint8_t>((hours & 0xFF) ^ static_cast<uint8_t>(~key));
    const uint8_t check = static_cast<uint8_t>((key + (hours >> 8) + (hours & 0xFF)) ^ kDiagCheck);
    char code[16];
    std::snprintf(code, sizeof code, "%02X%02X%02X%02X", key, high, low, check);
    return code;
}

std::optional<uint16_t> decode_spindle_diag_code(const std::string& code) {
    unsigned key, high, low, check;
    if (code.size() != 8 || std::sscanf(code.c_str(), "%2X%2X%2X%2X", &key, &high, &low, &check) != 4)
        return std::nullopt;
    const unsigned hours_high = (high ^ key) & 0xFF;
    const unsigned hours_low = (low ^ ~key) & 0xFF;
    if (((key + hours_high + hours_low) & 0xFF) != (check ^ kDiagCheck)) return std::nullopt;
    return static_cast<uint16_t>((hours_high << 8) | hours_low);
}

std::string spindle_tracker_key(int kind) { return "Software\\Dudu\\" + std::to_string(kind); }

CSpindleTracker& spindle_tracker() {
    static CSpindleTracker tracker;
    return tracker;
}

int CSpindleTracker::Load(const std::string& key_path) {
    std::lock_guard guard(mutex_);
    // Set before the read, so that a later save has a path even when no value exists yet.
    key_path_ = key_path;
    const platform::RegistryKey key(platform::RegistryRoot::LocalMachine, key_path, true);
    const auto value = key.IsOpen() ? key.QueryBinary(kValueName) : std::nullopt;
    if (!value || value->size() < kValueSize) return 1;
    const auto minutes = decode_spindle_minutes(std::string(value->begin(), value->end()));
    if (!minutes) {
        flags_ |= kValueDamaged;
        return 1;
    }
    minutes_ = *minutes;
    return 0;
}

void CSpindleTracker::Save() {
    std::lock_guard guard(mutex_);
    SaveLocked();
}

// The caller holds mutex_, which is not recursive, so Accumulate must call this and not Save.
// Until Load has set a path, nothing is written.
void CSpindleTracker::SaveLocked() {
    if (key_path_.empty()) return;
    const std::string bytes = encode_spindle_minutes(minutes_);
    platform::RegistryKey key(platform::RegistryRoot::LocalMachine, key_path_);
    key.SetBinary(kValueName, bytes.data(), static_cast<uint32_t>(bytes.size()));  // a failure is not reported
}

uint32_t CSpindleTracker::GetMinutes() {
    std::lock_guard guard(mutex_);
    return milliseconds_ / 60000 + minutes_;
}

void CSpindleTracker::Accumulate() {
    const uint32_t now = platform::tick_count();
    // States 10 and 11 count, 0 and 1 do not. With 59500 ms gathered, 1200 more make 60700: one
    // minute is added and saved, 700 ms stay.
    if (state_ > 9) {
        milliseconds_ += tick_difference(last_tick_, now);
        if (milliseconds_ >= 60000) {
            minutes_ += milliseconds_ / 60000;
            milliseconds_ %= 60000;
            SaveLocked();
        }
    }
    // Moves on in every state, so that a standstill is not charged to the next run.
    last_tick_ = now;
}

void CSpindleTracker::Update(int state, int speed) {
    std::lock_guard guard(mutex_);
    // Must run before state_ changes, because the time since the last call belongs to the old
    // state.
    Accumulate();
    const uint16_t speed16 = static_cast<uint16_t>(speed);
    if (state != state_ || (state > 9 && speed16 != speed_)) {
        state_ = state;
        speed_ = speed16;
    }
}

std::string CSpindleTracker::GetDiagCode() {
    std::lock_guard guard(mutex_);
    return spindle_diag_code(milliseconds_ / 60000 + minutes_);
}

uint32_t CSpindleTracker::GetFlags() {
    std::lock_guard guard(mutex_);
    return flags_;
}

}  // namespace shell
