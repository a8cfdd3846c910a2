#pragma once
// Rebuilding the built machine configuration ("Machine.cfg") from the base
// configuration and the installed options through the configuration
// objects' option manager: when the built file is missing, or when the base
// file's [Options] "Rebuild" asks for it. The first step of every
// controller start.

#include <cstdint>
#include <functional>
#include <string>

struct MachineCfgRebuildPlace {
    std::string configFolder;     // the active configuration folder, ending with "/"
    std::string dataFolder;       // the application data folder (option files)
    std::int32_t mainWindow = 0;  // handed to the option manager's build
    // Told the base configuration's full path when it exists.
    std::function<void(const std::string&)> recordBasePath;
};

// 1 when the built file is in place (rebuilt, or nothing to do); 0 after a
// failure the operator has been told of. The previous "Machine.cfg" stays
// unless the new one replaced it, and then its contents are in
// "Machine.cfg.bak".
int rebuild_machine_cfg(const char* baseName, const MachineCfgRebuildPlace& place);
