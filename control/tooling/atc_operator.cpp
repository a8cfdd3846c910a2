#include "control/tooling/atc_operator.h"

#include <string>
#include <vector>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/core/stop_codes.h"
#include "control/tooling/atc_context.h"
#include "control/tooling/atc_texts.h"

namespace {

constexpr uint32_t UWM_REFRESH_FRAME = 1235;

AtcOperator stand_ins() {
    AtcOperator op;
    // Inserting passes 0 to SetDrawbar (clamp) and removing passes 1 (open). Without a changer, or
    // when the drawbar refuses, the stop code is set so that the caller's failure shows up as an
    // operator stop.
    op.referenceToolWizard = [](ControlContext* ctx, int insert) {
        CATC* changer = ctl_tool_changer(ctx);
        if (!changer || !changer->SetDrawbar(insert ? 0 : 1)) {
            if (ctx) ctx->stopCode = STOP_OPERATOR;
            return 0;
        }
        return 1;
    };
    // Nobody to ask: the station table stands as it is; a station at the
    // spindle that is not known counts as none.
    op.configureStations = [](ControlContext* ctx) {
        CATC* changer = ctl_tool_changer(ctx);
        if (!changer) return 0;
        const int current = changer->GetCurrentStation();
        // Valid stations run from 0 to stationCount - 1, so with 12 stations both -1 and 12 end up
        // as no station and tool 0.
        if (current < 0 || current >= changer->stationCount) {
            changer->SetCurrentStation(ATC_STATION_NONE);
            ctx->currentTool = 0;
        }
        changer->SetConfigVerified(1);
        return 1;
    };
    // Answering 0 means not confirmed, so atc_select_station_tool() leaves the station table
    // unchanged.
    op.selectStationTool = [](ControlContext*, int, int&) { return 0; };
    // Answers 0, so a headless wait fails at once if the air is missing or the spindle still
    // turns.
    op.waitDialog = [](ControlContext*, const std::string&, int) { return 0; };
    op.operateChanger = [](ControlContext*) { return 0; };
    op.statusText = [](const std::string&) {};
    return op;
}

}  // namespace

AtcOperator& atc_operator() {
    // Built on the first call, which lets other code install functions at start-up without
    // depending on the order of static initialisation.
    static AtcOperator op = stand_ins();
    return op;
}

// Assigns into the same object, so references from atc_operator() stay valid while installed
// functions are dropped.
void reset_atc_operator() { atc_operator() = stand_ins(); }

int atc_reference_tool_wizard(ControlContext* ctx, int insert) {
    return atc_operator().referenceToolWizard(ctx, insert);
}

int atc_configure_stations(ControlContext* ctx) { return atc_operator().configureStations(ctx); }

int atc_select_station_tool(ControlContext* ctx, int station, int tool) {
    CATC* changer = ctl_tool_changer(ctx);
    // The dialog changes the local copy of tool; the number chosen there is what gets stored
    // below, and the caller's own variable is not touched.
    if (!changer || !atc_operator().selectStationTool(ctx, station, tool)) return 0;
    changer->SetStationTool(station, tool);
    return 1;
}

int atc_wait_dialog(ControlContext* ctx, const std::string& text, int mode) {
    return atc_operator().waitDialog(ctx, text, mode);
}

int atc_operate_changer(ControlContext* ctx) { return atc_operator().operateChanger(ctx); }

int atc_wait_air_pressure(ControlContext* ctx) {
    CATC* changer = ctl_tool_changer(ctx);
    // 1 means carry on; having no changer counts as nothing to wait for.
    if (!changer || changer->IsAirPressureOk()) return 1;
    return atc_wait_dialog(ctx, atc_text(IDS_ATC_WAIT_AIR), 0);
}

int atc_wait_spindle_stop(ControlContext* ctx) {
    CATC* changer = ctl_tool_changer(ctx);
    if (!changer || !changer->IsSpindleTurning()) return 1;
    return atc_wait_dialog(ctx, atc_text(IDS_ATC_WAIT_SPINDLE), 1);
}

int atc_mdi_tool_change(ControlContext* ctx, int tool) {
    // Started, not waited for: the button's command comes from the
    // user-interface thread, which must not block while the change runs.
    return run_lines(ctx, {"M6T" + std::to_string(tool)}, 0);
}

int atc_mdi_unload_tool(ControlContext* ctx) { return atc_mdi_tool_change(ctx, 0); }

void atc_set_station_tool(ControlContext* ctx, int station, int tool) {
    if (CATC* changer = ctl_tool_changer(ctx)) changer->SetStationTool(station, tool);
    kernel_services().postMainWindow(UWM_REFRESH_FRAME, 0, 0);
}
