#pragma once
// The tool-height sensor on the NextMove card: input 118 and the card's
// position latch on the Z axis.

#include <optional>

#include "control/tooling/ui/dlg_jog_tool_probe.h"

struct ControlContext;

// None when the context runs no card.
std::optional<ToolSensorLink> card_sensor_link(ControlContext* ctx);
