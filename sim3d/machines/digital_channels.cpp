/*
 * Binds the digital inputs and outputs named in a scene file to objects, then switches them on
 * command and reports inputs to the host. ReadDigitalIO turns each usable row into a channel with
 * an object, usually an action, and the state off. A row that cannot be bound leaves its channel
 * undefined, and the command functions skip such channels. Output changes run the bound action,
 * whereas input changes run one only for CNC machines and are followed by a report of all the
 * controller's inputs.
 */
#include "sim3d/machines/digital_channels.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/log/safe_format.h"
#include "platform/profile/profile.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/language.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/machines/machine_models.h"
#include "sim3d/machines/robot_table.h"

namespace ko3d {
namespace {

// Machines whose own actions come with the machine cycles take the
// channel and do nothing yet, successfully.
short generic_action(SimWindowContext&, RwClump, int) { return 1; }

const koObjectData* channel_record(RwClump clump) {
    return clump ? static_cast<const koObjectData*>(RwGetClumpData(clump)) : nullptr;
}

bool valid_controller(int n) { return n >= 1 && n < kControllerSlots; }

// This lookup and the three holders below start as null and are tested before use, so scene files
// can be read with none of them installed.
OutputActionOf& output_action_of() {
    static OutputActionOf lookup = nullptr;
    return lookup;
}

ChannelActionOf& channel_action_of() {
    static ChannelActionOf lookup = nullptr;
    return lookup;
}

ChannelAction& gripper_output_action() {
    static ChannelAction action = nullptr;
    return action;
}

SensorChannelHook& sensor_channel_hook() {
    static SensorChannelHook hook = nullptr;
    return hook;
}

ChannelAction action_of(const char* type, int channelType, bool output) {
    return channel_action_of() ? channel_action_of()(type, channelType, output) : nullptr;
}

// The result is always from 0 to 17, which keeps the loops over the channel arrays in bounds: -3
// gives 0, and 20 is reported and gives 17.
int read_count(SimWindowContext& context, const std::string& section, const std::string& file) {
    const int count = platform::get_private_profile_int(section, "NumDChannels", 0, file);
    if (count <= kChannelsPerController) return count < 0 ? 0 : count;
    char text[160];
    std::snprintf(text, sizeof text, "%s: NumDChannels %d is more than %d channels; %d are used", section.c_str(),
                  count, kChannelsPerController, kChannelsPerController);
    SendLineMessage(&context, text);
    return kChannelsPerController;
}

// The single space is the default ReadDigitalIO asks for, so a missing key and an empty one both
// count as no binding.
bool undefined_value(const std::string& value) { return value.empty() || value == " "; }

bool is_type(const koObjectData& record, const char* type) { return std::strcmp(record.type, type) == 0; }

// The highest channel type a CNC machine row binds; higher ones get no action.
int last_machine_type(const koObjectData& record) {
    return is_type(record, "PELLION") || is_type(record, "SVDR") ? 8 : 5;
}

void bind_cnc_output(DigitalChannel& channel, RwClump object, const koObjectData& record, int type) {
    channel.type = static_cast<std::int16_t>(type);
    // A listed type without an action of its own gets generic_action, and an unlisted one gets
    // null. Type 7 is listed for PELLION but not for QXM, where the channel still changes state
    // and lamp without calling anything.
    const bool listed = type >= 1 && type <= last_machine_type(record);
    const ChannelAction own = listed ? action_of(record.type, type, true) : nullptr;
    channel.action = own ? own : listed ? generic_action : nullptr;
    channel.object = object;
}

// An output named "<robot of slot n>_Gripper" drives that robot's gripper
// when it is a digital one (types 2 and 4). False when the name is no such.
bool bind_gripper_output(SimWindowContext& context, int n, DigitalChannel& channel, const char* name) {
    const RwClump robot = SlotObject(context, n);
    const koObjectData* record = channel_record(robot);
    if (!record) return false;
    // The length is bounded because the name may fill its field without a terminating zero.
    const std::string robotName(record->name, strnlen(record->name, sizeof record->name));
    if (robotName + "_Gripper" != name) return false;
    const RobotEntry* entry = FindRobotEntry(context, robot);
    // From here the name did match, so a refused gripper also returns true. That keeps the caller
    // from adding its own message about a missing action, and the channel stays undefined.
    if (!entry || (entry->gripperKind != 2 && entry->gripperKind != 4) || !gripper_output_action()) {
        SendLineMessage(&context, "IDS_GripperOfRobotIsNotDigitalType " + robotName);
        return true;
    }
    channel.object = robot;
    channel.action = gripper_output_action();
    channel.state = kChannelOff;
    return true;
}

void bind_output(SimWindowContext& context, int n, DigitalChannel& channel, const std::string& value) {
    char name[64] = {};
    int type = 0, inverted = 0;
    // Only a blank value fails here. A name alone is accepted with type 0 and no inversion, and
    // the width of 63 leaves room for the terminator.
    if (std::sscanf(value.c_str(), "%63s %d %d ", name, &type, &inverted) < 1) return;
    const RwClump object = FindObjectByName(context, name);
    const koObjectData* record = channel_record(object);
    channel.inverted = inverted;
    if (record && IsCncMachineType(record->type)) {
        bind_cnc_output(channel, object, *record, type);
        channel.state = kChannelOff;
        return;
    }
    // Only type 1 means the lamp; an EXTABLE row with another type goes on to the general device
    // lookup below.
    if (record && is_type(*record, "EXTABLE") && type == 1) {
        // The table's lamp is the object its first channel type switches.
        const RwClump lamp = RwFindTaggedClump(object, 1);
        if (!lamp) {
            SendLineMessage(&context, platform::format_message(ApplicationString("CannotFindLamp"), {name}));
            return;
        }
        channel.object = lamp;
        channel.action = action_of(record->type, type, true);
        channel.state = kChannelOff;
        return;
    }
    // The lookup by type and channel type comes first, and the one by type name alone is the
    // fallback.
    ChannelAction device = record ? action_of(record->type, type, true) : nullptr;
    if (!device && record && output_action_of()) device = output_action_of()(record->type);
    if (device) {
        channel.object = object;
        channel.action = device;
        channel.state = kChannelOff;
        return;
    }
    // The gripper reading comes last, so a scene object of that very name with an action of its
    // own wins over it.
    if (bind_gripper_output(context, n, channel, name)) return;
    channel.inverted = 0;
    SendLineMessage(&context, platform::format_message(ApplicationString("ThereIsNoDigitalOutAction"), {name}));
}

bool takes_inputs(const koObjectData& record) {
    for (const char* type : {"EXTABLE", "SENSOR", "FEEDER", "BXFM", "BXFL", "GRVFDR"}) {
        if (is_type(record, type)) return true;
    }
    return IsCncMachineType(record.type);
}

void bind_input(SimWindowContext& context, DigitalChannel& channel, int index, const std::string& value) {
    char name[64] = {};
    int type = 0;
    if (std::sscanf(value.c_str(), "%63s %d  ", name, &type) < 1) return;
    const RwClump object = FindObjectByName(context, name);
    if (!object) {
        SendLineMessage(&context, platform::format_message(ApplicationString("CannotReadDigitalIo"), {value}));
        return;
    }
    koObjectData* record = static_cast<koObjectData*>(RwGetClumpData(object));
    if (!record || !takes_inputs(*record)) {
        const std::string typeName = record ? std::string(record->type, strnlen(record->type, sizeof record->type)) : name;
        SendLineMessage(&context, platform::format_message(ApplicationString("ThereIsNoDigitalInAction"), {typeName}));
        return;
    }
    if (type < 1 || type > 5) {
        SendLineMessage(&context, platform::format_message(ApplicationString("NotValidSwitch"), {record->type}));
        return;
    }
    // The channel is written only after every check has passed, so a rejected row leaves it
    // undefined and SetInputChannel ignores it.
    channel.object = object;
    channel.type = static_cast<std::int16_t>(type);
    channel.state = kChannelOff;
    const bool cnc = IsCncMachineType(record->type);
    if (cnc) {
        const ChannelAction own = action_of(record->type, type, false);
        channel.action = own ? own : generic_action;
    }
    // A CNC machine run by a CNC program keeps the host's current tool clump
    // in digitalInput (the machine motion reads it); only a robot-run one,
    // whose cycles raise their own input, takes the channel index there.
    if (!cnc || machine_flags().RobotDrivenMachine == 1) record->digitalInput = index;
    // The hook gets the index counted from 0, so a sensor on IN1 is given 0.
    if (is_type(*record, "SENSOR") && sensor_channel_hook()) sensor_channel_hook()(context, object, index);
}

}  // namespace

bool IsCncMachineType(const char* type) {
    for (const char* name : {"1000VDR", "3000VDK", "TARKROUTER", "QXM", "PELLION", "SVDR", "QXT"}) {
        if (std::strcmp(type, name) == 0) return true;
    }
    return false;
}

// Any value other than 1 gives the dim lamp. A null lamp returns before the beep, so channels
// without a panel switch silently.
void LampAction(RwClump indicator, int value) {
    if (!indicator) return;
    scene_views().beep();
    const float brightness = value == 1 ? 0.7f : 0.2f;
    // The callback captures nothing, so the brightness travels through the data pointer. It
    // replaces only the first surface value and writes the other two back as read.
    RwForAllPolygonsInClump(
        indicator,
        [](RwPolygon polygon, void* data) {
            RwReal a = 0, d = 0, s = 0;
            RwGetPolygonSurface(polygon, &a, &d, &s);
            RwSetPolygonSurface(polygon, *static_cast<float*>(data), d, s);
            return 1;
        },
        const_cast<float*>(&brightness));
}

// Keys count from 1 and the arrays from 0, so OUT1 of section DigitalI/O3 lands in outputs[0] of
// controller 3. Blank and rejected rows do not clear an earlier binding, so a new scene relies on
// ResetRobotTasks having emptied the channels first.
void ReadDigitalIO(SimWindowContext& context) {
    const std::string& file = context.sceneFile;
    if (file.empty()) return;
    CellState& cell = cell_state(context);
    for (int n = 1; n < kControllerSlots; ++n) {
        const std::string section = "DigitalI/O" + std::to_string(n);
        ControllerChannels& controller = cell.channels[static_cast<std::size_t>(n)];
        controller.count = static_cast<std::int16_t>(read_count(context, section, file));
        for (int i = 1; i <= controller.count; ++i) {
            const std::string out = platform::get_private_profile_string(section, "OUT" + std::to_string(i), " ", file);
            if (!undefined_value(out)) bind_output(context, n, controller.outputs[static_cast<std::size_t>(i - 1)], out);
            const std::string in = platform::get_private_profile_string(section, "IN" + std::to_string(i), " ", file);
            if (!undefined_value(in))
                bind_input(context, controller.inputs[static_cast<std::size_t>(i - 1)], i - 1, in);
        }
    }
}

// Only the first count values are used, and the result is 1 if at least one channel changed.
// Inverted outputs are flipped in the caller's array itself.
short HandleDigitalCommand(SimWindowContext& context, int n, bool isOutput,
                           std::array<int, kChannelsPerController>& values) {
    if (!valid_controller(n)) {
        SendLineMessage(&context, "IDS_CannotUpdateDigitalChannel");
        return 0;
    }
    ControllerChannels& controller = cell_state(context).channels[static_cast<std::size_t>(n)];
    short changed = 0;
    for (int i = 0; i < controller.count; ++i) {
        int& v = values[static_cast<std::size_t>(i)];
        if (!isOutput) {
            // Each changed input sends its own full report, so a command that changes two inputs
            // sends two.
            changed = static_cast<short>(SetInputChannel(context, n, i, v) | changed);
            continue;
        }
        DigitalChannel& channel = controller.outputs[static_cast<std::size_t>(i)];
        if (channel.state == kChannelUndefined) continue;
        // The flip comes before the comparison, so the state holds what the device gets and not
        // what the host sent. On an inverted output that is off, a host value of 0 becomes 1 and
        // switches it on.
        if (channel.inverted) v = v == 0 ? 1 : 0;
        if (v == channel.state) continue;
        LampAction(channel.indicator, v);
        // The action runs before the new state is stored, so OutputState still gives the old value
        // while it runs.
        if (channel.object && channel.action) channel.action(context, channel.object, v);
        channel.state = v;
        changed = 1;
    }
    return changed;
}

// Undefined and unchanged inputs return 0 without a lamp change or a report, so repeating a value
// costs the host no message.
short SetInputChannel(SimWindowContext& context, int n, int channel, int value) {
    if (!valid_controller(n) || channel < 0 || channel >= kChannelsPerController) return 0;
    DigitalChannel& input =
        cell_state(context).channels[static_cast<std::size_t>(n)].inputs[static_cast<std::size_t>(channel)];
    if (input.state == kChannelUndefined || input.state == value) return 0;
    LampAction(input.indicator, value == 1 ? 1 : 0);
    const koObjectData* record = channel_record(input.object);
    if (record && IsCncMachineType(record->type) && input.action) input.action(context, input.object, value);
    // The state must be stored before the report, which is built from the stored states.
    input.state = value;
    SendDigitalInputs(context, n);
    return 1;
}

// Controller 2 with three channels on, off and undefined sends "INPUT_DIGITAL 2 1 0 0 ", trailing
// space included. Undefined reads as 0, and a controller with no channels sends just the word and
// its number.
void SendDigitalInputs(SimWindowContext& context, int n) {
    if (!valid_controller(n)) return;
    const ControllerChannels& controller = cell_state(context).channels[static_cast<std::size_t>(n)];
    std::string text = "INPUT_DIGITAL " + std::to_string(n) + " ";
    for (int i = 0; i < controller.count; ++i)
        text += controller.inputs[static_cast<std::size_t>(i)].state == kChannelOn ? "1 " : "0 ";
    SendToHost(&context, text);
}

// A controller or channel out of range answers like an unbound output, so callers have one case to
// handle.
int OutputState(SimWindowContext& context, int n, int channel) {
    if (!valid_controller(n) || channel < 0 || channel >= kChannelsPerController) return kChannelUndefined;
    return cell_state(context).channels[static_cast<std::size_t>(n)].outputs[static_cast<std::size_t>(channel)].state;
}

// Channels store the action found while the scene file is read. These four must therefore be set
// before ReadDigitalIO, and a later change does not reach channels already bound.
void SetOutputActionOf(OutputActionOf lookup) { output_action_of() = lookup; }
void SetChannelActionOf(ChannelActionOf lookup) { channel_action_of() = lookup; }
void SetGripperOutputAction(ChannelAction action) { gripper_output_action() = action; }
void SetSensorChannelHook(SensorChannelHook hook) { sensor_channel_hook() = hook; }

}  // namespace ko3d
