#pragma once
// The channel items that act rather than hold a value: program selection,
// syntax check, tool and tool-number selection, feed hold and override,
// spindle speed, state and mode, jog-feed selection, inclination and the
// mode-word bits.

#include <cstdint>

#include "Lib/Nolvex/model/object_model.h"

namespace nolvex {

struct Broker;

int32_t ProgramItem(Broker& b, const NCObjectAddress& a, void* data);
int32_t SyntaxCheckItem(Broker& b);
int32_t ToolItem(Broker& b, const NCObjectAddress& a, void* data);
int32_t ToolNumberItem(Broker& b, const NCObjectAddress& a, void* data);
int32_t FeedHoldItem(Broker& b, const NCObjectAddress& a, void* data);
int32_t FeedOverrideItem(Broker& b, const NCObjectAddress& a, void* data);
int32_t SpindleSpeedItem(Broker& b, const NCObjectAddress& a, void* data);
int32_t SpindleStateItem(Broker& b, const NCObjectAddress& a, void* data);
int32_t SpindleModeItem(Broker& b, const NCObjectAddress& a, void* data);
int32_t JogFeedSelectItem(Broker& b, const NCObjectAddress& a, void* data);
int32_t InclinationItem(Broker& b, const NCObjectAddress& a, void* data);
int32_t ModeBitsItem(Broker& b, const NCObjectAddress& a, void* data);

// The spindle speed written as item 1/95 (the program selection sets it too).
int32_t WriteSpindleSpeed(Broker& b, double speed);

}  // namespace nolvex
