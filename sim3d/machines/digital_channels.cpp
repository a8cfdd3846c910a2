#include "sim3d/machines/digital_channels.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/log/safe_format.h"
#include "platform/profile/profile.h"
#include "sim3d/engine/host_replies.h"
#include "sim3d/engine/language.h"
#include "sim3d/engine/object_lookup.h"

namespace ko3d {
namespace {

// Machines whose own actions come with the machine cycles take the
// channel and do nothing yet, successfully.
short generic_action(SimWindowContext&, RwClump, int) { return 1; }

const koObjectData* channel_record(RwClump clump) {
    return clump ? static_cast<const koObjectData*>(RwGetClumpData(clump)) : nullptr;
}

bool valid_controller(int n) { return n >= 1 && n < kControllerSlots; }

OutputActionOf& output_action_of() {
    static OutputActionOf lookup = nullptr;
    return lookup;
}

int read_count(SimWindowContext& context, int n, const std::string& section, const std::string& file) {
    const int count = platform::get_private_profile_int(section, "NumDChannels", 0, file);
    if (count <= kChannelsPerController) return count < 0 ? 0 : count;
    char text[160];
    std::snprintf(text, sizeof text, "%s: NumDChannels %d is more than %d channels; %d are used", section.c_str(),
                  count, kChannelsPerController, kChannelsPerController);
    SendLineMessage(&context, text);
    (void)n;
    return kChannelsPerController;
}

bool undefined_value(const std::string& value) { return value.empty() || value == " "; }

void bind_output(SimWindowContext& context, DigitalChannel& channel, const std::string& value) {
    char name[64] = {};
    int type = 0, inverted = 0;
    if (std::sscanf(value.c_str(), "%63s %d %d ", name, &type, &inverted) < 1) return;
    const RwClump object = FindObjectByName(context, name);
    const koObjectData* record = channel_record(object);
    if (!record) {
        SendLineMessage(&context, platform::format_message(ApplicationString("ThereIsNoDigitalOutAction"), {name}));
        return;
    }
    // Lamps, grippers and cell machines bind with their own actions.
    if (!IsCncMachineType(record->type)) {
        const ChannelAction device = output_action_of() ? output_action_of()(record->type) : nullptr;
        if (!device) return;
        channel.object = object;
        channel.type = static_cast<std::int16_t>(type);
        channel.inverted = inverted;
        channel.state = kChannelOff;
        channel.action = device;
        return;
    }
    channel.object = object;
    channel.type = static_cast<std::int16_t>(type);
    channel.inverted = inverted;
    channel.state = kChannelOff;
    const int lastType = std::strcmp(record->type, "PELLION") == 0 || std::strcmp(record->type, "SVDR") == 0 ? 8 : 5;
    channel.action = type >= 1 && type <= lastType ? generic_action : nullptr;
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
    const koObjectData* record = channel_record(object);
    if (!record || !IsCncMachineType(record->type)) return;
    if (type < 1 || type > 5) {
        SendLineMessage(&context, platform::format_message(ApplicationString("NotValidSwitch"), {record->type}));
        return;
    }
    channel.object = object;
    channel.type = static_cast<std::int16_t>(type);
    channel.state = kChannelOff;
    channel.action = generic_action;
    // A CNC machine's digitalInput carries the host's current tool clump
    // (the machine motion reads it), so its channel index is not stored there.
    (void)index;
}

}  // namespace

bool IsCncMachineType(const char* type) {
    for (const char* name : {"1000VDR", "3000VDK", "TARKROUTER", "QXM", "PELLION", "SVDR", "QXT"}) {
        if (std::strcmp(type, name) == 0) return true;
    }
    return false;
}

void LampAction(RwClump indicator, int value) {
    if (!indicator) return;
    const float brightness = value == 1 ? 0.7f : 0.2f;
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

void ReadDigitalIO(SimWindowContext& context) {
    const std::string& file = context.sceneFile;
    if (file.empty()) return;
    CellState& cell = cell_state(context);
    for (int n = 1; n < kControllerSlots; ++n) {
        const std::string section = "DigitalI/O" + std::to_string(n);
        ControllerChannels& controller = cell.channels[static_cast<std::size_t>(n)];
        controller.count = static_cast<std::int16_t>(read_count(context, n, section, file));
        for (int i = 1; i <= controller.count; ++i) {
            const std::string out = platform::get_private_profile_string(section, "OUT" + std::to_string(i), " ", file);
            if (!undefined_value(out)) bind_output(context, controller.outputs[static_cast<std::size_t>(i - 1)], out);
            const std::string in = platform::get_private_profile_string(section, "IN" + std::to_string(i), " ", file);
            if (!undefined_value(in))
                bind_input(context, controller.inputs[static_cast<std::size_t>(i - 1)], i - 1, in);
        }
    }
}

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
            changed = static_cast<short>(SetInputChannel(context, n, i, v) | changed);
            continue;
        }
        DigitalChannel& channel = controller.outputs[static_cast<std::size_t>(i)];
        if (channel.state == kChannelUndefined) continue;
        if (channel.inverted) v = v == 0 ? 1 : 0;
        if (v == channel.state) continue;
        LampAction(channel.indicator, v);
        if (channel.object && channel.action) channel.action(context, channel.object, v);
        channel.state = v;
        changed = 1;
    }
    return changed;
}

short SetInputChannel(SimWindowContext& context, int n, int channel, int value) {
    if (!valid_controller(n) || channel < 0 || channel >= kChannelsPerController) return 0;
    DigitalChannel& input =
        cell_state(context).channels[static_cast<std::size_t>(n)].inputs[static_cast<std::size_t>(channel)];
    if (input.state == kChannelUndefined || input.state == value) return 0;
    LampAction(input.indicator, value == 1 ? 1 : 0);
    const koObjectData* record = channel_record(input.object);
    if (record && IsCncMachineType(record->type) && input.action) input.action(context, input.object, value);
    input.state = value;
    SendDigitalInputs(context, n);
    return 1;
}

void SendDigitalInputs(SimWindowContext& context, int n) {
    if (!valid_controller(n)) return;
    const ControllerChannels& controller = cell_state(context).channels[static_cast<std::size_t>(n)];
    std::string text = "INPUT_DIGITAL " + std::to_string(n) + " ";
    for (int i = 0; i < controller.count; ++i)
        text += controller.inputs[static_cast<std::size_t>(i)].state == kChannelOn ? "1 " : "0 ";
    SendToHost(&context, text);
}

int OutputState(SimWindowContext& context, int n, int channel) {
    if (!valid_controller(n) || channel < 0 || channel >= kChannelsPerController) return kChannelUndefined;
    return cell_state(context).channels[static_cast<std::size_t>(n)].outputs[static_cast<std::size_t>(channel)].state;
}

void SetOutputActionOf(OutputActionOf lookup) { output_action_of() = lookup; }

}  // namespace ko3d
