/*
 * Describes a simulated machine from the settings and offers it to the card simulator. Each axis
 * with a positive stroke and nonzero steps per unit becomes one motor; its distances are turned
 * into whole steps and its switches into card input numbers.
 */
#include "control/backends/stepper/device/pv_sim_card.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <algorithm>

#include "control/backends/shared/io_map.h"
#include "control/backends/stepper/device/pv_config_loader.h"
#include "control/kernel/core/settings_service.h"
#include "hwsim/pravocard/sim_machine.h"
#include "platform/log/logger.h"

namespace stepper {

namespace {

// Power-up leaves each axis this far inside its home end, and the far-end
// switch sits this far past the travel the soft limits use (inches).
constexpr double kStandoff = 0.25;
constexpr double kOvertravel = 0.05;

// Map codes 1 to 64 become card inputs 0 to 63, so code 8 is input 7; other codes give -1, meaning
// no card input.
int raw_input(int32_t code) { return code >= 1 && code <= 64 ? code - 1 : -1; }

struct AxisSettings {
    double stroke = 0;
    bool homeNegative = false;
};

AxisSettings read_axis(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "Axis%d", i);
    SettingSectionScope section(name);
    return {app_settings().GetSettingDouble("Stroke", 0), app_settings().GetSettingInt("HomeNegDir", 0) != 0};
}

}  // namespace

void pv_fit_simulated_card() {
    SettingsService& s = app_settings();
    hwsim::pravo::SimMachine machine;
    int axes = 3;
    double retract = 0;
    {
        SettingSectionScope section(DEFAULT_SETTING_SECTION);
        // The clamp keeps the axis index inside the four-element arrays used below.
        axes = std::min(4, std::max(0, s.GetSettingInt("NumAxes", 3)));
    }
    {
        SettingSectionScope section("Homing");
        retract = std::fabs(s.GetSettingDouble("RetractDist1", 0));
    }
    SettingSectionScope section("PVConfig");
    machine.newCard = s.GetSettingString("SimulatedCard", "old") == "new";
    double spu[4] = {};
    read_setting_vec4("SPU", spu);
    std::array<uint8_t, 4> axisMap{0, 1, 2, 3};
    read_axis_map(axisMap);
    std::vector<int32_t> inMap(kIoMapEntries, 0);
    load_io_map("InMap", inMap.data());
    for (int i = 0; i < axes; ++i) {
        const AxisSettings axis = read_axis(i);
        const double steps = std::fabs(spu[i]);
        if (axis.stroke <= 0 || steps <= 0) continue;
        hwsim::pravo::SimMotorTravel m;
        m.motor = axisMap[static_cast<std::size_t>(i)];
        m.stroke = std::llround(axis.stroke * steps);
        // A short axis starts a quarter of its stroke from the home end instead: a stroke of 0.4
        // gives 0.1, not 0.25.
        m.standoff = std::llround(std::min(kStandoff, axis.stroke / 4) * steps);
        m.overtravel = std::llround((retract + kOvertravel) * steps);
        // A negative SPU reverses the step count, so an axis that homes in the negative direction
        // with SPU -1000 homes toward larger counts.
        m.homeTowardSmaller = axis.homeNegative != (spu[i] < 0);
        // Map entries from 96 hold the negative limits, from 100 the home switches and from 104
        // the positive limits, one per axis.
        const int negative = raw_input(inMap[96 + i]), positive = raw_input(inMap[104 + i]);
        m.homeEndInput = axis.homeNegative ? negative : positive;
        m.farEndInput = axis.homeNegative ? positive : negative;
        m.homeSwitchInput = raw_input(inMap[100 + i]);
        machine.motors.push_back(m);
    }
    if (hwsim::pravo::fit_simulated_machine(machine))
        platform::log_printf(platform::LOG_VERBOSE, "Simulated stepper card fitted to the machine's %d axes",
                             static_cast<int>(machine.motors.size()));
}

}  // namespace stepper
