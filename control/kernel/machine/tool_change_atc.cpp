/*
 * Implements the base tool changer: its station tables, its attachment to a controller context and
 * the registry that creates changer kinds by name. Attach stores the context that the other
 * operations rely on, and hooks the controller only after Initialize succeeds. Station changes go
 * through setters that check the range and tell the changer view, if there is one. The registry is
 * shared by the whole program and guarded by its own mutex.
 */
#include "control/kernel/machine/tool_change_atc.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/changer_view.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"
#include "platform/files/files.h"

namespace {

constexpr const char* kNothingToOperate = "This is a simulation - there's nothing to operate!";
constexpr uint32_t UWM_REFRESH_FRAME = 1235;

bool valid_station(int station) { return station >= 0 && station < ATC_MAX_STATIONS; }

}  // namespace

CATC::CATC() {
    SettingsService& settings = app_settings();
    // Keeps loops up to stationCount inside the fixed tables: a setting of 60 becomes 40, and -3
    // becomes 0.
    stationCount = std::clamp(settings.GetSettingInt("SimATCNumHolders", 4), 0, ATC_MAX_STATIONS);
    const std::string name = settings.GetSettingString("ATCConfigFile", "ATC.CFG");
    // When the file is not found, the bare name is kept as the path.
    configFile_ = settings.FindMachineFile(name).value_or(name);
}

CATC::~CATC() { RemoveHooks(); }

int CATC::Attach(ControlContext* ctx) {
    ctx_ = ctx;
    // The action looks up the changer at each call instead of capturing this one, so it answers 0
    // when the context has none. It is registered before Initialize and stays so if that fails.
    ctl_add_action(ctx, 1, 3, [](int32_t phase, InterpreterContext* interp, BlockList* output) -> int32_t {
        ControlContext* context = ctl_get_context();
        CATC* changer = context ? context->toolChanger : nullptr;
        return changer ? changer->OnToolWord(phase, interp, output) : 0;
    });
    // Set before Initialize, so a kind's override can read or change it before the hooks are
    // decided.
    active = ctx->HasCapability(CAP_ATC) || kernel_services().commandLineSwitch("SIMATC");
    if (!Initialize()) {
        active = false;
        return 0;
    }
    if (active) InstallHooks();
    return 1;
}

// A station out of range reads as 0, the same as an empty one, so the marker values 4096 and
// 0xffff can be passed in.
int CATC::GetStationTool(int station) const { return valid_station(station) ? stationTools_[station] : 0; }

int CATC::SetStationTool(int station, int tool) {
    if (!valid_station(station)) return 0;
    stationTools_[station] = static_cast<int16_t>(tool);
    if (ChangerView* view = changer_view()) view->StationToolChanged(station, tool);
    return 1;
}

int CATC::GetRunStationTool(int station) const { return valid_station(station) ? runStationTools_[station] : 0; }

// Unlike SetStationTool, this does not tell the view.
int CATC::SetRunStationTool(int station, int tool) {
    if (!valid_station(station)) return 0;
    runStationTools_[station] = static_cast<int16_t>(tool);
    return 1;
}

int CATC::SetCurrentStation(int station) {
    // A lathe's turret always stands at one of its stations: "none" and "not
    // known" (and any number beyond its stations) leave the one it holds.
    if (kernel_services().latheDialect && station >= stationCount) return 0;
    currentStation_ = station;
    if (ChangerView* view = changer_view()) view->CurrentStationChanged(station);
    return 1;
}

// Writes the tables directly: the view hears nothing, and the current station stays as it was.
void CATC::ClearStationTables() {
    stationTools_.fill(0);
    runStationTools_.fill(0);
}

// Also 0 before Attach, while there is no context yet.
int CATC::CanOperate() { return ctx_ && !ctx_->HasRunFlags(RUN_RUNNING); }

int CATC::Operate() {
    kernel_services().messageBox(kernel_services().translate(kNothingToOperate), false);
    return 1;
}

int CATC::IsSpindleTurning() { return ctx_ && ctx_->outputs.Test(0); }

int CATC::ValidateStations() {
    ControlContext* ctx = ctx_;
    if (!ctx) return 1;
    bool changed = false;
    for (int i = 0; i < stationCount; ++i) {
        const int tool = GetStationTool(i);
        // A station is also wrong when the library places its tool elsewhere: if station 3 holds
        // tool 7 but the library has 7 at station 5, station 3 is emptied.
        const bool wrong = !ctl_tool_valid(ctx, tool) || (tool != 0 && ctl_tool_station(ctx, tool) != i);
        if (!wrong) continue;
        if (tool == ctx->currentTool) ctx->currentTool = 0;
        SetStationTool(i, 0);
        changed = true;
    }
    const int current = currentStation_;
    // The two markers name no table entry, so there is nothing to compare. This check follows the
    // loop because the loop may just have emptied the current station or cleared the current tool.
    if (current != ATC_STATION_UNKNOWN && current != ATC_STATION_NONE) {
        const int held = GetStationTool(current);
        if (held == 0 || held != ctx->currentTool) {
            SetCurrentStation(ATC_STATION_UNKNOWN);
            changed = true;
        }
    }
    if (!changed) return 1;
    SetConfigVerified(0);
    kernel_services().postMainWindow(UWM_REFRESH_FRAME, 0, 0);
    return 0;
}

int atc_is_active() {
    const ControlContext* ctx = ctl_get_context();
    return ctx && ctx->toolChanger && ctx->toolChanger->active;
}

int atc_is_automatic() {
    const ControlContext* ctx = ctl_get_context();
    // The order matters: ctx and its changer are dereferenced only once atc_is_active has found
    // both.
    return atc_is_active() && !ctx->toolChanger->manualChange;
}

namespace {

struct AtcRegistry {
    std::mutex mutex;
    std::vector<std::pair<std::string, AtcFactory>> factories;
};

// Built on first use, so kinds may register from static initialisers in any order.
AtcRegistry& registry() {
    static AtcRegistry instance;
    return instance;
}

}  // namespace

void atc_register_type(const std::string& name, AtcFactory factory) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    // Registering a known name again replaces its factory and keeps one entry per name.
    for (auto& [known, existing] : reg.factories) {
        if (platform::equals_nocase(known, name)) {
            existing = std::move(factory);
            return;
        }
    }
    reg.factories.emplace_back(name, std::move(factory));
}

std::unique_ptr<CATC> atc_create_by_type(const std::string& name) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    // The factory runs with the registry mutex held, so it must not register or create a kind
    // itself: the mutex is not recursive. An empty factory counts as no match.
    for (auto& [known, factory] : reg.factories)
        if (platform::equals_nocase(known, name) && factory) return factory();
    return nullptr;
}

// This list is independent of the registry: a name in it may still have no factory, and creating
// it then gives null.
const std::vector<std::string>& atc_known_type_names() {
    static const std::vector<std::string> names = {"4StationLPT", "4Station", "TableMount", "TableMount-PV",
                                                   "ManualDrawbar", "20StationTurret", "12StationTurret", "XTSim",
                                                   "12Tool-PV", "TableMount-SC", "PowerDrawbarSC",
                                                   // The lathe's turret; only the lathe edition registers it.
                                                   "LatheTurret"};
    return names;
}
