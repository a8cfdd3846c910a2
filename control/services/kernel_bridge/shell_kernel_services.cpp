/*
 * Fills the kernel's table of callbacks with lambdas that forward to the shell's services. Both
 * functions capture their ini path by value, because the lambdas stay in the table after the
 * installing call has returned. No setting is cached here: each read or write makes its own
 * profile object for the path.
 */
#include "control/services/kernel_bridge/shell_kernel_services.h"

#include <cmath>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/services/cmdline/saved_argv.h"
#include "control/services/extensions/extension_host.h"
#include "control/services/language/translate.h"
#include "control/services/log/program_log.h"
#include "control/services/spindle/spindle_tracker.h"
#include "platform/profile/profile_file.h"

namespace shell {

void install_shell_kernel_services(KernelServices& services, const std::string& user_ini) {
    services.translate = [](const std::string& text) {
        std::string translated = text;
        translate_app_string(translated);
        return translated;
    };
    services.messageBox = [](const std::string& text, bool system_modal) {
        show_message(text, MB_OK | (system_modal ? MB_SYSTEMMODAL : 0u));
    };
    services.commandLineSwitch = [](const char* name) { return name && saved_switch(name); };
    // With an empty path the caller gets its own default back, and the matching write below is
    // dropped without a report.
    services.userSettingInt = [user_ini](const char* section, const char* key, int value) {
        return user_ini.empty() ? value : platform::ProfileFile(user_ini).GetInt(section, key, value);
    };
    services.writeUserSettingInt = [user_ini](const char* section, const char* key, int value) {
        if (!user_ini.empty()) platform::ProfileFile(user_ini).WriteInt(section, key, value);
    };
    services.logDumpFile = [](const std::string& path) { log_dump_file(path, platform::LOG_DEBUG); };
    services.loadExtensions = [](ControlContext* ctx) { load_extensions(ctx); };
    services.unloadExtensions = [](ControlContext* ctx) { unload_extensions(ctx); };
    // One callback serves both directions: saving ignores `kind` and answers 1 whatever Save does,
    // while loading picks the key from `kind` and passes on Load's result.
    services.spindleMeterPersist = [](bool save, int kind) {
        if (save) {
            spindle_tracker().Save();
            return 1;
        }
        return spindle_tracker().Load(spindle_tracker_key(kind));
    };
    // The tracker takes whole speeds, so the value is rounded, not cut off: 1499.6 is passed on as
    // 1500.
    services.spindleMeterTick = [](int state, double speed) {
        spindle_tracker().Update(state, static_cast<int>(std::lround(speed)));
    };
    services.spindleMeterDiagCode = [] { return spindle_tracker().GetDiagCode(); };
}

void install_model_settings(KernelServices& services, const std::string& model_ini) {
    static constexpr const char* kMacroSection = "MacroVars";
    services.modelSetting = [model_ini](const char* key) {
        return platform::ProfileFile(model_ini).GetString(kMacroSection, key, "");
    };
    // The lambda returns nothing, so a failed save shows only as an error in the program log.
    services.writeModelSetting = [model_ini](const char* key, const std::string& value) {
        if (!platform::ProfileFile(model_ini).WriteString(kMacroSection, key, value.c_str()))
            platform::log_message(platform::LOG_ERROR,
                                  "Macro variable " + std::string(key) + " could not be saved in " + model_ini);
    };
    // A null key, as in the Windows profile API, stands for the whole section, so the stored
    // variables go in one write.
    services.clearModelMacroSection = [model_ini] {
        platform::ProfileFile(model_ini).WriteString(kMacroSection, nullptr, nullptr);
    };
}

}  // namespace shell
