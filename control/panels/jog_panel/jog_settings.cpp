/*
 * Reads and writes the jog settings as profile entries, with the three steps and the three speeds
 * each held as one text of three numbers. The full load and save both go through the narrower pair
 * for steps and speeds, so the two ways cannot differ in format. maxJogDist is loaded but never
 * written back.
 */
#include "control/panels/jog_panel/jog_settings.h"

#include <cstdio>

#include "platform/profile/profile.h"

namespace {

constexpr const char* S = kJogSettingsSection;

std::array<double, 3> read_three(const std::filesystem::path& profile, const char* key,
                                 const std::array<double, 3>& fallback) {
    return parse_three_values(platform::get_private_profile_string(S, key, "", profile), fallback);
}

double read_real(const std::filesystem::path& profile, const char* key, double fallback) {
    const std::string text = platform::get_private_profile_string(S, key, "", profile);
    double value = 0;
    // Text after the number is ignored.
    return std::sscanf(text.c_str(), "%lf", &value) == 1 ? value : fallback;
}

}  // namespace

std::array<double, 3> parse_three_values(const std::string& text, const std::array<double, 3>& fallback) {
    std::array<double, 3> values{};
    // Parsing fills a local array, so a text with two numbers gives the whole fallback and never a
    // mix of read and default values.
    if (std::sscanf(text.c_str(), "%lf %lf %lf", &values[0], &values[1], &values[2]) != 3) return fallback;
    return values;
}

std::string format_three_values(const std::array<double, 3>& values) {
    char text[96];
    // %g keeps six significant digits, so 0.12345678 is stored as 0.123457. Three such numbers
    // need at most 41 characters and fit the buffer.
    std::snprintf(text, sizeof text, "%g %g %g", values[0], values[1], values[2]);
    return text;
}

void load_jog_values(const std::filesystem::path& profile, JogSettings& settings) {
    // The fallbacks are fresh defaults, not the values now in `settings`: an entry removed since
    // the last load returns to its default.
    const JogSettings defaults;
    settings.steps = read_three(profile, "JogSteps", defaults.steps);
    settings.speeds = read_three(profile, "JogSpeeds", defaults.speeds);
    settings.maxJogDist = read_real(profile, "MaxJogDist", defaults.maxJogDist);
}

JogSettings load_jog_settings(const std::filesystem::path& profile) {
    JogSettings settings;
    load_jog_values(profile, settings);
    // The member's initial value serves as the default for a missing entry.
    settings.stepMode = platform::get_private_profile_int(S, "StepMode", settings.stepMode, profile);
    settings.jogStyle = platform::get_private_profile_int(S, "JogStyle", settings.jogStyle, profile);
    settings.speedIndex = platform::get_private_profile_int(S, "JogSpeed", settings.speedIndex, profile);
    return settings;
}

void save_jog_values(const std::filesystem::path& profile, const JogSettings& settings) {
    platform::write_private_profile_string(S, "JogSteps", format_three_values(settings.steps), profile);
    platform::write_private_profile_string(S, "JogSpeeds", format_three_values(settings.speeds), profile);
}

void save_jog_settings(const std::filesystem::path& profile, const JogSettings& settings) {
    platform::write_private_profile_string(S, "StepMode", std::to_string(settings.stepMode), profile);
    platform::write_private_profile_string(S, "JogStyle", std::to_string(settings.jogStyle), profile);
    platform::write_private_profile_string(S, "JogSpeed", std::to_string(settings.speedIndex), profile);
    save_jog_values(profile, settings);
}
