#include "control/backends/nextmove/device/spindle_warmup.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace nextmove {

namespace {

uint32_t cooled(const WarmupAccount& a) { return static_cast<uint32_t>(a.coolingFactor * a.coolingMs); }

}  // namespace

// One interval of `diff` ms spent warming or not; true when the account
// changed so that it is saved at once.
bool WarmupAccount::Apply(uint32_t diff, bool warming, Change& change) {
    if (warming) {
        if (coolingMs != 0) {
            const uint32_t c = cooled(*this);
            accumulatedMs = c >= accumulatedMs ? 0 : accumulatedMs - c;
            coolingMs = 0;
        }
        if (!(warmed && accumulatedMs >= requiredMs)) {
            const uint64_t sum = uint64_t{accumulatedMs} + diff;
            accumulatedMs = sum > requiredMs ? requiredMs : static_cast<uint32_t>(sum);
            if (accumulatedMs >= requiredMs) {
                if (!warmed) change.becameWarm = true;
                warmed = true;
                return true;
            }
        }
        return false;
    }
    if (warmed) {
        const uint64_t sum = uint64_t{coolingMs} + diff;
        coolingMs = sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
        if (cooled(*this) < accumulatedMs) return false;
        warmed = false;
        change.becameCold = true;
        accumulatedMs = 0;
        coolingMs = 0;
        return true;
    }
    if (accumulatedMs == 0) return false;
    if (diff >= accumulatedMs) {
        accumulatedMs = 0;
        return true;
    }
    accumulatedMs -= diff;
    return false;
}

WarmupAccount::Change WarmupAccount::Evaluate(uint64_t now, bool warming) {
    Change change;
    if (lastCheck == 0) lastCheck = now;
    if (now + standingMs < lastCheck + 1000) return change;
    const auto clamp = [](uint64_t ms) { return ms > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ms); };
    // The time the machine stood before this run is standing time, whatever
    // the spindle does now: it never counts as warming.
    const bool hadCredit = warmed || accumulatedMs != 0;
    bool saveNow = standingMs != 0 && Apply(clamp(standingMs), false, change);
    standingMs = 0;
    saveNow = Apply(clamp(now - lastCheck), warming, change) || saveNow;
    lastCheck = now;
    if (!hadCredit && !warming && accumulatedMs == 0) return change;  // nothing to lose, nothing to write
    const bool due = nextSave < now;
    if (saveNow || due) {
        change.save = true;
        nextSave = now + kWarmupSaveIntervalMs;
    }
    return change;
}

int64_t WarmupAccount::SavedSeconds() const {
    const int64_t net = int64_t{accumulatedMs} - int64_t{cooled(*this)};
    return (net > 0 ? net : 0) / 1000;
}

void WarmupAccount::Restore(int64_t accumulated_s, bool was_warm, int64_t saved_at, int64_t wall_now, uint64_t now) {
    accumulatedMs = static_cast<uint32_t>(std::clamp<int64_t>(accumulated_s, 0, UINT32_MAX / 1000) * 1000);
    if (accumulatedMs > requiredMs) accumulatedMs = requiredMs;
    warmed = was_warm;
    coolingMs = 0;
    // Standing since the save: a clock set back counts as no time. It is
    // kept apart from the ticks, which count only from the machine's start:
    // a spindle that stood overnight is cold however recently the PC started.
    standingMs = static_cast<uint64_t>(std::max<int64_t>(0, wall_now - saved_at)) * 1000;
    lastCheck = now;
}

std::string warmup_remaining_text(int64_t remaining_ms) {
    const int64_t seconds = remaining_ms > 0 ? remaining_ms / 1000 : 0;
    const int64_t minutes = seconds / 60, rest = seconds % 60;
    std::string text;
    if (minutes > 0) {
        text = std::to_string(minutes) + (minutes > 1 ? " minutes" : " minute");
        if (rest > 0) text += " and ";
    }
    if (rest > 0 || minutes == 0) text += std::to_string(rest) + (rest == 1 ? " second" : " seconds");
    return text;
}

std::string warmup_time_text(int64_t seconds) { return std::to_string(seconds); }

int64_t warmup_parse_time(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE) return 0;
    // The old 32-bit field wrapped past 2038 into negative numbers.
    if (value < 0 && value >= INT32_MIN) return value + (int64_t{1} << 32);
    return value;
}

}  // namespace nextmove
