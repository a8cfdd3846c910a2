/*
 * Fills the controller context from sectioned settings at start-up and writes a smaller set back
 * at shut-down. The settings service has one selected section at a time, so each loader selects
 * its own before reading, and a full load or save ends with the main section selected. The main
 * section must be read first: the axis count, the default feed limit and the spindle section's
 * name found there steer the later loaders. With no axes, loading stops right after it.
 */
#include "control/kernel/machine/machine_config.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/ctl_slots.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/setting_readers.h"
#include "control/kernel/core/settings_service.h"

namespace {

constexpr int MIN_IO_SLOTS = 50;
constexpr int MAX_AXES = 4;
constexpr int MAX_COORD_SYSTEMS = 999;
constexpr std::size_t DESCRIPTION_LENGTH = 17;

SettingsService& settings() { return app_settings(); }

std::string numbered(const char* name, int n) { return name + std::to_string(n); }

// The selection is shared state and lasts until the next call; helpers that take just a key read
// from whatever section was selected last.
void select_section(const std::string& name) { settings().SetSettingSection(name.c_str()); }
void select_main_section() { settings().SetSettingSection(nullptr); }

// Values outside 0..4 would overrun every per-axis array: a negative count
// means no axes, a larger one the four the control supports.
uint8_t clamp_axis_count(int value) {
    if (value < 0) return 0;
    return static_cast<uint8_t>(value > MAX_AXES ? MAX_AXES : value);
}

// The value is cut to eight bits before the minimum applies, so the result lies between 50 and
// 255: 300 becomes 44 and is raised to 50. This upper bound is what lets the entry counts fit in a
// uint8_t later.
int io_slots(const char* key) {
    const int value = static_cast<uint8_t>(settings().GetSettingInt(key, MIN_IO_SLOTS));
    return value < MIN_IO_SLOTS ? MIN_IO_SLOTS : value;
}

// Each run of digits is one number (C notation); other characters separate
// them. Numbers above 511 and repeats are skipped.
std::vector<uint16_t> parse_aux_reset_outputs(const std::string& text) {
    std::vector<uint16_t> numbers;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
        // Base 0 makes a leading zero mean octal: "3, 010 3 600" gives 3 and 8, as the second 3 is
        // a repeat and 600 is too large. An x separates like any other character, so "0x10" gives
        // 0 and 10. A number too long for a long comes back as LONG_MAX and is skipped by the
        // range test.
        const long n = std::strtol(text.substr(i, j - i).c_str(), nullptr, 0);
        i = j;
        if (n > 511) continue;
        bool seen = false;
        for (uint16_t known : numbers) seen = seen || known == n;
        if (!seen) numbers.push_back(static_cast<uint16_t>(n));
    }
    return numbers;
}

