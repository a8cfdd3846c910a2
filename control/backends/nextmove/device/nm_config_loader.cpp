/*
 * Builds the device's configuration record from the machine settings and hands it over in a single
 * SetConfig call. Keys are read from whichever section is current in the shared settings service,
 * so the order of section changes matters as much as the key names. load_nm_config reads the
 * card's own section first, then the spindle section, and last lets the helpers walk the numbered
 * input, output and analog sections. Limits that the control context already holds, such as
 * spindle speeds and axis feeds, are taken from there.
 */
#include "control/backends/nextmove/device/nm_config_loader.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/shared/io_map.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/settings_service.h"

namespace nextmove {

namespace {

constexpr int kMaxMapSections = 50;

// Up to `count` decimal numbers of a text, as bytes.
void read_bytes(const char* key, uint8_t* out, int count) {
    const std::string text = app_settings().GetSettingString(key, "");
    const char* cursor = text.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        const long value = std::strtol(cursor, &end, 10);
        // Stops at the first text that is not a number and leaves the remaining bytes as they
        // were: "3 7" changes two of four.
        if (end == cursor) return;
        out[i] = static_cast<uint8_t>(value);
        cursor = end;
    }
}

// The concrete type of the channel decides which keys are read; Channel and MapTo apply to every
// type. The caller must have selected the channel's section.
void read_channel_keys(ADCRaw& channel, int section) {
    SettingsService& s = app_settings();
    const auto u16 = [&](const char* key, int fallback) {
        return static_cast<uint16_t>(s.GetSettingInt(key, fallback));
    };
    if (auto* f = dynamic_cast<ADCFiltered*>(&channel)) {
        f->minimum = u16("FMin", 0);
        // Stored as a width, not an upper limit, so the minimum has to be read first: FMin 100 and
        // FMax 2047 give 1947.
        f->span = static_cast<uint16_t>(s.GetSettingInt("FMax", 2047) - f->minimum);
        f->steps = u16("FDiv", 21);
        f->deadband = u16("FDeadband", 20);
        f->origin = u16("FOrigin", 0);
        f->range = s.GetSettingInt("FRange", 100);
        f->samples = u16("Samples", 3);
    } else if (auto* b = dynamic_cast<ADCBinary*>(&channel)) {
        b->offLevel = u16("BMaxOff", 1000);
        b->onLevel = u16("BMinOn", 1048);
        b->samples = u16("Samples", ADC_BINARY);
    } else if (auto* st = dynamic_cast<ADCSteadyState*>(&channel)) {
        st->lowestValid = u16("SMinValid", 0);
        st->highestValid = u16("SMaxValid", 4096);
        st->tolerance = u16("STol", 30);
        st->windowMs = u16("STime", 100);
        st->ringSize = u16("SCount", 10);
    }
    // Without a key the channel follows from the section number: ADCMap0 takes 1, ADCMap6 takes 7
    // and ADCMap7 wraps to 0.
    channel.channel = static_cast<uint8_t>(s.GetSettingInt("Channel", (section + 1) % 8));
    channel.mapTo = s.GetSettingInt("MapTo", 0);
}

void read_invert_sets(ControlContext* context, NMConfig& record) {
    SettingsService& s = app_settings();
    int inputs = 5, outputs = 5;
    {
        SettingSectionScope section(DEFAULT_SETTING_SECTION);
        // At least 50 sections are looked at, even when the setting names fewer.
        inputs = std::max(50, s.GetSettingInt("NumInputs", 5));
        outputs = std::max(50, s.GetSettingInt("NumOutputs", 5));
    }
    // Besides answering whether the section counts, this leaves it selected; the Invert and Reset
    // reads in the loops below depend on that.
    const auto counted = [&](const char* kind, int n) {
        char name[32];
        std::snprintf(name, sizeof(name), "%s%d", kind, n);
        s.SetSettingSection(name);
        return s.GetSettingInt("Ignore", 0) == 0 && !s.GetSettingString("Desc", "").empty();
    };
    SettingSectionScope restore(DEFAULT_SETTING_SECTION);
    int index = 0;
    for (int i = 0; i < inputs; ++i) {
        if (!counted("INPUT", i)) continue;
        // The index advances only for sections that count, to stay in step with the context's map.
        // If INPUT1 has no description, INPUT2 becomes entry 1.
        const int entry = index++;
        if (s.GetSettingInt("Invert", 0) && context && entry < static_cast<int>(context->inputMap.size())) {
            record.inputInvert.Set(context->inputMap[entry].mapTo, true);
        }
    }
    index = 0;
    for (int i = 0; i < outputs; ++i) {
        if (!counted("OUTPUT", i)) continue;
        const int entry = index++;
        if (!context || entry >= static_cast<int>(context->outputMap.size())) continue;
        // The bit sets are indexed by the mapped number, not by the section or entry number.
        const int bit = context->outputMap[entry].mapTo;
        if (s.GetSettingInt("Invert", 0)) record.outputInvert.Set(bit, true);
        if (s.GetSettingInt("Reset", 0)) record.resetOutputs.Set(bit, true);
    }
}

}  // namespace

// A missing or empty key zeroes the configured axes. A list that is too short changes only the
// values it gives, so the others keep what the row held before.
void nm_read_axis_values(const char* key, int card_axes, AxisRow& values) {
    const std::string text = app_settings().GetSettingString(key, "");
    if (text.empty()) {
        for (int i = 0; i < card_axes && i < kCardAxes; ++i) values[i] = 0.0f;
        return;
    }
    const char* cursor = text.c_str();
    for (int i = 0; i < kCardAxes; ++i) {
        char* end = nullptr;
        const double value = std::strtod(cursor, &end);
        if (end == cursor) return;
        values[i] = static_cast<float>(value);
        cursor = end;
    }
}

