/*
 * Gathers the stepper settings into one PVConfig record and hands it to the device in a single
 * call. load_pv_config starts from the device's current record, overwrites it from several
 * settings sections and from values already in the control context, then passes it back through
 * SetConfig. The settings service reads from a current section, so the helpers depend on the one
 * their caller selected and the order of the section switches matters. The context's axes, spindle
 * values and input and output maps must be filled in before the load.
 */
#include "control/backends/stepper/device/pv_config_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "control/backends/stepper/device/cpv.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/settings_service.h"

namespace stepper {

// strtod stops at text it cannot read and the cursor then stays there, so the values from that
// point on become 0: "1000 2000 x 5" gives 1000, 2000, 0, 0.
void read_setting_vec4(const char* key, double out[4]) {
    const std::string text = app_settings().GetSettingString(key, "");
    const char* cursor = text.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        const double value = std::strtod(cursor, &end);
        out[i] = end == cursor ? 0.0 : value;
        if (end != cursor) cursor = end;
    }
}

void read_axis_map(std::array<uint8_t, 4>& map) {
    const std::string text = app_settings().GetSettingString("AxisMap", "0 1 2 3 4 5 6 7");
    const char* cursor = text.c_str();
    for (auto& slot : map) {
        char* end = nullptr;
        const long value = std::strtol(cursor, &end, 10);
        if (end == cursor) return;
        // Only the low three bits count, so a slot ends up between 0 and 7 and a 9 becomes 1.
        slot = static_cast<uint8_t>(value & 7);
        cursor = end;
    }
}

unsigned long long read_active_level(const char* key) {
    const unsigned long long value = static_cast<unsigned long long>(app_settings().GetSettingInt64(key, -1));
    // A setting of 0xFF becomes 0xFFFFFFFF000000FF; the default of -1 is all ones already and
    // passes unchanged.
    return (value >> 32) == 0 ? (value | 0xFFFFFFFF00000000ull) : value;
}

namespace {

void read_spindle(ControlContext* ctx, PVConfig& c) {
    SettingsService& s = app_settings();
    SettingSectionScope section(ctx->spindleSection.empty() ? "Spindle" : ctx->spindleSection.c_str());
    c.minSpindleSpeed = static_cast<int>(ctx->minSpindleSpeed);
    c.minSpindleValue = static_cast<int>(s.GetSettingLong("MinSpindleOutputVal", 16000));
    c.maxSpindleSpeed = static_cast<int>(ctx->maxSpindleSpeed);
    c.maxSpindleValue = static_cast<int>(s.GetSettingLong("MaxSpindleOutputVal", 1));
    c.spindleOverloadMs = static_cast<int>(s.GetSettingLong("SpindleOverloadTime", 5000));
    c.spinUpMs = ctx->spinUpTime;
}

// A defined section (Ignore 0, a description) takes the next entry of the
// context's map, which lists defined sections only.
void read_function_sections(ControlContext* ctx, PVConfig& c) {
    SettingsService& s = app_settings();
    int inputs = 5, outputs = 5;
    {
        SettingSectionScope section(DEFAULT_SETTING_SECTION);
        // At least 50 sections are scanned even when the setting is lower; a larger setting widens
        // the scan.
        inputs = std::max(50, s.GetSettingInt("NumInputs", 5));
        outputs = std::max(50, s.GetSettingInt("NumOutputs", 5));
    }
    SettingSectionScope restore(DEFAULT_SETTING_SECTION);
    // Leaves the section it tested current, so the Invert and Reset reads that follow come from
    // that same section.
    const auto defined = [&](const char* kind, int n) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%d", kind, n);
        s.SetSettingSection(name);
        return s.GetSettingInt("Ignore", 0) == 0 && !s.GetSettingString("Desc", "").empty();
    };
    int index = 0;
    for (int i = 0; i < inputs; ++i) {
        if (!defined("INPUT", i)) continue;
        // The index advances for defined sections only: with INPUT0 and INPUT2 defined and INPUT1
        // ignored, INPUT2 takes entry 1.
        const int entry = index++;
        if (entry >= static_cast<int>(ctx->inputMap.size())) continue;
        if (s.GetSettingInt("Invert", 0)) c.inputInvert.Set(ctx->inputMap[static_cast<std::size_t>(entry)].mapTo, true);
    }
    index = 0;
    for (int i = 0; i < outputs; ++i) {
        if (!defined("OUTPUT", i)) continue;
        const int entry = index++;
        if (entry >= static_cast<int>(ctx->outputMap.size())) continue;
        const int function = ctx->outputMap[static_cast<std::size_t>(entry)].mapTo;
        if (s.GetSettingInt("Invert", 0)) c.outputInvert.Set(function, true);
        if (s.GetSettingInt("Reset", 0)) c.resetOutputs.Set(function, true);
    }
}

}  // namespace

void load_pv_config(ControlContext* ctx, CPV& device) {
    auto c = std::make_unique<PVConfig>();
    device.GetConfig(*c);
    SettingsService& s = app_settings();
    s.SetSettingSection(DEFAULT_SETTING_SECTION);
    c->axisCount = s.GetSettingInt("NumAxes", 3);
    s.SetSettingSection("PVConfig");
    read_setting_vec4("SPU", c->spu.data());
    read_setting_vec4("AxisAccel", c->accel.data());
    read_setting_vec4("AxisBaseFeed", c->baseFeed.data());
    c->microSteps = static_cast<int>(s.GetSettingLong("MicroSteps", 8));
    s.SetSettingSection("Homing");
    // Below 8 microsteps the homing tolerance comes from the coarser setting: by default 4 gives
    // 0.002 and 8 gives 0.001.
    if (static_cast<int16_t>(c->microSteps) < 8)
        ctx->refPointTol = s.GetSettingDouble("RefPtTolLow", 0.002);
    else
        ctx->refPointTol = s.GetSettingDouble("RefPtTol", 0.001);
    s.SetSettingSection("PVConfig");
    c->resonanceAxes = static_cast<int>(s.GetSettingLong("AvoidResAxes", 0));
    read_setting_vec4("MinResFeed", c->minResFeed.data());
    read_setting_vec4("MaxResFeed", c->maxResFeed.data());
    c->activeInLevel = read_active_level("ActiveInLevel");
    c->activeOutLevel = read_active_level("ActiveOutLevel");
    load_io_map("OutMap", c->outMap);
    load_io_map("InMap", c->inMap);
    c->powerDelayAmpsMs = static_cast<int>(s.GetSettingLong("PowerDelayAmps", 500));
    c->motorEnableDelayMs = static_cast<int>(s.GetSettingLong("MotorEnableDelay", 250));
    c->atcAxisType = static_cast<int>(s.GetSettingLong("ATCAxisType", 0));
    s.SetSettingSection(DEFAULT_SETTING_SECTION);
    read_spindle(ctx, *c);
    // Axes the context does not have get a maximum feed of 0.
    for (int i = 0; i < 4; ++i)
        c->maxFeed[static_cast<std::size_t>(i)] = ctx->axes && i < ctx->axisCount ? ctx->axes[i].maxFeed : 0.0;
    // The record began as a copy of the device's and the section scan only sets bits, so without
    // clearing, an inversion removed from the settings would survive a reload.
    c->inputInvert.Clear();
    c->outputInvert.Clear();
    c->resetOutputs.Clear();
    read_function_sections(ctx, *c);
    device.SetConfig(*c);
    s.SetSettingSection(DEFAULT_SETTING_SECTION);
}

}  // namespace stepper
