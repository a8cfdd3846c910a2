#include "control/backends/nextmove/device/spindle_warmup.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace nextmove {

namespace {

uint32_t cooled(const WarmupAccount& a) { return static_cast<uint32_t>(a.coolingFactor * a.coolingMs); }

}  // namespace

WarmupAccount::Change WarmupAccount::Evaluate(uint64_t now, bool warming) {
    Change change;
    if (lastCheck == 0) lastCheck = now;
    if (now < lastCheck + 1000) return change;
    const uint64_t elapsed = now - lastCheck;
    const uint32_t diff = elapsed > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(elapsed);
    lastCheck = now;
    const bool due = nextSave < now;
    bool saveNow = false;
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
                saveNow = true;
            }
        }
    } else if (warmed) {
        const uint64_t sum = uint64_t{coolingMs} + diff;
        coolingMs = sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
        if (cooled(*this) >= accumulatedMs) {
            warmed = false;
            change.becameCold = true;
            accumulatedMs = 0;
            coolingMs = 0;
            saveNow = true;
        }
    } else {
        if (accumulatedMs == 0) return change;  // nothing to lose, nothing to write
        if (diff >= accumulatedMs) {
            accumulatedMs = 0;
            saveNow = true;
        } else {
            accumulatedMs -= diff;
        }
    }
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
    // Standing since the save: a clock set back counts as no time.
    const int64_t standingMs = std::max<int64_t>(0, wall_now - saved_at) * 1000;
    lastCheck = standingMs < static_cast<int64_t>(now) ? now - static_cast<uint64_t>(standingMs) : 1;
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
