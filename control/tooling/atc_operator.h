#pragma once
// What the tool changers ask of the operator: the reference-tool wizard,
// the station dialogs, the waits with a dialog and the status bar. The
// windows install their functions at start-up; until then (and in a
// headless run) the stand-ins below act without asking: the wizard does its
// drawbar step, the waits and dialogs answer at once.

#include <functional>
#include <string>

struct ControlContext;
class CATC;

struct AtcOperator {
    // 1 when the reference tool was inserted (insert 1) or removed (0).
    std::function<int(ControlContext*, int insert)> referenceToolWizard;
    // 1 on OK of the station configuration.
    std::function<int(ControlContext*)> configureStations;
    // 1 when the operator confirmed a tool for the station; `tool` in and out.
    std::function<int(ControlContext*, int station, int& tool)> selectStationTool;
    // 1 when the wait ended by itself (mode 0 air, 1 spindle stop).
    std::function<int(ControlContext*, const std::string& text, int mode)> waitDialog;
    // The operate dialog of the context's changer, chosen by its kind; 1 on
    // OK.
    std::function<int(ControlContext*)> operateChanger;
    // The serial turret's window (its board's terminal); 1 on its close.
    // Empty in a headless run: the changer then has nothing to operate.
    std::function<int(CATC*)> operateTurret;
    // The main frame's status bar.
    std::function<void(const std::string&)> statusText;
};

AtcOperator& atc_operator();
// Puts the stand-ins back (tests).
void reset_atc_operator();

// The functions other parts call.
int atc_reference_tool_wizard(ControlContext* ctx, int insert);
int atc_configure_stations(ControlContext* ctx);
int atc_select_station_tool(ControlContext* ctx, int station, int tool);
int atc_wait_dialog(ControlContext* ctx, const std::string& text, int mode);
int atc_operate_changer(ControlContext* ctx);
int atc_wait_air_pressure(ControlContext* ctx);
int atc_wait_spindle_stop(ControlContext* ctx);
// The MDI lines of the tool-change button: "M6T%d" and "M6T0".
int atc_mdi_tool_change(ControlContext* ctx, int tool);
int atc_mdi_unload_tool(ControlContext* ctx);
// Stores the station's tool and asks the main window to refresh.
void atc_set_station_tool(ControlContext* ctx, int station, int tool);
