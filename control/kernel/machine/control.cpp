/*
 * Implements the controller object over the context it owns, and the global pointer through which
 * other code reaches a context. Most methods change a field and then call the ctl functions that
 * bring dependent values up to date. Tool state goes to the settings and back through
 * PersistToolState, where loading also reconciles the current tool with the changer's stations.
 */
#include "control/kernel/machine/control.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"

namespace {
std::atomic<ControlContext*> g_context{nullptr};

// The message that asks the main frame to refresh itself.
constexpr uint32_t UWM_REFRESH_FRAME_MESSAGE = 1235;
}  // namespace

ControlContext* ctl_get_context() { return g_context.load(); }

void ctl_set_context(ControlContext* ctx) { g_context.store(ctx); }

uint8_t ctl_get_kind() {
    const ControlContext* ctx = ctl_get_context();
    return ctx ? ctx->kind.load() : static_cast<uint8_t>(KIND_NONE);
}

CControl::CControl() : ctx_(std::make_unique<ControlContext>()) {}

// The global pointer is cleared only if it still names this object's context, so another installed
// context is left alone.
CControl::~CControl() {
    if (ctl_get_context() == ctx_.get()) ctl_set_context(nullptr);
}

int CControl::SetMetricMode(bool inch, bool force) {
    const int metric = inch ? 0 : 1;
    if (metric != ctx_->metric || force) return ctl_set_units(ctx_.get(), metric);
    return 1;
}

void CControl::SetActiveCoordSystem(int index) {
    ctx_->activeSystem = index;
    ctl_refresh_tool_offset(ctx_.get());
    ctl_publish_work_offsets(ctx_.get());
}

int CControl::ZeroPositions() {
    const double zeros[4] = {0, 0, 0, 0};
    if (!ctl_set_position(ctx_.get(), zeros)) return 0;
    ctx_->positionsChanged = 1;
    return 1;
}

void CControl::PublishAll() {
    ctl_publish_work_offsets(ctx_.get());
    // The negated flag is negated again inside, so the mode stays as it is: metric 1 passes inch
    // false and yields metric 1. Forcing makes ctl_set_units run all the same.
    SetMetricMode(!ctx_->metric, true);
}

void CControl::AttachProgram(ProgramText* program) { ctl_set_program(ctx_.get(), program); }

namespace {

void save_tool_state(ControlContext* ctx) {
    SettingsService& settings = app_settings();
    settings.WriteSettingInt("Current Tool", ctx->currentTool);
    // The changer is dereferenced below, so this test must come first.
    if (!atc_is_automatic()) return;
    std::string stations;
    for (int i = 0; i < ctx->toolChanger->stationCount; ++i) {
        if (i) stations += ' ';
        stations += std::to_string(ctx->toolChanger->GetStationTool(i));
    }
    settings.WriteSettingString("Tool Stations", stations.c_str());
}

// Reads the station tools ("%i" each); the current tool must sit in one of
// them, else it becomes 0.
void load_station_tools(ControlContext* ctx) {
    CATC* changer = ctx->toolChanger;
    const std::string text = app_settings().GetSettingString("Tool Stations", "");
    if (text.empty()) {
        changer->ClearStationTables();
    } else {
        const char* p = text.c_str();
        // Base 0 lets strtol accept hexadecimal and octal forms too. A list that is too short or
        // unreadable ends the loop, and the remaining stations are not written here.
        for (int i = 0; i < changer->stationCount; ++i) {
            char* end = nullptr;
            const long tool = std::strtol(p, &end, 0);
            if (end == p) break;
            changer->SetStationTool(i, static_cast<int>(tool));
            p = end;
        }
    }
    // Only a collet that holds a tool (or has no sensor to say otherwise)
    // keeps the current tool.
    const bool lathe = kernel_services().latheToolRestore;
    const int collet = lathe ? COLLET_NO_SENSOR : changer->GetColletState();
    if (collet != COLLET_HOLDING && collet != COLLET_NO_SENSOR) ctx->currentTool = 0;
    changer->ValidateStations();
    int holding = -1;
    // The first station with the tool wins; tool 0 means none and must not match a station holding
    // 0.
    for (int i = 0; i < changer->stationCount && holding < 0; ++i)
        if (ctx->currentTool != 0 && changer->GetStationTool(i) == ctx->currentTool) holding = i;
    if (holding >= 0) {
        changer->SetCurrentStation(holding);
    } else {
        ctx->currentTool = 0;
        if (lathe && !changer->ReportsItsStation()) changer->SetCurrentStation(0);
    }
    kernel_services().postMainWindow(UWM_REFRESH_FRAME_MESSAGE, 0, 0);
}

}  // namespace

int CControl::PersistToolState(bool save) {
    ControlContext* ctx = ctx_.get();
    if (save) {
        save_tool_state(ctx);
        return 1;
    }
    // The current tool is set before the stations are loaded, because load_station_tools looks for
    // it there and may reset it to 0. The offset is refreshed last so that it follows the final
    // tool.
    const int tool = app_settings().GetSettingInt("Current Tool", 0);
    ctx->currentTool = ctl_tool_valid(ctx, tool) ? tool : 0;
    if (atc_is_automatic()) load_station_tools(ctx);
    ctl_refresh_tool_offset(ctx);
    return 1;
}