void load_main_section(ControlContext* ctx) {
    SettingsService& s = settings();
    s.GetSettingInt("Version", 0);
    ctx->description = s.GetSettingString("Desc", "");
    // Must precede the quadrant tables and the backlash, which both depend on the clamped count.
    ctx->axisCount = clamp_axis_count(s.GetSettingInt("NumAxes", 3));
    ctx->minFeed = s.GetSettingDouble("MinFeed", 0.1);
    ctx->maxFeed = s.GetSettingDouble("MaxFeed", 50.0);
    ctx->minDist = s.GetSettingDouble("MinDist", 0.00025);
    ctx->spindleSection = s.GetSettingString("SpindleType", "Spindle");
    // Four-axis machines have their own keys, so a configuration may hold both pairs of tables and
    // the axis count decides which one is used.
    if (ctx->axisCount < 4) {
        ctl_read_setting_bytes("QuadrantAxes", ctx->quadrantAxes, 32, "3 2 3 1 0 1 3 2 3 4 4 0 0 3 3");
        ctl_read_setting_bytes("QuadrantNeg", ctx->quadrantNeg, 32, "3 2 2 1 0 0 1 0 0 4 0 0 0 2 0");
    } else {
        ctl_read_setting_bytes("QuadrantAxes4", ctx->quadrantAxes, 32, "3 2 8 1 0 1 3 2 8 4 4 0 8 8 3 3");
        ctl_read_setting_bytes("QuadrantNeg4", ctx->quadrantNeg, 32, "3 2 0 1 0 0 1 0 8 4 0 0 0 8 2 0");
    }
    ctx->auxResetOutputs = parse_aux_reset_outputs(s.GetSettingString("AuxResetOutputs", ""));
    ctx->maxMovesBuffered = s.GetSettingInt("MaxMovesBuffered", 1);
    ctx->maxArcRadiiDiff = s.GetSettingDouble("MaxArcRadiiDif", 0.002);
    // Just axisCount values are asked for; the zeros set here remain for the axes beyond it.
    double backlash[4] = {0, 0, 0, 0};
    ctl_read_setting_doubles("BacklashDist", ctx->axisCount, backlash, "");
    for (int i = 0; i < 4; ++i) ctx->backlash[i] = backlash[i];
    ctx->backlashFeed = s.GetSettingDouble("BacklashFeed", 10.0);
    ctx->dpi = static_cast<double>(static_cast<uint32_t>(s.GetSettingInt("DPI", 50)));
    ctx->defaultLFactor = s.GetSettingDouble("DefaultLFactor", -1.0);
    // A stored factor of zero, within a millionth, counts as not set and becomes the same -1 that
    // a missing key gives.
    if (std::fabs(ctx->defaultLFactor) <= 0.000001) ctx->defaultLFactor = -1.0;
    ctx->m6RetractDist = s.GetSettingDouble("M6RetractDist", 6.0);
    ctx->m6RetractFeed = s.GetSettingDouble("M6RetractFeed", 20.0);
    ctx->metric = static_cast<uint8_t>(s.GetSettingInt("Units", 0));
    ctx->rapidFeed = s.GetSettingDouble("RapidFeed", 80.0);
    ctx->linearFeed = s.GetSettingDouble("LinearFeed", 10.0);
    ctx->defaultRunFeed = s.GetSettingDouble("DefaultRunFeed", 10.0);
    // The mask applies on loading, so run flags outside RUN_FLAGS_PERSISTED start cleared even if
    // an earlier save wrote them.
    ctx->runFlags = static_cast<uint32_t>(s.GetSettingLong("Flags", 19)) & RUN_FLAGS_PERSISTED;
    // Happens once per configuration: absolute arc centres are switched on and Init is written as
    // 1, so later starts take the flag from the stored Flags and a changed choice is not
    // overridden.
    if (s.GetSettingInt("Init", 0) == 0) {
        ctx->runFlags |= RUN_ARC_CENTERS_ABSOLUTE;
        s.WriteSettingInt("Init", 1);
    }
    // Bits 2 and 3 are dropped whatever was stored: 15 loads as 3.
    ctx->optionFlags = static_cast<uint32_t>(s.GetSettingLong("Flags2", 0)) & ~0xCu;
    ctx->capabilities = static_cast<uint32_t>(s.GetSettingLong("Capabilities", 3));
    // EnableATC decides the CAP_ATC bit both ways; that bit in the stored Capabilities value has
    // no effect.
    if (s.GetSettingInt("EnableATC", 0))
        ctx->capabilities |= CAP_ATC;
    else
        ctx->capabilities &= ~static_cast<uint32_t>(CAP_ATC);
    ctx->ioCapabilities = static_cast<uint8_t>(s.GetSettingLong("IOCapabilities", 255));
}

void load_axes(ControlContext* ctx) {
    SettingsService& s = settings();
    // A restart reloads the axes while the readout thread polls them.
    std::lock_guard lock(ctl_position_lock());
    // Allocated once and for all four axes, whatever the count, so a reload with more axes still
    // fits and the array stays where it is.
    if (!ctx->axes) ctx->axes.reset(new AxisState[MAX_AXES]);
    for (int i = 0; i < ctx->axisCount; ++i) {
        AxisState& axis = ctx->axes[i];
        select_section(numbered("Axis", i));
        axis.index = static_cast<uint8_t>(i);
        // One bit per axis: axis 2 gets 4.
        axis.bit = static_cast<uint8_t>(1u << i);
        axis.letter = ctl_read_setting_char("ID", static_cast<char>('X' + i));
        axis.homeNegative = static_cast<uint32_t>(s.GetSettingInt("HomeNegDir", i == 0 ? 1 : 0));
        axis.stroke = s.GetSettingDouble("Stroke", 6.0);
        axis.position = s.GetSettingDouble("Pos", 0.0);
        // The default limits lie on the side away from home, so HomeNegDir and Stroke must be read
        // first. With a stroke of 6, an axis homing in the negative direction gets 0 to 6, any
        // other -6 to 0.
        axis.softLimitNeg = s.GetSettingDouble("SoftLimNeg", axis.homeNegative ? 0.0 : -axis.stroke);
        axis.softLimitPos = s.GetSettingDouble("SoftLimPos", axis.homeNegative ? axis.stroke : 0.0);
        axis.maxFeed = s.GetSettingDouble("MaxFeed", ctx->maxFeed);
        // The machine's MaxFeed was the default just above, so an equal value is taken as not
        // given and replaced by 7560. An axis that states exactly the machine's value is treated
        // the same way.
        if (i == 3) {
            // The rotary axis's feed is in degrees per minute.
            if (axis.maxFeed == ctx->maxFeed) axis.maxFeed = 7560;
            // Brings the feed to the axis's stored unit: 7560 with a DPI of 50 becomes 151.2. The
            // test avoids dividing by zero.
            if (ctx->dpi > 0) axis.maxFeed /= ctx->dpi;
        }
    }
}

