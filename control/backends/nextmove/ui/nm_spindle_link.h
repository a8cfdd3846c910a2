#pragma once
// The card's orienting spindle as the turret's control window changes it.

#include <optional>

#include "control/tooling/ui/dlg_atc_config.h"

struct ControlContext;

// None when the context runs no card or its spindle cannot orient.
std::optional<OrientingSpindleLink> card_spindle_link(ControlContext* ctx);
