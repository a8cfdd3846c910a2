/*
 * Implements the base tool changer and a registry that builds changers by name. Attach binds a
 * changer to its context, decides whether it is active and lets an active one take over
 * operations. The free query functions then read that state through the current context.
 * Registration and creation share one list under one mutex.
 */
#include "control/kernel/atc.h"

#include <map>
#include <mutex>

#include "control/kernel/control_context.h"
#include "control/kernel/kernel_services.h"
#include "platform/files/files.h"

int CATC::Attach(ControlContext* ctx) {
    ctx_ = ctx;
    // Set before Initialize, so a derived set-up can read it; a failure clears it again and no
    // operations are installed.
    active = ctx->HasCapability(CAP_ATC) || kernel_services().commandLineSwitch("SIMATC");
    if (!Initialize(ctx)) {
        active = false;
        return 0;
    }
    if (active) InstallOperations(ctx);
    return 1;
}

int CATC::GetStationTool(int station) const {
    if (station < 0 || station >= static_cast<int>(stationTools_.size())) return 0;
    return stationTools_[station];
}

// Grows the table on demand and fills the gap with 0: in an empty table, station 5 with tool 12
// gives six entries, the first five 0. Stations outside 0 to 4095 are ignored.
void CATC::SetStationTool(int station, int tool) {
    if (station < 0 || station >= 4096) return;
    if (station >= static_cast<int>(stationTools_.size())) stationTools_.resize(station + 1, 0);
    stationTools_[station] = tool;
}

void CATC::ClearStations() {
    stationTools_.assign(stationTools_.size(), 0);
    currentStation_ = 0xFFFF;
}

int atc_is_active() {
    const ControlContext* ctx = ctl_get_context();
    return ctx && ctx->toolChanger && ctx->toolChanger->active;
}

int atc_is_automatic() {
    const ControlContext* ctx = ctl_get_context();
    // The active test must come first: it rules out a null context or changer before the
    // dereference.
    return atc_is_active() && !ctx->toolChanger->manualChange;
}

namespace {

struct AtcRegistry {
    std::mutex mutex;
    std::vector<std::pair<std::string, AtcFactory>> factories;
};

AtcRegistry& registry() {
    static AtcRegistry instance;
    return instance;
}

}  // namespace

void atc_register_type(const std::string& name, AtcFactory factory) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    for (auto& [known, existing] : reg.factories) {
        if (platform::equals_nocase(known, name)) {
            existing = std::move(factory);
            return;
        }
    }
    reg.factories.emplace_back(name, std::move(factory));
}

// The factory runs with the registry locked, so it must not register or create changers itself, as
// std::mutex is not recursive. A name registered with an empty factory gives null.
std::unique_ptr<CATC> atc_create_by_type(const std::string& name) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    for (auto& [known, factory] : reg.factories)
        if (platform::equals_nocase(known, name) && factory) return factory();
    return nullptr;
}

const std::vector<std::string>& atc_known_type_names() {
    static const std::vector<std::string> names = {
        "4StationLPT", "4Station",       "TableMount", "TableMount-PV",
        "ManualDrawbar", "20StationTurret", "12StationTurret", "XTSim",
        "12Tool-PV", "TableMount-SC",    "PowerDrawbarSC"};
    return names;
}