// Points at three of the context's maps without owning them, so that store_texts can serve inputs
// and outputs alike.
struct IoTexts {
    DescriptionMap* name;
    DescriptionMap* on;
    DescriptionMap* off;
};

// Reads from the section selected by the caller, which must still be the slot's own. Numbers that
// do not fit the 16-bit key are skipped, because the cast would otherwise file their texts under
// another number.
void store_texts(int mapTo, const IoTexts& texts) {
    if (mapTo < 0 || mapTo > 0xFFFF) return;
    const auto key = static_cast<uint16_t>(mapTo);
    const std::pair<const char*, DescriptionMap*> entries[] = {
        {"Desc", texts.name}, {"OnDesc", texts.on}, {"OffDesc", texts.off}};
    for (const auto& [setting, map] : entries) {
        const std::string text = ctl_read_setting_text(setting, DESCRIPTION_LENGTH, "");
        // An empty setting adds no entry to the map.
        if (!text.empty()) (*map)[key] = kernel_services().translate(text);
    }
}

// The slot is used unless ignored or without a description; returns its mapTo.
bool read_io_slot(int i, bool isInput, int* mapTo, int16_t* button) {
    SettingsService& s = settings();
    // On false neither out-parameter has been written, and the callers discard the entry.
    if (s.GetSettingInt("Ignore", 0)) return false;
    if (ctl_read_setting_text("Desc", DESCRIPTION_LENGTH, "").empty()) return false;
    *mapTo = s.GetSettingInt("MapTo", i);
    *button = static_cast<int16_t>(ctl_read_toolbar_button("TBBtn", i, isInput));
    return true;
}

// Unused slots leave no gap in the map, so a position in it is not a slot number: with slots 0 and
// 2 in use, slot 2 sits at position 1. The valid set and the texts go by mapTo instead, which is
// the slot number unless MapTo says otherwise.
void load_inputs(ControlContext* ctx, int slots) {
    ctx->inputMap.clear();
    const IoTexts texts{&ctx->inputText, &ctx->inputOnText, &ctx->inputOffText};
    for (int i = 0; i < slots; ++i) {
        select_section(numbered("INPUT", i));
        InputMapEntry entry;
        if (!read_io_slot(i, true, &entry.mapTo, &entry.toolbarButton)) continue;
        ctx->validInputs.Set(entry.mapTo, true);
        store_texts(entry.mapTo, texts);
        ctx->inputMap.push_back(entry);
    }
    ctx->inputMap.shrink_to_fit();
    // The cast loses nothing, since io_slots allows at most 255 slots.
    ctx->inputCount = static_cast<uint8_t>(ctx->inputMap.size());
}

void load_outputs(ControlContext* ctx, int slots) {
    ctx->outputMap.clear();
    const IoTexts texts{&ctx->outputText, &ctx->outputOnText, &ctx->outputOffText};
    for (int i = 0; i < slots; ++i) {
        select_section(numbered("OUTPUT", i));
        OutputMapEntry entry;
        if (!read_io_slot(i, false, &entry.mapTo, &entry.toolbarButton)) continue;
        // ControlInput and Reset belong to the same OUTPUT section, so they must be read before
        // the loop selects the next one.
        entry.controlInput = settings().GetSettingInt("ControlInput", 0);
        if (settings().GetSettingInt("Reset", 0)) ctx->resetOutputs.Set(entry.mapTo, true);
        ctx->validOutputs.Set(entry.mapTo, true);
        store_texts(entry.mapTo, texts);
        ctx->outputMap.push_back(entry);
    }
    ctx->outputMap.shrink_to_fit();
    ctx->outputCount = static_cast<uint8_t>(ctx->outputMap.size());
}

