// The high-speed spindle's warm-up: its settings, the account kept at every
// status poll and saved on the user-interface thread, and the hooks through
// which a cold spindle is limited and the operator is asked how to go on.
#include "control/backends/nextmove/device/nm_spindle_xt.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"
#include "control/services/common/wall_clock.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

constexpr int kWarmupSpindleOutput = 0;

CXT45KSpindle* g_spindle = nullptr;

// Calendar seconds: the saved account is dated by them, since the tick
// counts only from the start of the PC and says nothing of the night the
// spindle stood. Tests set the calendar through the shell's wall clock.
int64_t wall_seconds() { return static_cast<int64_t>(shell::wall_now()); }

void log(const std::string& text) { platform::log_printf<const char*>(platform::LOG_DEBUG, "%s\n", text.c_str()); }

}  // namespace

CXT45KSpindle::CXT45KSpindle(bool closed_loop) : CLoopSpindle(closed_loop) { g_spindle = this; }

CXT45KSpindle::~CXT45KSpindle() {
    if (tracking_ && account_.lastCheck != 0) SaveWarmupState();
    if (g_spindle == this) g_spindle = nullptr;
}

CXT45KSpindle* CXT45KSpindle::Current() { return g_spindle; }

void xt45k_save_warmup_state(uintptr_t) {
    if (g_spindle) g_spindle->SaveWarmupState();
}

int CXT45KSpindle::MaxSafeColdValue() const {
    return static_cast<int>(owner->SpeedToOutput(static_cast<uint32_t>(std::max(0, maxSafeCold_))));
}

void CXT45KSpindle::ReadWarmupSettings() {
    SettingsService& s = app_settings();
    SettingSectionScope section(nm_spindle_section().c_str());
    minWarming_ = static_cast<int>(s.GetSettingLong("MinWarmingSpeed", 0));
    tracking_ = minWarming_ != 0;
    if (!tracking_) return;
    maxSafeCold_ = static_cast<int>(s.GetSettingLong("MaxSafeColdSpeed", 5000));
    const long requiredS = std::max(0L, s.GetSettingLong("RequiredWarmupTime(sec)", 600));
    account_.requiredMs = static_cast<uint32_t>(requiredS * 1000);
    account_.coolingFactor = s.GetSettingDouble("CoolingFactor", 1.0 / 6.0);
    const int accumulatedS = s.GetSettingInt("AccumulatedWarmingTime", 0);
    const int64_t savedAt = warmup_parse_time(s.GetSettingString("LastWarmCheckTime", "0"));
    const bool wasWarm = s.GetSettingInt("WarmedAtLastCheck", 0) != 0;
    options = static_cast<int>(s.GetSettingLong("WarmupOptions", 0));
    if (s.GetSettingInt("AllowClose", 0)) options |= OPT_ALLOW_CLOSE;
    promptMode = s.GetSettingInt("SuppressPrompt", 0);
    account_.Restore(accumulatedS, wasWarm, savedAt, wall_seconds(), platform::now_ms());
    owner->SetStatusBit(BIT_WARMED, wasWarm);
    log("-------------------------------");
    log("45K Spindle State Restored:");
    log(" -> WarmupTime       = " + std::to_string(requiredS));
    log(" -> MaxSafeColdSpeed = " + std::to_string(maxSafeCold_));
    log(" -> WinWarmingSpeed  = " + std::to_string(minWarming_));
    log(" -> AccumWarmTime    = " + std::to_string(accumulatedS));
    log(std::string(" -> WasWarmLastCheck = ") + (wasWarm ? "Yes" : "No"));
    log(" -> LastCheckTime    = " + std::to_string(account_.lastCheck));
    log(" -> CoolingFactor    = " + std::to_string(account_.coolingFactor));
    log("-------------------------------");
}

void CXT45KSpindle::SaveWarmupState() {
    SettingsService& s = app_settings();
    SettingSectionScope section(nm_spindle_section().c_str());
    s.WriteSettingInt("AccumulatedWarmingTime", static_cast<long>(account_.SavedSeconds()));
    s.WriteSettingString("LastWarmCheckTime", warmup_time_text(wall_seconds()).c_str());
    s.WriteSettingInt("WarmedAtLastCheck", owner->IsStatusBitSet(BIT_WARMED) ? 1 : 0);
    log("45K: Updating INI Warmup Info");
}

void CXT45KSpindle::EvaluateWarmup() {
    CNM& d = *owner;
    account_.warmed = d.IsStatusBitSet(BIT_WARMED);
    const bool warming = d.IsOutputOn(kWarmupSpindleOutput) && d.IsStatusBitSet(BIT_AT_WARMING_SPEED);
    const WarmupAccount::Change change = account_.Evaluate(platform::now_ms(), warming);
    if (change.becameWarm) {
        d.SetStatusBit(BIT_WARMED, true);
        log("45K: Setting Spindle Warmed to TRUE!");
        // The cold limit comes off the running spindle.
        if (!(options & OPT_NO_RESTORE)) d.SetSpindleOverride(d.GetSpindleOverride());
    }
    if (change.becameCold) {
        d.SetStatusBit(BIT_WARMED, false);
        d.SetStatusBit(BIT_HANDLED, false);
        log("45K: Setting Spindle Warmed to FALSE!");
    }
    if (change.save)
        kernel_services().postMainWindow(kCallInUiThreadMessage, 0,
                                         reinterpret_cast<intptr_t>(&xt45k_save_warmup_state));
}

}  // namespace nextmove
