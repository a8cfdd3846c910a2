#pragma once
// Opening the tool-height sensor window on the machine: its MDI runs, the
// changer's stations and the sensor, read on the card when the back-end
// gives a link, else from Caps Lock (the simulation's sensor).

#include <functional>
#include <optional>

#include "control/tooling/ui/dlg_jog_tool_probe.h"

class QWidget;
struct ControlContext;

// The card's sensor link, none when the context runs no card.
using ToolSensorLinkFactory = std::function<std::optional<ToolSensorLink>(ControlContext*)>;
void set_tool_sensor_link_factory(ToolSensorLinkFactory factory);

struct ToolProbeHost;
// The sensor window's view of the machine in `ctx`: MDI runs through the
// run control, the changer's stations, the sensor through `link`.
ToolProbeHost machine_tool_probe_host(QWidget* parent, ControlContext* ctx, const ToolSensorLink& link);

// Whether the sensor window may open: on a homed machine, with a NextMove
// card that has the tool-height sensor, or on the simulation, whose sensor
// is the Caps Lock key.
bool tool_probe_available(ControlContext* ctx);

// Creates and shows the modeless window; `wizardOpen` is set while it is
// open. 0 when it could not be created.
int OpenToolHeightProbe(QWidget* parent, ControlContext* ctx, std::function<bool()> capsLock,
                        std::function<void(bool)> wizardOpen);