void load_homing(ControlContext* ctx) {
    SettingsService& s = settings();
    select_section("Homing");
    ctx->homeFeedIn1 = s.GetSettingDouble("FeedIn1", 25.0);
    ctx->homeFeedOut1 = s.GetSettingDouble("FeedOut1", 20.0);
    ctx->homeFeedIn2 = s.GetSettingDouble("FeedIn2", 0.5);
    ctx->homeFeedOut2 = s.GetSettingDouble("FeedOut2", 20.0);
    ctx->homeRetract1 = s.GetSettingDouble("RetractDist1", 0.035);
    ctx->homeRetract2 = s.GetSettingDouble("Retract2", 0.05);
    // Entries the text does not give, and those beyond the axis count, end
    // the list: read as 0 they would name X again, and X would be homed twice.
    const int given = ctl_read_setting_bytes("Order", ctx->homeOrder, ctx->axisCount, "2 0 1 3");
    // With three axes the default order gives 2, 0, 1, and the fourth place becomes 255.
    for (int i = given; i < 4; ++i) ctx->homeOrder[i] = 255;
    double refPoint[4] = {0, 0, 0, 0};
    ctl_read_setting_doubles("RefPtPos", ctx->axisCount, refPoint, "");
    for (int i = 0; i < 4; ++i) ctx->refPointPos[i] = refPoint[i];
    ctx->refPointTol = s.GetSettingDouble("RefPtTol", 0.001);
    ctx->refPointDelay = s.GetSettingInt("RefptDelay", 3000);
}

// Starts from zeros and copies all four values, so axes beyond the count are cleared and keep
// nothing from an earlier load.
void read_axis_values(const char* key, const ControlContext* ctx, AxisValues& out) {
    double values[4] = {0, 0, 0, 0};
    ctl_read_setting_doubles(key, ctx->axisCount, values, "");
    for (int i = 0; i < 4; ++i) out[i] = values[i];
}

void load_coord_systems(ControlContext* ctx) {
    SettingsService& s = settings();
    select_section("CoordSys");
    ctx->activeSystem = s.GetSettingInt("Current", 0);
    int count = s.GetSettingInt("NumCoordSys", 6);
    count = count < 0 ? 0 : (count > MAX_COORD_SYSTEMS ? MAX_COORD_SYSTEMS : count);
    ctx->coordSystemCount = count;
    // One entry more than the count, so that system n sits at index n: six systems make seven
    // entries. Index 0 has no key and stays zero.
    ctx->workOffsets.assign(count + 1, AxisValues{});
    for (int n = 1; n <= count; ++n) read_axis_values(numbered("CS", n).c_str(), ctx, ctx->workOffsets[n]);
    read_axis_values("MachineOffset", ctx, ctx->positionShift);
    read_axis_values("G92Offset", ctx, ctx->g92Offset);
}

void load_spindle(ControlContext* ctx) {
    SettingsService& s = settings();
    // The section's name comes from SpindleType, so load_main_section must have run before this.
    select_section(ctx->spindleSection);
    ctx->spindleSpeed = s.GetSettingDouble("Speed", 0.0);
    ctx->maxSpindleSpeed = s.GetSettingInt("MaxSpindleSpeed", 5400);
    ctx->minSpindleSpeed = s.GetSettingInt("MinSpindleSpeed", 0);
    ctx->spindleStartDelay = s.GetSettingInt("CycleDelay", 0);
    ctx->spinUpTime = s.GetSettingInt("SpinUpTime", 0);
    ctx->spindleFlags = static_cast<uint32_t>(s.GetSettingLong("SpindleFlags", 0)) & 0xFFFFu;
}

void load_tool_offsets(ControlContext* ctx) {
    select_section("Offsets");
    ctx->toolOffsets.resize(TOOL_OFFSET_REGISTERS);
    for (int n = 0; n < TOOL_OFFSET_REGISTERS; ++n)
        ctx->toolOffsets[n] = settings().GetSettingDouble(numbered("Offset", n).c_str(), 0.0);
    // Register 0 is zero whatever the settings hold for it.
    ctx->toolOffsets[0] = 0.0;
}

void write_axis_values(const char* key, const ControlContext* ctx, const AxisValues& values) {
    ctl_write_setting_doubles(key, ctx, values.data());
}

