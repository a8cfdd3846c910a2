#include "control/lathe/lathe_turret.h"

#include <memory>

#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"
#include "control/kernel/machine/ctl_functions.h"
#include "platform/profile/profile_file.h"

namespace lathe {
namespace {

constexpr int kMaxHolders = 32;
constexpr int kFallbackHolders = 2;
constexpr const char* kMustBeHomed =
    "The Turret must be homed to insure it is in a known, safe position. Use the following dialog box to home the "
    "Turret.";
constexpr const char* kVerifyConfiguration = "Please verify the ATC configuration";

void say(const char* text) {
    KernelServices& services = kernel_services();
    services.messageBox(services.translate(text), false);
}

}  // namespace

int turret_station_count(const std::string& configFile) {
    const int count = platform::ProfileFile(configFile, "Settings").GetInt("Settings", "NumHolders", 0);
    return count <= 0 || count > kMaxHolders ? kFallbackHolders : count;
}

void CATCPVTurret::ReadSettings() {
    SettingsService& settings = app_settings();
    const std::string section = settings.SettingSection();
    auto read = [&](const char* key, double& value) { value = settings.GetSettingDouble(key, value); };
    settings.SetSettingSection("ATCConfig");
    read("AxisSPU", axisSpu);
    read("EncoderSPU", encoderSpu);
    read("Accel", accel);
    read("BaseFeed", baseFeed);
    read("MaxFeed", maxFeed);
    read("MinDist", minDist);
    read("MaxDist", maxDist);
    settings.SetSettingSection("Turret");
    read("DistPerTool", distPerTool);
    read("ExtraDist", extraDist);
    read("BackupDist", backupDist);
    read("T1BackupDist", t1BackupDist);
    read("ExtraBackupDist", extraBackupDist);
    read("AdvanceFeed", advanceFeed);
    read("BackupFeed", backupFeed);
    read("ExtraBackupFeed", extraBackupFeed);
    settings.SetSettingSection(section.c_str());
}

int CATCPVTurret::Initialize() {
    if (!active) return 1;
    stationCount = turret_station_count(GetConfigFile());
    ReadSettings();
    // The simulation's turret stands homed from the start.
    homed_ = true;
    return 1;
}

int CATCPVTurret::CheckReadyToRun() {
    if (directMode) return 1;  // homing in progress
    if (!homed_) {
        say(kMustBeHomed);
        return 0;
    }
    if (configVerified) return 1;
    say(kVerifyConfiguration);
    return Configure();
}

double CATCPVTurret::MoveDistance(int mode, int fromStation, int toStation) const {
    const int n = stationCount > 0 ? stationCount : 1;
    switch (mode) {
    case 0: return ((toStation - fromStation + n) % n) * distPerTool + extraDist;
    case 1: return -t1BackupDist;
    default: return -extraBackupDist;
    }
}

double CATCPVTurret::MoveFeed(int mode) const {
    return mode == 0 ? advanceFeed : mode == 1 ? backupFeed : extraBackupFeed;
}

void install_lathe_turrets() {
    atc_register_type("LatheTurret", [] { return std::make_unique<CATCPVTurret>(); });
    kernel_services().atcToolChangeAction = turret_m6_action;
}

}  // namespace lathe
