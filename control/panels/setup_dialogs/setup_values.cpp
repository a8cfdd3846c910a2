#include "control/panels/setup_dialogs/setup_values.h"

#include "control/kernel/core/settings_service.h"
#include "control/panels/fields/display_settings.h"
#include "control/panels/setup_dialogs/setup_rules.h"
#include "platform/profile/profile_file.h"

namespace {

constexpr const char* kDefaults = "Defaults";
constexpr const char* kAxisToZero = "AxisToZero";

platform::ProfileFile user_profile() { return platform::ProfileFile(user_settings_file()); }

}  // namespace

double goto_feed_setting(double fallback) {
    if (user_settings_file().empty()) return fallback;
    return user_profile().GetDouble(kDefaults, "GotoFeed", fallback);
}

void write_goto_feed_setting(double feed) {
    if (!user_settings_file().empty()) user_profile().WriteDouble(kDefaults, "GotoFeed", feed);
}

double cs_drag_resolution_setting() {
    if (user_settings_file().empty()) return 0.1;
    return user_profile().GetDouble(kDefaults, "CSDragResolution", 0.1);
}

BacklashLimits read_backlash_limits() {
    const SettingsService& s = app_settings();
    BacklashLimits limits;
    limits.minFeed = s.GetSettingDouble("MinBacklashFeed", limits.minFeed);
    limits.maxFeed = s.GetSettingDouble("MaxBacklashFeed", limits.maxFeed);
    limits.minDist = s.GetSettingDouble("MinBacklashDist", limits.minDist);
    limits.maxDist = s.GetSettingDouble("MaxBacklashDist", limits.maxDist);
    return limits;
}

AxisToZeroChoices read_axis_to_zero_choices() {
    AxisToZeroChoices c;
    if (user_settings_file().empty()) return c;
    const platform::ProfileFile p = user_profile();
    c.posX = p.GetInt(kAxisToZero, "PosX", 1);
    c.posY = p.GetInt(kAxisToZero, "PosY", 1);
    c.offsetX = p.GetDouble(kAxisToZero, "OffsetX", 0);
    c.offsetY = p.GetDouble(kAxisToZero, "OffsetY", 0);
    c.offsetZ = p.GetDouble(kAxisToZero, "OffsetZ", 0);
    return c;
}

void write_axis_to_zero_choices(const AxisToZeroChoices& c) {
    if (user_settings_file().empty()) return;
    const platform::ProfileFile p = user_profile();
    p.WriteInt(kAxisToZero, "PosX", c.posX);
    p.WriteInt(kAxisToZero, "PosY", c.posY);
    p.WriteDouble(kAxisToZero, "OffsetX", c.offsetX);
    p.WriteDouble(kAxisToZero, "OffsetY", c.offsetY);
    p.WriteDouble(kAxisToZero, "OffsetZ", c.offsetZ);
}

std::string range_message(double low, double high) {
    return "Please enter a number between " + format_trimmed(low, 6) + " and " + format_trimmed(high, 6) + ".";
}