// Empties the section in the overrides file and writes the registers that
// are not zero. A register set back to zero is written too when the built
// configuration holds a value for it: left out, that value would return at
// the next start.
void save_tool_offsets(ControlContext* ctx) {
    SettingsService& s = settings();
    select_section("Offsets");
    // Must come before the loop: with the overrides gone, the reads below return what the built
    // configuration holds.
    s.DeleteSettingSection();
    for (int n = 0; n < static_cast<int>(ctx->toolOffsets.size()); ++n) {
        const std::string key = numbered("Offset", n);
        const double value = ctx->toolOffsets[n];
        // If the built configuration has 1.5 for a register now set to zero, the read after the
        // deletion gives 1.5 and an explicit 0 is written. If it has nothing, the read gives 0 and
        // the key is left out.
        if (std::fabs(value) > 0.000001)
            s.WriteSettingDouble(key.c_str(), value);
        else if (s.GetSettingDouble(key.c_str(), 0.0) != 0.0)
            s.WriteSettingDouble(key.c_str(), 0.0);
    }
    // Cleared after writing, so the next save leaves the section alone unless a register changes
    // again.
    ctx->state &= ~static_cast<uint32_t>(STATE_OFFSETS_CHANGED);
}

}  // namespace

int load_machine_config(ControlContext* ctx) {
    select_main_section();
    load_main_section(ctx);
    if (ctx->axisCount == 0) return 0;
    // Both counts are main-section keys, so they are read before load_axes moves the selection.
    const int inputSlots = io_slots("NumInputs");
    const int outputSlots = io_slots("NumOutputs");
    load_axes(ctx);
    load_inputs(ctx, inputSlots);
    load_outputs(ctx, outputSlots);
    // The slot loaders leave an OUTPUT section selected, while ValidIN and ValidOUT are read from
    // the main one. They are read after the slots have marked their own numbers in the same sets.
    select_main_section();
    ctl_read_valid_set("ValidIN", ctx->validInputs);
    ctl_read_valid_set("ValidOUT", ctx->validOutputs);
    load_homing(ctx);
    load_coord_systems(ctx);
    load_spindle(ctx);
    load_tool_offsets(ctx);
    select_main_section();
    // Replaces the whole state word, so a bit set in it by an earlier loading step would be lost.
    ctx->state = static_cast<uint32_t>(settings().GetSettingLong("ExtraFlags", 0));
    return 1;
}

// Writes just what can change while the machine is in use; settings such as strokes, homing and
// slot maps are not written back. Each value goes to the section and key it was loaded from.
int save_machine_config(ControlContext* ctx) {
    SettingsService& s = settings();
    select_main_section();
    s.WriteSettingInt("Version", MACHINE_CONFIG_VERSION);
    write_axis_values("BacklashDist", ctx, ctx->backlash);
    s.WriteSettingDouble("BacklashFeed", ctx->backlashFeed);
    s.WriteSettingInt("Units", ctx->metric);
    s.WriteSettingDouble("LinearFeed", ctx->linearFeed);
    s.WriteSettingInt("Flags", static_cast<long>(ctx->runFlags.load()));
    s.WriteSettingInt("Flags2", static_cast<long>(ctx->optionFlags.load()));
    for (int i = 0; i < ctx->axisCount; ++i) {
        select_section(numbered("Axis", i));
        s.WriteSettingDouble("Pos", ctx->axes[i].position);
        s.WriteSettingDouble("SoftLimNeg", ctx->axes[i].softLimitNeg);
        s.WriteSettingDouble("SoftLimPos", ctx->axes[i].softLimitPos);
    }
    select_section("CoordSys");
    s.WriteSettingInt("Current", ctx->activeSystem);
    // Bounded by the vector as well as the count, so a count that no longer matches the vector
    // cannot lead past its end. It starts at 1 because index 0 has no key.
    for (int n = 1; n <= ctx->coordSystemCount && n < static_cast<int>(ctx->workOffsets.size()); ++n)
        write_axis_values(numbered("CS", n).c_str(), ctx, ctx->workOffsets[n]);
    write_axis_values("MachineOffset", ctx, ctx->positionShift);
    write_axis_values("G92Offset", ctx, ctx->g92Offset);
    select_section(ctx->spindleSection);
    s.WriteSettingDouble("Speed", ctx->spindleSpeed);
    // The Offsets section is emptied and rebuilt on saving, so this is done only when a register
    // has changed.
    if (ctx->state & STATE_OFFSETS_CHANGED) save_tool_offsets(ctx);
    // Back to the main section before the controller's own save step runs, since the selection may
    // still be on the spindle or the offsets.
    select_main_section();
    call_slot(ctx, &ControllerOps::ops_save_config, 0);
    return 1;
}
