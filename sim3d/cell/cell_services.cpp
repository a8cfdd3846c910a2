/*
 * Connects the cell's devices to the engine by filling its hooks and tables with functions. The
 * robots' services go in first, then the cell's word handler, object builders, channel actions and
 * sensor hooks. Afterwards a command word passes through HandleCellIoWord, which keeps PROCESSCTRL
 * and gives the rest to the robots' handler.
 */
#include "sim3d/cell/cell_services.h"

#include "sim3d/cell/channel_bindings.h"
#include "sim3d/cell/device_builders.h"
#include "sim3d/cell/process_control.h"
#include "sim3d/cell/sensors.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/machines/digital_channels.h"
#include "sim3d/machines/task_timeline.h"
#include "sim3d/objects/object_catalogue.h"
#include "sim3d/objects/object_hooks.h"
#include "sim3d/robots/robot_commands.h"

namespace ko3d {
int HandleCellIoWord(SimWindowContext& context, const CommandArgs& c) {
    if (c.word == "PROCESSCTRL") return HandleProcessCtrlCommand(context, c.line);
    return HandleRobotCellWord(context, c);
}

void InstallCellServices() {
    InstallRobotServices();
    engine().cellWord = HandleCellIoWord;
    InstallDeviceBuilders();
    for (const char* type : {"PROCESSLINE", "LEVELFLOW", "TEMPER", "PRESSURE"}) {
        // A type the catalogue does not have yields no row and is skipped.
        if (ObjectTypeEntry* row = ObjectTypeRow(FindObjectType(type))) row->builder = BuildProcessCtrlObject;
    }
    SetChannelActionOf(CellChannelActionOf);
    SetGripperOutputAction(GripperOutputAction);
    SetSensorChannelHook(SetSensorChannel);
    object_hooks().addSensorCamera = [](SimWindowContext& context, RwClump sensor) {
        AddSensorCamera(context, sensor);
    };
    // The hook reports a yes or no, so any nonzero result of the update counts as true.
    timeline_hooks().updateSensors = [](SimWindowContext& context) { return UpdateSensors(context) != 0; };
}

}  // namespace ko3d
