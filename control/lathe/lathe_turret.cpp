/*
 * Runs an indexing turret as one more axis of the stepper card, or purely in memory when there is
 * no card to drive. Initialize reads the settings and, on the card, configures that axis; the
 * turret then counts as unhomed until SetHomed says otherwise. Before a run, CheckReadyToRun
 * insists on a homed machine, a homed turret and a verified configuration, in that order. The
 * windows it may open are function pointers shared by the whole program, with defaults for running
 * without windows.
 */
#include "control/lathe/lathe_turret.h"

#include "control/lathe/lathe_sc_turret.h"

#include <memory>

#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/tooling/pravo_call.h"
#include "control/tooling/stepper_changer_link.h"
#include "platform/log/logger.h"
#include "platform/profile/profile_file.h"
#include "PravoAPI/server/pravo_interface.h"

namespace lathe {
namespace {

constexpr int kMaxHolders = 32;
constexpr int kFallbackHolders = 2;
constexpr const char* kMustBeHomed =
    "The Turret must be homed to insure it is in a known, safe position. Use the following dialog box to home the "
    "Turret.";
constexpr const char* kVerifyConfiguration = "Please verify the ATC configuration";
constexpr const char* kNotEnabled = "ATC Not Enabled";
constexpr int kTurretSpindleTurning = 222;

TurretHomeChoice home_without_asking(int) { return TurretHomeChoice::Home; }
// Never null, since the setter replaces a null prompt with this default; CheckReadyToRun therefore
// calls it without a test.
TurretHomePrompt g_homePrompt = home_without_asking;
TurretOperateWindow g_operateWindow = nullptr;
TurretConfigureWindow g_configureWindow = nullptr;

void say(const char* text) {
    KernelServices& services = kernel_services();
    services.messageBox(services.translate(text), false);
}

}  // namespace

int turret_station_count(const std::string& configFile) {
    const int count = platform::ProfileFile(configFile, "Settings").GetInt("Settings", "NumHolders", 0);
    // A count of 8 or 32 is kept, while 0 and 33 both become 2, so the result is at least 1.
    return count <= 0 || count > kMaxHolders ? kFallbackHolders : count;
}

void CATCPVTurret::ReadSettings() {
    SettingsService& settings = app_settings();
    const std::string section = settings.SettingSection();
    // Passes the field's present value as the default, so a key that is absent leaves it
    // unchanged.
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
    // The section is a setting of the shared service, so the caller's one is put back after the
    // two used here.
    settings.SetSettingSection(section.c_str());
}

void set_turret_home_prompt(TurretHomePrompt prompt) { g_homePrompt = prompt ? prompt : home_without_asking; }

void set_turret_operate_window(TurretOperateWindow window) { g_operateWindow = window; }

int CATCPVTurret::Operate() { return g_operateWindow ? g_operateWindow(ctx_) : 0; }

void set_turret_configure_window(TurretConfigureWindow window) { g_configureWindow = window; }

int configure_turret(ControlContext* ctx) { return g_configureWindow ? g_configureWindow(ctx) : 1; }

int CATCPVTurret::Configure() { return configure_turret(ctx_); }

// The card code below relies on this test before it uses the context or the link, as either may be
// null.
bool CATCPVTurret::OnStepper() const {
    return ctx_ && ctx_->kind != KIND_SIMULATION && stepper_changer_link() != nullptr;
}

// The turret is the axis after the machine's.
void CATCPVTurret::ConfigureStepperAxis() {
    StepperChangerLink* link = stepper_changer_link();
    IPravo& api = pravo_api(link);
    // Axes count from 0, so on a machine with two axes, 0 and 1, the turret becomes axis 2.
    const auto axis = static_cast<uint32_t>(ctx_->axisCount);
    pravo_call(api.put_AxisEnabled(axis, pravo::VARIANT_TRUE), "AxisEnabled");
    // The feeds are kept per minute and handed over per second: a maxFeed of 4.0 goes out as about
    // 0.0667.
    pravo_call(api.configureAxis(axis, axisSpu, accel, baseFeed / 60, minDist, maxDist, maxFeed / 60,
                                 pravo::VARIANT_FALSE, 0, 0),
               "configureAxis");
    // The flags go where the stepper API takes them; the home input is the
    // card's first.
    pravo_call(api.assignATCAxis2(static_cast<int32_t>(axis), encoderSpu, 0, link->TurretAxisFlags()),
               "assignATCAxis2");
    pravo_call(api.put_ATCEnabled(pravo::VARIANT_TRUE), "ATCEnabled");
}

int CATCPVTurret::Initialize() {
    if (!active) return 1;
    stationCount = turret_station_count(GetConfigFile());
    ReadSettings();
    // The simulation's turret stands homed from the start; the card's must
    // find its home first.
    homed_ = !OnStepper();
    if (homed_) return 1;
    try {
        // A failing card call throws and skips the remaining ones; the handler then reports the
        // changer as not enabled and returns 0.
        ConfigureStepperAxis();
    } catch (const PravoCallFailed& failure) {
        platform::log_printf<const char*>(platform::LOG_ERROR, "Turret axis not configured: %s", failure.what());
        say(kNotEnabled);
        return 0;
    }
    return 1;
}

void CATCPVTurret::SetHomed(bool homed) {
    // Set before the card is called, so the turret counts as unhomed even when the reset fails,
    // which is only logged.
    homed_ = homed;
    if (homed || !OnStepper()) return;
    try {
        pravo_call(pravo_api(stepper_changer_link()).resetATCHomed(), "resetATCHomed");
    } catch (const PravoCallFailed& failure) {
        platform::log_printf<const char*>(platform::LOG_ERROR, "%s", failure.what());
    }
}

int CATCPVTurret::IsSpindleTurning() { return OnStepper() && ctl_input_on(ctx_, kTurretSpindleTurning) ? 1 : 0; }

bool CATCPVTurret::IsBusy() const {
    if (!OnStepper()) return false;
    pravo::VARIANT_BOOL idle = pravo::VARIANT_TRUE;
    if (pravo_api(stepper_changer_link()).get_Idle(&idle) != 0) return false;
    return idle == pravo::VARIANT_FALSE;
}

int CATCPVTurret::CheckReadyToRun() {
    // Tested first because homing itself runs MDI lines; going on to the homed test would ask for
    // homing again in the middle of it.
    if (directMode) return 1;  // homing in progress
    if (!ctl_require_homed(ctx_)) return 0;
    if (!homed_) {
        say(kMustBeHomed);
        const int station = GetCurrentStation();
        const bool known = station >= 0 && station < stationCount;
        // The prompt takes a 1-based station, 0 meaning unknown: station 2 is passed as 3, and -1
        // as 0.
        switch (g_homePrompt(known ? station + 1 : 0)) {
        case TurretHomeChoice::Cancel: break;
        case TurretHomeChoice::Home: turret_locate_home(ctx_, -1); break;
        case TurretHomeChoice::HomeThenStation: turret_locate_home(ctx_, known ? station : -1); break;
        }
        // The flag decides, not the result of the homing run: a cancelled prompt and a homing that
        // did not complete both end here.
        if (!homed_) return 0;
    }
    if (configVerified) return 1;
    say(kVerifyConfiguration);
    return Configure();
}

// The advance only goes forward, wrapping past the last station. With 8 stations and the default
// distances, 6 to 1 is (1 - 6 + 8) % 8 = 3 stations, so 3 * 0.125 + 0.025 = 0.4. The same station
// still gives extraDist, and both backups are negative. Adding n keeps the remainder from going
// negative for stations within the table, and n is at least 1 so that the division is defined.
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
    atc_register_type("SiegTurret", [] { return std::make_unique<CATCSCTurret>(); });
    // One M6 action serves both turret types registered above.
    kernel_services().atcToolChangeAction = turret_m6_action;
}

}  // namespace lathe
