#pragma once
// The digital input/output channels of a cell: up to 25 controllers with 17
// inputs and 17 outputs each, defined by the cell file's "DigitalI/O%d"
// sections, switched by OUTPUT_DIGITAL and reported with INPUT_DIGITAL.

#include <array>

#include "sim3d/machines/cell_state.h"

namespace ko3d {

// Reads the 25 sections of the context's scene file.
void ReadDigitalIO(SimWindowContext& context);
// INPUT_DIGITAL (isOutput false) or OUTPUT_DIGITAL n and its values; the
// values of inverted outputs are flipped in place. 1 when a channel changed.
short HandleDigitalCommand(SimWindowContext& context, int n, bool isOutput,
                           std::array<int, kChannelsPerController>& values);
short SetInputChannel(SimWindowContext& context, int n, int channel, int value);
// "INPUT_DIGITAL n " and "1 " or "0 " per input channel, through the INIT filter.
void SendDigitalInputs(SimWindowContext& context, int n);
// The state of output channel `channel` (from 0) of controller n; undefined
// outside the tables.
int OutputState(SimWindowContext& context, int n, int channel);

bool IsCncMachineType(const char* type);
// The output actions of the cell's devices (feeders, ...) by type name,
// installed by the robots above; null or a null answer: the device binds none.
using OutputActionOf = ChannelAction (*)(const char* type);
void SetOutputActionOf(OutputActionOf lookup);
// The machine, lamp and beep actions of a device type's channels, installed
// by the cell's machine actions above: the action of channel type
// `channelType` (1..8) of an output or input, or null for none.
using ChannelActionOf = ChannelAction (*)(const char* type, int channelType, bool output);
void SetChannelActionOf(ChannelActionOf lookup);
// The action of an output named after the robot of its controller's slot
// with "_Gripper": it opens and closes that robot's digital gripper.
void SetGripperOutputAction(ChannelAction action);
// A SENSOR bound to input channel `channel` of controller 1.
using SensorChannelHook = void (*)(SimWindowContext& context, RwClump sensor, int channel);
void SetSensorChannelHook(SensorChannelHook hook);
// The lamp of a channel brightened (on) or dimmed, with the information beep.
void LampAction(RwClump indicator, int value);

}  // namespace ko3d
