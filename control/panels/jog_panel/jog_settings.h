#pragma once
// The jog panel's settings, section [JogSettings] of the application
// profile: step mode, jog style, speed index, the three step sizes and the
// three jog speeds (inch, inch per minute), and the largest step size the
// settings dialog accepts.

#include <array>
#include <filesystem>
#include <string>

inline constexpr const char* kJogSettingsSection = "JogSettings";

enum JogStepMode : int { STEP_A = 0, STEP_B = 1, STEP_C = 2, STEP_CONTINUOUS = 3 };
enum JogStyle : int { JOG_STYLE_KEYPAD = 0, JOG_STYLE_WHEEL = 1 };

struct JogSettings {
    int stepMode = STEP_CONTINUOUS;
    int jogStyle = JOG_STYLE_KEYPAD;
    int speedIndex = 1;
    std::array<double, 3> steps{0.001, 0.01, 0.1};
    std::array<double, 3> speeds{2, 30, 100};
    double maxJogDist = 0.5;  // read only
};

// Three numbers or nothing: a text that does not hold three gives `fallback`.
std::array<double, 3> parse_three_values(const std::string& text, const std::array<double, 3>& fallback);
// "%g %g %g".
std::string format_three_values(const std::array<double, 3>& values);

JogSettings load_jog_settings(const std::filesystem::path& profile);
// Only the step sizes and speeds (the panel reloads them at every activation).
void load_jog_values(const std::filesystem::path& profile, JogSettings& settings);
// StepMode, JogStyle, JogSpeed, JogSteps and JogSpeeds.
void save_jog_settings(const std::filesystem::path& profile, const JogSettings& settings);
// Only JogSteps and JogSpeeds (the settings dialog's OK).
void save_jog_values(const std::filesystem::path& profile, const JogSettings& settings);