void load_adc_maps(NMConfig& record) {
    SettingSectionScope restore(DEFAULT_SETTING_SECTION);
    for (int k = 0; k < kMaxMapSections; ++k) {
        const std::string section = "ADCMap" + std::to_string(k);
        app_settings().SetSettingSection(section.c_str());
        auto channel = make_adc_channel(app_settings().GetSettingInt("Type", -1));
        // Gaps in the numbering are allowed: a section that yields no channel is skipped and the
        // scan goes on.
        if (!channel) continue;
        read_channel_keys(*channel, k);
        // Reset comes after the keys because its answer decides whether the channel, as
        // configured, joins the list.
        if (channel->Reset()) record.adc.push_back(std::move(channel));
    }
}

void load_nm_config(ControlContext* context, CNM& device) {
    NMConfig record;
    // Starting from the device's present record keeps the fields for which nothing is read here.
    device.GetConfig(record);
    // The helpers further down only set bits and append channels, so old entries would survive a
    // reload without these clears.
    record.inputInvert.Clear();
    record.outputInvert.Clear();
    record.resetOutputs.Clear();
    record.adc.clear();
    SettingsService& s = app_settings();
    SettingSectionScope restore("NMConfig");
    const int axes = device.ConfiguredAxes();
    record.cardAxisCount = axes;
    nm_read_axis_values("SPU", axes, record.spu);
    const double xala = s.GetSettingDouble("XALA", 0.0);
    // Corrects the first axis only. With SPU 1000 and XALA 1.2 the addition is 0.0012 * 1000 / 12
    // = 0.1, giving 1000.1. It has to follow the SPU read, which would overwrite it.
    if (xala != 0.0) record.spu[0] = static_cast<float>(record.spu[0] + (xala / 1000.0) * record.spu[0] / 12.0);
    const std::pair<const char*, AxisRow*> rows[] = {{"KP", &record.kp},
                                                     {"KI", &record.ki},
                                                     {"KD", &record.kd},
                                                     {"IntRange", &record.intRange},
                                                     {"Accel", &record.accel},
                                                     {"Decel", &record.decel},
                                                     {"FollowErr", &record.followErr},
                                                     {"KV", &record.kv},
                                                     {"KVFF", &record.kvff}};
    for (const auto& [key, row] : rows) nm_read_axis_values(key, axes, *row);
    record.moveBufferSize = s.GetSettingInt("MoveBufferSize", 64);
    record.activeInLevel = static_cast<int32_t>(s.GetSettingLong("ActiveInLevel", 0x7BBD80));
    record.activeOutLevel = static_cast<int32_t>(s.GetSettingLong("ActiveOutLevel", 0xFFD));
    const int servo = static_cast<int16_t>(s.GetSettingInt("ServoUpdateTime", 500));
    // Only 250, 500 and 1000 are accepted; 300 becomes 1000, while a missing key gives 500.
    record.servoUpdateTime = static_cast<int16_t>(servo == 250 || servo == 500 || servo == 1000 ? servo : 1000);
    load_io_map("OutMap", record.outMap);
    load_io_map("InMap", record.inMap);
    read_bytes("CANInMap", record.canInNodes, 4);
    read_bytes("CANOutMap", record.canOutNodes, 4);
    read_bytes("CANInType", record.canInTypes, 4);
    read_bytes("CANOutType", record.canOutTypes, 4);
    // Read through a zeroed byte buffer since the record holds wider integers; modes not listed
    // therefore become 0 instead of keeping their old value.
    uint8_t modes[8] = {};
    read_bytes("ADCModes", modes, 8);
    for (int i = 0; i < 8; ++i) record.adcModes[i] = modes[i];
    record.powerDelayAmps = static_cast<int32_t>(s.GetSettingLong("PowerDelayAmps", 1000));
    record.powerDelaySpindle = static_cast<int32_t>(s.GetSettingLong("PowerDelaySpindle", 1500));
    record.defaultErrorInput = s.GetSettingInt("DefaultErrorInput", 116);

    // From here on keys come from the spindle section, the context's own one if it names any. A
    // new key of the card's section must be read above this line.
    s.SetSettingSection(context && !context->spindleSection.empty() ? context->spindleSection.c_str() : "Spindle");
    record.minSpindleSpeed = context ? static_cast<int32_t>(context->minSpindleSpeed) : 0;
    record.minSpindleOutput = static_cast<int32_t>(s.GetSettingLong("MinSpindleOutputVal", 16000));
    record.maxSpindleSpeed = context ? static_cast<int32_t>(context->maxSpindleSpeed) : 0;
    record.maxSpindleOutput = static_cast<int32_t>(s.GetSettingLong("MaxSpindleOutputVal", 1));
    record.spindleOverloadTime = static_cast<int32_t>(s.GetSettingLong("SpindleOverloadTime", 5000));
    record.flags = static_cast<int32_t>(s.GetSettingLong("Flags", 0));
    record.spindleStopDelay = static_cast<int32_t>(s.GetSettingLong("SpindleStopDelay", 0));
    record.spinUpTime = context ? context->spinUpTime : 0;
    // Fills logical axes up to the card's limit; without a context the row stays as it was.
    for (int i = 0; context && i < context->axisCount && i < kCardAxes; ++i) {
        record.maxFeed[i] = static_cast<float>(context->axes[i].maxFeed);
    }
    record.spindlePWMFreq = static_cast<int32_t>(s.GetSettingLong("SpindlePWMFreq", 16000));

    // Both helpers select other sections, so they follow the last key read directly here.
    read_invert_sets(context, record);
    load_adc_maps(record);
    device.SetConfig(record);
}

}  // namespace nextmove
