/*
 * Supplies the numbers the set-up dialogs remember between openings. One path, held inside a
 * function, governs the profile values: while it is empty the readers return defaults and the
 * writers do nothing, so it has to be set before stored choices count. Each profile call builds a
 * new ProfileFile on the current path, so a changed path takes effect at the next call. The
 * backlash limits come from the machine's settings service and do not depend on the path.
 */
#include "control/panels/setup_dialogs/setup_values.h"

#include "control/kernel/core/settings_service.h"
#include "control/panels/setup_dialogs/setup_rules.h"
#include "platform/profile/profile_file.h"

namespace {

constexpr const char* kDefaults = "Defaults";
constexpr const char* kAxisToZero = "AxisToZero";

// Returned by reference so that the setter assigns the very string the readers test; it is built
// on first use.
std::string& profile_path() {
    static std::string path;
    return path;
}

platform::ProfileFile setup_profile() { return platform::ProfileFile(profile_path()); }

}  // namespace

void set_setup_profile_file(const std::string& path) { profile_path() = path; }

double goto_feed_setting(double fallback) {
    if (profile_path().empty()) return fallback;
    return setup_profile().GetDouble(kDefaults, "GotoFeed", fallback);
}

void write_goto_feed_setting(double feed) {
    if (!profile_path().empty()) setup_profile().WriteDouble(kDefaults, "GotoFeed", feed);
}

double cs_drag_resolution_setting() {
    if (profile_path().empty()) return 0.1;
    return setup_profile().GetDouble(kDefaults, "CSDragResolution", 0.1);
}

BacklashLimits read_backlash_limits() {
    const SettingsService& s = app_settings();
    BacklashLimits limits;
    // The struct's own initial value serves as the fallback, so the default of 1.0 is written in
    // one place, BacklashLimits.
    limits.minFeed = s.GetSettingDouble("MinBacklashFeed", limits.minFeed);
    limits.maxFeed = s.GetSettingDouble("MaxBacklashFeed", limits.maxFeed);
    limits.minDist = s.GetSettingDouble("MinBacklashDist", limits.minDist);
    limits.maxDist = s.GetSettingDouble("MaxBacklashDist", limits.maxDist);
    return limits;
}

AxisToZeroChoices read_axis_to_zero_choices() {
    AxisToZeroChoices c;
    // The initial members, 1 and 1 with zero offsets, match the fallbacks of the reads below.
    if (profile_path().empty()) return c;
    const platform::ProfileFile p = setup_profile();
    c.posX = p.GetInt(kAxisToZero, "PosX", 1);
    c.posY = p.GetInt(kAxisToZero, "PosY", 1);
    c.offsetX = p.GetDouble(kAxisToZero, "OffsetX", 0);
    c.offsetY = p.GetDouble(kAxisToZero, "OffsetY", 0);
    c.offsetZ = p.GetDouble(kAxisToZero, "OffsetZ", 0);
    return c;
}

void write_axis_to_zero_choices(const AxisToZeroChoices& c) {
    if (profile_path().empty()) return;
    const platform::ProfileFile p = setup_profile();
    p.WriteInt(kAxisToZero, "PosX", c.posX);
    p.WriteInt(kAxisToZero, "PosY", c.posY);
    p.WriteDouble(kAxisToZero, "OffsetX", c.offsetX);
    p.WriteDouble(kAxisToZero, "OffsetY", c.offsetY);
    p.WriteDouble(kAxisToZero, "OffsetZ", c.offsetZ);
}

std::string range_message(double low, double high) {
    return "Please enter a number between " + format_trimmed(low, 6) + " and " + format_trimmed(high, 6) + ".";
}
