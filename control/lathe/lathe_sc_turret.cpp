// The networked controller's turret: set up from the controller's own tool
// position, and changed by one index command that the controller runs.
#include "control/lathe/lathe_sc_turret.h"

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/lathe/lathe_turret.h"
#include "control/lathe/lathe_turret_change.h"
#include "control/tooling/atc_tool_change.h"
#include "control/tooling/networked_changer_link.h"

namespace lathe {
namespace {

constexpr const char* kScVerifyConfiguration = "Please verify the ATC configuration";
constexpr const char* kScNotEnabled = "ATC Not Enabled";

SCTurretOperateWindow g_scOperateWindow = nullptr;

void sc_say(const char* text) {
    KernelServices& services = kernel_services();
    services.messageBox(services.translate(text), false);
}

// The index command: the controller turns the turret to the station in the
// command's value; once it has, that station is the current one.
int32_t index_callback(void* first, void* second, int32_t message) {
    // Only the node messages carry a node; the others carry the block.
    const bool nodeMessage = message != HM_LOOKAHEAD && message != HM_DISCARD;
    auto* node = nodeMessage ? static_cast<QueueNode*>(second) : nullptr;
    // The callback argument carries the 0-based station that step 4 of the change stored; it reads
    // as 0 when the message has no node or the node no block.
    const int station =
        node && node->block ? static_cast<int>(reinterpret_cast<uintptr_t>(node->block->callback.argument)) : 0;
    NetworkedChangerLink* link = networked_changer_link();
    const int32_t answer = link ? link->TurretIndex(first, second, message, station) : 1;
    // The station becomes current only at HM_STOP, after the link has handled that message; the
    // earlier messages leave the changer's station as it was.
    if (message == HM_STOP) {
        if (CATC* changer = ctl_tool_changer(context_arg(first))) changer->SetCurrentStation(station);
    }
    return answer;
}

void sc_add(ExecEngine* e, CommandBlock* block) {
    if (block) exec_add_command(e, block);
}

// Queues at most one command per call and returns the next step, -1 ending the sequence. A full
// change runs 0, 4, 6, 10, -1. When target and before are both 3 it runs 0, 10, -1, with neither
// index nor tool selection; target 0 is indexed even when before is 0 too.
int32_t sc_run_step(ExecEngine* e, TurretChange& change, int32_t at) {
    ControlContext* ctx = e->ctx;
    switch (at) {
    case 0:
        if (ctx && ctx->HasRunFlags(RUN_OVERRIDES_ENABLED)) {
            // Remembered in the change, so that the last step turns the overrides back on only if
            // this step turned them off.
            change.overridesOff = true;
            sc_add(e, block_new_overrides(0));
        }
        return change.target == change.before && change.target != 0 ? 10 : 4;
    case 4: sc_add(e, atc_callback(index_callback, static_cast<uint32_t>(change.target))); return 6;
    case 6: sc_add(e, block_new_select_tool(change.newTool)); return 10;
    default:
        if (change.overridesOff) sc_add(e, block_new_overrides(1));
        return -1;
    }
}

}  // namespace

// Turns the 1-based position into a 0-based station: with 8 stations, 1 gives 0 and 8 gives 7,
// while 0 and 9 give -1.
int sc_turret_station_of(int32_t position, int stationCount) {
    return position >= 1 && position <= stationCount ? position - 1 : -1;
}

void set_sc_turret_operate_window(SCTurretOperateWindow window) { g_scOperateWindow = window; }

int CATCSCTurret::Operate() { return g_scOperateWindow ? g_scOperateWindow(ctx_) : 0; }

int CATCSCTurret::Configure() { return configure_turret(ctx_); }

// Without a link, on a failed read or with a position outside the table, both the current station
// and the flag behind ReportsItsStation keep their values.
void CATCSCTurret::TakeControllerStation() {
    int32_t position = 0;
    NetworkedChangerLink* link = networked_changer_link();
    if (!link || !link->ReadToolPosition(position)) return;
    const int station = sc_turret_station_of(position, stationCount);
    if (station < 0) return;
    SetCurrentStation(station);
    controllerStation_ = true;
}

int CATCSCTurret::Initialize() {
    if (!active) return 1;
    stationCount = turret_station_count(GetConfigFile());
    if (stationCount <= 0) {
        sc_say(kScNotEnabled);
        return 0;
    }
    // Comes after stationCount is set, because the reported position is checked against that
    // count.
    TakeControllerStation();
    // The turning verification shows this turret's tools as the networked
    // lathe holds them, not above the stock.
    kernel_services().writeUserSettingInt("Verify", "ToolAboveStock", 0);
    return 1;
}

int CATCSCTurret::ValidateStations() {
    const int result = CATC::ValidateStations();
    // Must follow the base check, which may forget the station; the controller's report then puts
    // it back. The result returned is still that of the base check.
    if (active) TakeControllerStation();
    return result;
}

bool CATCSCTurret::SelectsTool(int tool) { return turret_selects_tool(*this, tool); }

// Direct mode or a verified configuration passes at once; otherwise the result of the
// configuration window decides, which is 1 when no window is installed.
int CATCSCTurret::CheckReadyToRun() {
    if (directMode || configVerified) return 1;
    sc_say(kScVerifyConfiguration);
    return Configure();
}

int32_t sc_turret_change_sequence(ExecEngine* engine, CommandBlock* sequence) {
    auto* change = static_cast<TurretChange*>(sequence->sequence.state);
    // A call without an engine is the clean-up: it frees the change and clears the pointer, so
    // that a repeated clean-up deletes only null.
    if (!engine) {
        delete change;
        sequence->sequence.state = nullptr;
        return 1;
    }
    if (!change) {
        sequence->sequence.step = -1;
        return 1;
    }
    sequence->sequence.step = sc_run_step(engine, *change, sequence->sequence.step);
    return 1;
}

}  // namespace lathe
