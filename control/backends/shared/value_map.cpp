/*
 * Collects numbered speed and value pairs into a list that stays in speed order, because each pair
 * is inserted at its place.
 */
#include "control/backends/shared/value_map.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "control/kernel/core/settings_service.h"

ValueMapPoints read_map_entries() {
    ValueMapPoints points;
    for (int n = 0;; ++n) {
        const std::string text = app_settings().GetSettingString(("MapEntry" + std::to_string(n)).c_str(), "");
        if (text.empty()) break;
        long speed = 0, value = 0;
        if (std::sscanf(text.c_str(), "%ld%ld", &speed, &value) != 2) continue;
        const std::pair<uint32_t, uint32_t> point{static_cast<uint32_t>(speed), static_cast<uint32_t>(value)};
        // upper_bound lands after equal speeds: with 100 and 200 already read, a second 100 goes
        // between them.
        const auto at = std::upper_bound(points.begin(), points.end(), point,
                                         [](const auto& a, const auto& b) { return a.first < b.first; });
        points.insert(at, point);
    }
    return points;
}
