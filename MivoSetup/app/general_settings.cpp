/*
 * Moves the general settings between the profile files and a GeneralSettings value, and names the
 * files that a save could not write. Loading and saving spread the fields over the same places:
 * the settings layers, the tools file, and the App.ini files of the configuration and the user.
 * The unit of lengths is no field of the struct; it passes through the process-wide inch flag in
 * both directions.
 */
#include "MivoSetup/app/general_settings.h"

#include <algorithm>

#include "MivoSetup/app/inch_units.h"
#include "MivoSetup/app/setup_app.h"
#include "control/services/common/message_box.h"
#include "control/services/language/translate.h"
#include "platform/files/files.h"
#include "platform/profile/profile_file.h"
#include "platform/profile/text_convert.h"

namespace setup {
namespace {

constexpr const char* kSettings = "Settings";

// "%g" of a whole number, as the profile's double writes give it.
std::string plain_number(long value) { return std::to_string(value); }

}  // namespace

bool has_shaft_height(const std::string& machine_type) { return platform::equals_nocase(machine_type, "ZAZI"); }

bool is_lathe(const std::string& machine_type) {
    return platform::equals_nocase(machine_type, "LATHE") || platform::equals_nocase(machine_type, "Divuz");
}

GeneralSettings load_general_settings(const CTARKSetupApp& app) {
    GeneralSettings values;
    const SetupLayers& layers = app.Layers();
    // The fallbacks here and below repeat the member initialisers of GeneralSettings. Change both
    // together, or a missing key loads something other than the struct's default.
    values.defaultLFactor = layers.GetDouble(kSettings, "DefaultLFactor", -1.0);
    values.defaultRunFeed = layers.GetDouble(kSettings, "DefaultRunFeed", 10.0);
    values.maxArcRadiiDif = layers.GetDouble(kSettings, "MaxArcRadiiDif", 0.002);
    // The stored value is the reverse of the flag: Units 0 or a missing key gives inches (1), any
    // other number gives millimetres (0).
    set_inch_units(layers.GetInt(kSettings, "Units", 0) == 0 ? 1 : 0);

    // Read for every machine type, though the save writes it only for the type that has a shaft
    // height.
    values.shaftHeight = platform::ProfileFile(app.ToolsIni()).GetDouble("Tools", "ShaftHeight", 1.0);
    // Reduced to 0 or 1, so that a stored 2 and a stored 1 compare equal in GeneralSettings.
    values.runOffline = platform::ProfileFile(app.ConfigIni()).GetInt(kSettings, "RunOffline", 0) != 0 ? 1 : 0;
    const platform::ProfileFile user(app.UserIni());
    values.maxSubs = user.GetInt("FlowCtl", "MaxSubs", 20);
    values.maxSubDepth = user.GetInt("FlowCtl", "MaxSubDepth", 20);
    values.valueDispPrec = user.GetInt("Defaults", "ValueDispPrec", 4);
    return values;
}

std::vector<std::string> save_general_settings(CTARKSetupApp& app, const GeneralSettings& values) {
    std::vector<std::string> unwritten;
    // Adds a file at its first failure only: four failed layer writes list the path of layer A
    // once.
    auto note = [&unwritten](bool written, const std::string& file) {
        if (!written && std::find(unwritten.begin(), unwritten.end(), file) == unwritten.end())
            unwritten.push_back(file);
    };
    app.SelectSettingsLayers(values.runOffline != 0);
    const SetupLayers& layers = app.Layers();
    // Read after the selection above, so that a failure is reported under the path of the layer
    // just chosen.
    const std::string& layer_a = layers.LayerAPath();
    note(layers.WriteDouble(kSettings, "DefaultLFactor", values.defaultLFactor), layer_a);
    note(layers.WriteDouble(kSettings, "DefaultRunFeed", values.defaultRunFeed), layer_a);
    note(layers.WriteDouble(kSettings, "MaxArcRadiiDif", values.maxArcRadiiDif), layer_a);
    // Mirror of the load: inch flag 1 is written as 0, which the next load turns back into 1.
    note(layers.WriteInt(kSettings, "Units", inch_units() ? 0 : 1), layer_a);

    const shell::MachineConfigInfo* info = app.MachineInfo();
    // Without machine information, or for another type, the tools file is left alone.
    if (info && has_shaft_height(info->GetMachineType()))
        note(write_profile_once(app.ToolsIni(), "Tools", "ShaftHeight", platform::format_g(values.shaftHeight)),
             app.ToolsIni());
    note(write_profile_once(app.ConfigIni(), kSettings, "RunOffline", plain_number(values.runOffline ? 1 : 0)),
         app.ConfigIni());
    note(write_profile_once(app.UserIni(), "FlowCtl", "MaxSubs", plain_number(values.maxSubs)), app.UserIni());
    note(write_profile_once(app.UserIni(), "FlowCtl", "MaxSubDepth", plain_number(values.maxSubDepth)), app.UserIni());
    note(write_profile_once(app.UserIni(), "Defaults", "ValueDispPrec", plain_number(values.valueDispPrec)),
         app.UserIni());
    return unwritten;
}

void report_unwritten_files(const std::vector<std::string>& files) {
    if (files.empty()) return;
    std::string text = "The settings could not be saved to the following file(s):";
    // Only the heading is translated; the paths are appended afterwards and stay as they are.
    shell::translate_app_string(text);
    for (const auto& file : files) text += "\n-> " + file;
    shell::show_message(text, shell::MB_OK | shell::MB_ICONWARNING);
}

}  // namespace setup
