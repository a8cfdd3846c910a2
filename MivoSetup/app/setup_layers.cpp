/*
 * Turns settings held as text in two profile files into numbers and back. The folder has to be set
 * first and the layers selected next, because selection builds both paths from the folder; a later
 * folder change takes effect only after another selection. Both number readers share one lookup,
 * and both writers share one write function.
 */
#include "MivoSetup/app/setup_layers.h"

#include <cstdio>
#include <cstdlib>

#include "platform/files/files.h"
#include "platform/profile/profile.h"

namespace setup {

std::string trimmed_six_decimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6lf", value);
    std::string result = text;
    // An infinite value prints without a point and stays as it is; 12.500000 loses its zeros and
    // becomes 12.5.
    if (result.find('.') != std::string::npos) {
        while (result.back() == '0') result.pop_back();
        // 5.000000 has become "5." here, so the point goes too.
        if (result.back() == '.') result.pop_back();
    }
    // -0.0000001 prints as -0.000000 and is cut to "-0"; zero is stored without the sign.
    if (result == "-0") result = "0";
    return result;
}

bool write_profile_once(const std::string& file, const char* section, const char* key, const std::string& text) {
    const bool written = platform::write_private_profile_string_once(section, key, text, file);
    platform::profile_cache_clear();
    return written;
}

void SetupLayers::SelectSettingsLayers(bool offline) {
    const auto in_folder = [this](const char* name) {
        return platform::resolve_path_nocase(platform::add_trailing_separator(folder_) + name).string();
    };
    layer_a_ = in_folder(offline ? "MachineSim.ini" : "Machine.ini");
    layer_b_ = in_folder(offline ? "MachineSim.cfg" : "Machine.cfg");
}

std::string SetupLayers::Lookup(const char* section, const char* key) const {
    // An empty entry in layer A counts as missing there, as a number it is not.
    if (auto value = platform::get_private_profile_raw(section, key, layer_a_); value && !value->empty()) return *value;
    // A key absent from both files gives empty text, which the number readers turn into their
    // default.
    return platform::get_private_profile_raw(section, key, layer_b_).value_or("");
}

int SetupLayers::GetInt(const char* section, const char* key, int default_value) const {
    const std::string text = Lookup(section, key);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The default applies when no digits were parsed; otherwise parsing stops at the first unfit
    // character, so "4.7" gives 4.
    return end == text.c_str() ? default_value : static_cast<int>(value);
}

double SetupLayers::GetDouble(const char* section, const char* key, double default_value) const {
    const std::string text = Lookup(section, key);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() ? default_value : value;
}

bool SetupLayers::WriteInt(const char* section, const char* key, long value) const {
    return write_profile_once(layer_a_, section, key, std::to_string(value));
}

bool SetupLayers::WriteDouble(const char* section, const char* key, double value) const {
    return write_profile_once(layer_a_, section, key, trimmed_six_decimals(value));
}

}  // namespace setup
