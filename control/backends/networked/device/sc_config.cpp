/*
 * Builds the networked device's configuration from the stored settings and, when there is one, the
 * control context. A key is looked up in the section selected at that moment, so load_sc_config
 * opens a scope for each section before reading from it, and the input and output pass then steps
 * through the numbered sections itself. Axis count, home modes and queue size are brought into
 * range here, so the code that uses them need not check again.
 */
#include "control/backends/networked/device/sc_config.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"

namespace networked {

namespace {

// Numbers are separated by white space, which strtod skips itself, and the row ends at the first
// text that is not a number. Entries not reached keep what the caller put there: "200 200" with a
// count of 4 sets only the first two.
template <typename T>
void read_row(const char* key, T* out, int count) {
    const std::string text = app_settings().GetSettingString(key, "");
    const char* cursor = text.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const double value = std::strtod(cursor, &end);
        if (end == cursor) return;
        out[i] = static_cast<T>(value);
        cursor = end;
    }
}

// Sets the invert and reset bits of the configured INPUT and OUTPUT
// sections, by the function number the context's tables give them.
void read_io_sections(const ControlContext* ctx, SCConfig& config) {
    SettingsService& s = app_settings();
    int inputs = 50, outputs = 50;
    {
        SettingSectionScope section(DEFAULT_SETTING_SECTION);
        // At least 50 sections are tried whatever count is stored, so INPUT30 is found even when
        // NumInputs says 5.
        inputs = std::max(50, s.GetSettingInt("NumInputs", 5));
        outputs = std::max(50, s.GetSettingInt("NumOutputs", 5));
    }
    // Leaves the tested section selected: the Invert and Reset reads in the loops depend on this
    // call coming first.
    const auto configured = [&](const char* kind, int n) {
        char name[32];
        std::snprintf(name, sizeof(name), "%s%d", kind, n);
        s.SetSettingSection(name);
        return s.GetSettingInt("Ignore", 0) == 0 && !s.GetSettingString("Desc", "").empty();
    };
    SettingSectionScope restore(DEFAULT_SETTING_SECTION);
    int entry = 0;
    for (int i = 0; i < inputs; ++i) {
        if (!configured("INPUT", i)) continue;
        // The map is indexed by position among the configured sections, not by section number:
        // with INPUT0 and INPUT2 configured but not INPUT1, INPUT2 is entry 1. A skipped section
        // must therefore not advance the count.
        const int index = entry++;
        if (ctx && index < static_cast<int>(ctx->inputMap.size()) && s.GetSettingInt("Invert", 0))
            config.inputInvert.Set(ctx->inputMap[index].mapTo, true);
    }
    entry = 0;
    for (int i = 0; i < outputs; ++i) {
        if (!configured("OUTPUT", i)) continue;
        const int index = entry++;
        if (!ctx || index >= static_cast<int>(ctx->outputMap.size())) continue;
        const int bit = ctx->outputMap[index].mapTo;
        if (s.GetSettingInt("Invert", 0)) config.outputInvert.Set(bit, true);
        if (s.GetSettingInt("Reset", 0)) config.outputReset.Set(bit, true);
    }
}

}  // namespace

int32_t sanitize_home_mode(long value) { return value >= 1 && value <= 31 ? static_cast<int32_t>(value) : 5; }

// Clamped while still a long, so a huge value becomes 100000 before the narrowing cast.
int32_t sanitize_queue_size(long value) { return static_cast<int32_t>(std::clamp(value, 2L, 100000L)); }

void load_sc_config(const ControlContext* ctx, SCConfig& config) {
    SettingsService& s = app_settings();
    config.latheBlocks = kernel_services().latheDialect;
    {
        SettingSectionScope section(DEFAULT_SETTING_SECTION);
        config.axisCount = std::clamp(s.GetSettingInt("NumAxes", 3), 1, 4);
    }
    {
        SettingSectionScope section("SCConfig");
        read_row("SPU", config.stepsPerUnit, 4);
        read_row("AxisAccel", config.axisAccel, 4);
        read_row("AxisHomeInputOnly", config.homeInputOnly, 4);
        read_row("StepsPerRev", config.stepsPerRev, 4);
        // Zero lies outside 1..31, so a mode missing from the row ends up as 5.
        long modes[4] = {0, 0, 0, 0};
        read_row("HomeMode", modes, 4);
        for (int i = 0; i < 4; ++i) config.homeMode[i] = sanitize_home_mode(modes[i]);
        config.hardwareSoftLimits = s.GetSettingInt("EnableHardwareSoftLimits", 0) != 0;
        config.defaultAccel = s.GetSettingDouble("DefaultAccel", 39.37007874015748);
        config.maxAccel = s.GetSettingDouble("MaxAccel", 39.37007874015748);
        config.capabilityFlags = static_cast<uint32_t>(s.GetSettingLong("CapabilityFlags", 0));
        load_io_map("OutMap", config.outMap);
        load_io_map("InMap", config.inMap);
        config.powerDelayAmps = static_cast<int32_t>(s.GetSettingLong("PowerDelayAmps", 500));
        config.motorEnableDelay = static_cast<int32_t>(s.GetSettingLong("MotorEnableDelay", 250));
        config.powerDelaySpindle = static_cast<int32_t>(s.GetSettingLong("PowerDelaySpindle", 0));
    }
    if (ctx && !ctx->spindleSection.empty()) {
        SettingSectionScope section(ctx->spindleSection.c_str());
        config.spindleFlags = static_cast<int32_t>(s.GetSettingLong("Flags", 0));
        config.spindleStopDelay = static_cast<int32_t>(s.GetSettingLong("SpindleStopDelay", 0));
    }
    if (ctx) {
        // The context may list more axes than the four entries here; with fewer, the remaining
        // limits keep their earlier values.
        for (int i = 0; i < ctx->axisCount && i < 4; ++i) config.maxFeed[i] = ctx->axes[i].maxFeed;
        config.spindleMin = static_cast<int32_t>(ctx->minSpindleSpeed);
        config.spindleMax = static_cast<int32_t>(ctx->maxSpindleSpeed);
        config.spindleAtSpeedDelay = ctx->spindleStartDelay;
    }
    // This pass only sets bits, so those already set in config stay set.
    read_io_sections(ctx, config);
}

}  // namespace networked
