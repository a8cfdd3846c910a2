/*
 * Moves the player's settings between the profile and the set-up structure, and turns the speed of
 * 0 to 100 into a step count and a pause. The colours go to the one shared set, not into the
 * structure. Only the speed itself is saved; steps and pause are worked out again on loading.
 */
#include "control/lathe/verify/turn_setup.h"

#include <algorithm>
#include <cmath>

#include "control/lathe/verify/lathe_profile.h"

namespace lathe_verify {

TurnColours& turn_colours() {
    static TurnColours colours;
    return colours;
}

SpeedStep speed_step(int updateSpeed) {
    static const SpeedStep kTable[11] = {{1, 200}, {1, 100}, {1, 40}, {1, 10}, {1, 4},   {2, 2},
                                         {5, 2},   {10, 2},  {20, 2}, {50, 2}, {1000, 2}};
    // The range maps to eleven entries by rounding: 0 gives {1, 200}, 55 becomes 5.5 and so entry
    // 6, {5, 2}, and 100 gives {1000, 2}. The clamp keeps the index inside the table.
    const int index = static_cast<int>(std::lround(std::clamp(updateSpeed, 0, 100) * 10 / 100.0));
    return kTable[index];
}

int speed_after(int updateSpeed, int n) {
    // One step is 9 points and two are 18. lround rounds halves away from zero, so faster and
    // slower steps are of equal size; 95 and one step up stops at 100.
    const int delta = static_cast<int>(std::lround(n * 100 / 11.0));
    return std::clamp(updateSpeed + delta, 0, 100);
}

namespace {

void read_pair(const platform::ProfileFile& file, const char* section, const char* key, double pair[2],
               const double* defaults) {
    GetVec2(file, section, key, pair, defaults);
}

}  // namespace

void load_turn_setup(const platform::ProfileFile& file, const char* section, TurnVerifySetupSolid& s) {
    // A default-built structure supplies fallbacks, so absent keys give the defaults and not what
    // s held before.
    const TurnVerifySetupSolid d;
    TurnColours& colours = turn_colours();
    colours.background = static_cast<ColourRef>(file.GetLong(section, "BkColor", 0xFFFFFF));
    colours.stock = static_cast<ColourRef>(file.GetLong(section, "StockColor", 6345465));
    colours.tool = static_cast<ColourRef>(file.GetLong(section, "ToolColor", 0x808000));
    s.showChuck = file.GetInt(section, "ShowChuck", 1) != 0;
    read_pair(file, section, "StockOrigin", s.stockOrigin, nullptr);
    load_save_stock_dims(file, false, s.stockDims);
    read_pair(file, section, "InitToolPos", s.initToolPos, d.initToolPos);
    read_pair(file, section, "ViewMin", s.viewMin, d.viewMin);
    read_pair(file, section, "ViewMax", s.viewMax, d.viewMax);
    s.autoRefresh = file.GetInt(section, "AutoRefresh", 1) != 0;
    s.toolAboveStock = file.GetInt(section, "ToolAboveStock", 0) != 0;
    // The clamp comes before the narrowing, because -1 as a uint16_t would be 65535.
    s.updateSpeed = static_cast<uint16_t>(std::clamp(file.GetInt(section, "UpdateSpeed", 100), 0, 100));
    const SpeedStep step = speed_step(s.updateSpeed);
    s.stepsPerShow = step.steps;
    s.pauseMs = step.pauseMs;
}

void save_turn_setup(const platform::ProfileFile& file, const char* section, const TurnVerifySetupSolid& s) {
    const TurnColours& colours = turn_colours();
    file.WriteInt(section, "BkColor", static_cast<long>(colours.background));
    file.WriteInt(section, "StockColor", static_cast<long>(colours.stock));
    file.WriteInt(section, "ToolColor", static_cast<long>(colours.tool));
    file.WriteInt(section, "ShowChuck", s.showChuck ? 1 : 0);
    WriteVec2(file, section, "StockOrigin", s.stockOrigin);
    // The same helper loads and saves through this array, so it gets a copy and the const set-up
    // is left alone.
    double dims[2] = {s.stockDims[0], s.stockDims[1]};
    load_save_stock_dims(file, true, dims);
    WriteVec2(file, section, "InitToolPos", s.initToolPos);
    WriteVec2(file, section, "ViewMin", s.viewMin);
    WriteVec2(file, section, "ViewMax", s.viewMax);
    file.WriteInt(section, "AutoRefresh", s.autoRefresh ? 1 : 0);
    file.WriteInt(section, "ToolAboveStock", s.toolAboveStock ? 1 : 0);
    file.WriteInt(section, "UpdateSpeed", s.updateSpeed);
}

}  // namespace lathe_verify
