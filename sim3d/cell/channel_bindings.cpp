/*
 * Chooses the function a digital channel runs from the object's type name, the channel's type
 * number and its direction. CellChannelActionOf sends outputs to per-type tables and gives inputs
 * to a fixed list of machines; a null result means that no action is bound. The small wrappers
 * test RobotDriven() when the channel fires, not when it is looked up, so one binding serves both
 * ways of running the machine.
 */
#include "sim3d/cell/channel_bindings.h"

#include <string_view>

#include "sim3d/cell/machine_actions.h"
#include "sim3d/cell/machine_parts.h"
#include "sim3d/cell/machine_clamp.h"
#include "sim3d/cell/machine_cycles.h"
#include "sim3d/machines/machine_models.h"
#include "sim3d/robots/joint_commands.h"
#include "sim3d/robots/robot_parts.h"

namespace ko3d {
namespace {


// Outputs of the mills that only act when the robot controller runs them.
short robot_clamp(SimWindowContext& c, RwClump m, int v) { return RobotDriven() ? ClampPartInMachine(c, m, v) : 1; }
// With no robot in control, the wrapper returns 1 without touching the machine.
short robot_cycle(SimWindowContext& c, RwClump m, int v) { return RobotDriven() ? MillCycle(c, m, v) : 1; }
// The same output has two jobs: it runs the mill cycle under the robot and moves the vise
// otherwise.
short cycle_or_vise(SimWindowContext& c, RwClump m, int v) {
    return RobotDriven() ? MillCycle(c, m, v) : MillViseAction(c, m, v);
}
short robot_enclosure(SimWindowContext& c, RwClump m, int v) {
    return RobotDriven() ? PellionEnclosurePose(c, m, v) : 1;
}
// Inputs animate the machines only while a CNC program runs them.
short button_input(SimWindowContext& c, RwClump m, int v) { return RobotDriven() ? 1 : MachineButtonInput(c, m, v); }
short second_input(SimWindowContext& c, RwClump m, int v) { return RobotDriven() ? 1 : MachineSecondInput(c, m, v); }

// Holds the one installed welding function, null until SetWeldingSwitch is called.
WeldingSwitch& welding_switch() {
    static WeldingSwitch run = nullptr;
    return run;
}

ChannelAction mill_output(std::string_view type, int channel) {
    // Four-axis mills have the vise on channel 4, so their channel 2 runs the cycle only; the
    // other mills share channel 2 between cycle and vise.
    const bool fourAxis = type == "PELLION" || type == "SVDR";
    switch (channel) {
    case 1: return robot_clamp;
    case 2: return fourAxis ? robot_cycle : cycle_or_vise;
    case 3: return type == "PELLION" ? robot_enclosure : nullptr;
    case 4: return fourAxis ? MillViseAction : nullptr;
    default: return nullptr;
    }
}

ChannelAction output_of(std::string_view type, int channel) {
    if (type == "1000VDR" || type == "QXM" || type == "PELLION" || type == "SVDR") return mill_output(type, channel);
    if (type == "3000VDK" || type == "QXT") {
        if (channel == 1) return LatheOutputOne;
        if (channel == 2) return LatheOutputTwo;
        if (channel == 3) return LatheOutputThree;
        return nullptr;
    }
    // Every output other than 1 beeps, so this type never gets a null action.
    if (type == "EXTABLE") return channel == 1 ? LampPartAction : BeepAction;
    if (type == "BXFM" || type == "BXFL") {
        if (channel == 1) return type == "BXFM" ? BxfMillDoorAction : BxfLatheDoorAction;
        if (channel == 2) return ClampPartInMachine;
        if (channel == 3) return type == "BXFM" ? BxfMillCycle : BxfLatheCycle;
        return nullptr;
    }
    if (type == "WELDING" && channel == 1) return WeldingOutputAction;
    return nullptr;
}

}  // namespace

ChannelAction CellChannelActionOf(const char* type, int channelType, bool output) {
    const std::string_view name = type;
    if (output) return output_of(name, channelType);
    if (name == "TARKROUTER" || name == "1000VDR" || name == "QXM" || name == "3000VDK" || name == "QXT" ||
        name == "PELLION" || name == "SVDR") {
        if (channelType == 1) return button_input;
        if (channelType == 2) return second_input;
    }
    return nullptr;
}

short GripperOutputAction(SimWindowContext& context, RwClump robot, int value) {
    RobotEntry* entry = nullptr;
    int slot = 0;
    // Slot 0 is not searched, and the first slot whose robot has this clump wins.
    for (int n = 1; n < kControllerSlots && !entry; ++n) {
        RobotEntry* e = EntryOfSlot(context, n);
        if (e && e->clump == robot) entry = e, slot = n;
    }
    if (!entry) return 0;
    // The value is inverted for the gripper command: output 1 sends 0, and anything else sends 1.
    return HandleGripperCommand(context, slot, value == 1 ? 0 : 1);
}

void SetWeldingSwitch(WeldingSwitch run) { welding_switch() = run; }

short WeldingOutputAction(SimWindowContext& context, RwClump machine, int value) {
    // Returns 0 as long as no welding function is installed.
    if (!welding_switch()) return 0;
    welding_switch()(context, machine, value);
    return 1;
}

}  // namespace ko3d
