/*
 * Routes the cell's command words to the axis and channel handlers and gives loaded robots and
 * machines their controller slots. InstallMachineServices connects both to the engine and the
 * scene loader. Objects have to be in their slots before the channel tables are read, because a
 * gripper output is recognised by the name of the robot in that controller's slot.
 */
#include "sim3d/machines/cell_commands.h"

#include <algorithm>

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/machines/cnc_motion.h"
#include "sim3d/machines/digital_channels.h"
#include "sim3d/machines/machine_builders.h"
#include "sim3d/machines/robot_table.h"
#include "sim3d/objects/object_hooks.h"

namespace ko3d {
namespace {

// Inputs are ignored while the window is in the send-nothing state, but outputs still pass. The
// whole of c.a is copied, so it must not hold more than 17 values; channels it does not reach get
// 0.
int digital_word(SimWindowContext& context, const CommandArgs& c, bool isOutput) {
    if (!isOutput && context.initState == kInitSendNothing) return 0;
    std::array<int, kChannelsPerController> values{};
    std::copy(c.a.begin(), c.a.end(), values.begin());
    return HandleDigitalCommand(context, c.n, isOutput, values);
}

// Channels count from 0 here and controllers from 1; a pair out of range is ignored. Only the lamp
// is set, and reading the channel table leaves the lamp alone, so the two may come in either
// order.
void bind_panel_lamp(SimWindowContext& context, int controller, bool output, int channel, RwClump lamp) {
    if (controller < 1 || controller >= kControllerSlots || channel < 0 || channel >= kChannelsPerController) return;
    ControllerChannels& channels = cell_state(context).channels[static_cast<std::size_t>(controller)];
    DigitalChannel& record = output ? channels.outputs[static_cast<std::size_t>(channel)]
                                    : channels.inputs[static_cast<std::size_t>(channel)];
    record.indicator = lamp;
}

}  // namespace

// The result -1 is kept for foreign words because 0 is already a real answer, such as a digital
// command that changed nothing.
int HandleMachineCellWord(SimWindowContext& context, const CommandArgs& c) {
    if (c.word == "CNCSETPOS") {
        CncValues values{};
        std::copy(c.a.begin(), c.a.end(), values.begin());
        return HandleCncSetPos(context, c.n, values);
    }
    if (c.word == "INPUT_DIGITAL") return digital_word(context, c, false);
    if (c.word == "OUTPUT_DIGITAL") return digital_word(context, c, true);
    return -1;
}

void ReportInputsOnInit(SimWindowContext& context, int controller) { SendDigitalInputs(context, controller); }

int RegisterCellObject(SimWindowContext& context, RwClump clump, int slot) {
    const auto* record = static_cast<const koObjectData*>(RwGetClumpData(clump));
    if (!record || !RegisterRobot(context, clump, *record)) return 0;
    CellState& cell = cell_state(context);
    // An object that already drives a slot keeps it, even when another slot is asked for, so
    // registering it twice does not use up a second one.
    for (int n = 1; n < kControllerSlots; ++n) {
        if (cell.slotClumps[static_cast<std::size_t>(n)] == clump) return n;
    }
    // The search runs only for slot 0 and ends once a slot is chosen: with 1 and 2 taken it picks
    // 3. With all 25 taken, slot stays 0 and the range test below returns 0.
    for (int n = 1; slot == 0 && n < kControllerSlots; ++n) {
        if (!cell.slotClumps[static_cast<std::size_t>(n)]) slot = n;
    }
    if (slot < 1 || slot >= kControllerSlots) return 0;
    SetSlotObject(context, slot, clump);
    return slot;
}

namespace {

// A loaded cell file's robots and machines take the controller slots in
// the order of its rows, and its channel tables come after them, so that a
// host can drive them by slot and channel as soon as the file is loaded.
void install_cell_loading() {
    // Each hook is filled only when empty, so one set earlier stays in force and a second install
    // changes nothing here.
    SceneHooks& hooks = scene_hooks();
    if (!hooks.cellRobotCount)
        hooks.cellRobotCount = [](SimWindowContext& context) { return cell_state(context).robots.count; };
    if (!hooks.registerCellRobot)
        hooks.registerCellRobot = [](SimWindowContext& context, RwClump clump) { RegisterCellObject(context, clump); };
    // The file name handed over is dropped: ReadDigitalIO takes context.sceneFile, which must be
    // set before this hook runs.
    if (!hooks.readDigitalIo)
        hooks.readDigitalIo = [](SimWindowContext& context, const std::string&) { ReadDigitalIO(context); };
    // The new scene's machines start with empty slots and channels.
    if (!hooks.freeSceneDevices) hooks.freeSceneDevices = ResetRobotTasks;
}

}  // namespace

void InstallMachineServices() {
    EngineState& state = engine();
    state.cellWord = HandleMachineCellWord;
    state.reportInputsOnInit = ReportInputsOnInit;
    object_hooks().bindPanelLamp = bind_panel_lamp;
    InstallMachineBuilders();
    install_cell_loading();
}

}  // namespace ko3d
