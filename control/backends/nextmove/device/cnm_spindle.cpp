// Spindle speed on the NextMove device: the speed-to-drive-value map, the
// override and the value handed to the spindle object.
#include <algorithm>
#include <cstdio>
#include <string>

#include "control/backends/nextmove/device/cnm.h"
#include "control/kernel/core/settings_service.h"

namespace nextmove {

// Turns a programmed spindle speed into the drive value given to the spindle object. LoadSpeedMap
// builds a table sorted by speed from the configured end points and the MapEntry settings, and
// must run before SpeedToOutput can give anything but 0. SetSpindleSpeed and SetSpindleOverride
// both end in the same calculation, so a change of either uses the latest value of the other.
void CNM::LoadSpeedMap() {
    const NMConfig& c = config_;
    speedMap_.clear();
    speedMap_.emplace_back(0u, static_cast<uint32_t>(c.minSpindleOutput));
    speedMap_.emplace_back(static_cast<uint32_t>(c.maxSpindleSpeed), static_cast<uint32_t>(c.maxSpindleOutput));
    int read = 0;
    SettingSectionScope section(DEFAULT_SETTING_SECTION);
    for (int n = 0;; ++n) {
        const std::string key = "MapEntry" + std::to_string(n);
        const std::string text = app_settings().GetSettingString(key.c_str(), "");
        long speed = 0, output = 0;
        // Reading stops at the first missing or malformed entry: with MapEntry0 and MapEntry2 but
        // no MapEntry1, the last is not reached.
        if (text.empty() || std::sscanf(text.c_str(), "%ld%ld", &speed, &output) != 2) break;
        const std::pair<uint32_t, uint32_t> entry(static_cast<uint32_t>(speed), static_cast<uint32_t>(output));
        const auto at = std::upper_bound(speedMap_.begin(), speedMap_.end(), entry,
                                         [](const auto& a, const auto& b) { return a.first < b.first; });
        speedMap_.insert(at, entry);
        ++read;
    }
    if (read == 0) {
        // Without entries a midpoint is added: outputs 100 to 900 and a top speed of 6000 give
        // 3000 with 500.
        const std::pair<uint32_t, uint32_t> middle(
            static_cast<uint32_t>(c.maxSpindleSpeed) / 2,
            (static_cast<uint32_t>(c.minSpindleOutput) + static_cast<uint32_t>(c.maxSpindleOutput)) / 2);
        speedMap_.insert(speedMap_.begin() + 1, middle);
    }
    speedLow_ = speedMap_.front().first;
    speedHigh_ = speedMap_.back().first;
}

uint32_t CNM::SpeedToOutput(uint32_t speed) const {
    if (speedMap_.empty()) return 0;
    if (speed <= speedLow_) return speedMap_.front().second;
    if (speed >= speedHigh_) return speedMap_.back().second;
    // The two range checks above ensure that this finds neither the first entry nor the end, so
    // the entry before it exists.
    const auto upper = std::upper_bound(speedMap_.begin(), speedMap_.end(), speed,
                                        [](uint32_t s, const auto& e) { return s < e.first; });
    const auto lower = upper - 1;
    const double span = static_cast<double>(upper->first) - lower->first;
    if (span <= 0.0) return lower->second;
    const double t = (static_cast<double>(speed) - lower->first) / span;
    // The difference is taken in double because an unsigned one would wrap on a falling map.
    // Between 0 with 100 and 3000 with 500, speed 1500 gives 300.
    const double value = lower->second + t * (static_cast<double>(upper->second) - lower->second);
    return static_cast<uint32_t>(value + 0.5);
}

void CNM::SetSpindleSpeed(uint32_t speed) {
    programmedSpeed_ = speed;
    SetSpindleOverride(ssoFactor_);
}

void CNM::SetSpindleOverride(double factor) {
    ssoFactor_ = factor;
    // The factor is stored before this return, so it takes effect at the next call that passes.
    if (!output_.Test(0) || programmedSpeed_ == 0xFFFF) return;
    const double applied = (mode_.load() & NM_MODE_NO_SPINDLE_OVERRIDE) ? 1.0 : factor;
    uint32_t speed = static_cast<uint32_t>(programmedSpeed_ * applied);
    // The limits apply after the override: 5000 at 1.5 is held to a maximum of 6000. The upper
    // limit is never below a non-negative lower one, as std::clamp requires.
    speed = std::clamp(speed, static_cast<uint32_t>(std::max(0, config_.minSpindleSpeed)),
                       static_cast<uint32_t>(std::max(config_.minSpindleSpeed, config_.maxSpindleSpeed)));
    SetSpindleOutput(SpeedToOutput(speed));
}

void CNM::SetSpindleOutput(uint32_t value) {
    spindleOutput_ = value;
    if (spindle_) spindle_->SetSpeed(static_cast<int>(value), output_.Test(8) ? 0 : 1);
}

}  // namespace nextmove
