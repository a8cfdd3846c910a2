/*
 * Carries a turned knob's whole percent to the controller as a factor, with the range and the
 * target call chosen by each subclass.
 */
#include "control/panels/operator_panel/override_knobs.h"

#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/operator_panel/operator_panel_ids.h"

COverrideRotary::COverrideRotary(ControlContext* ctx, int minimum, int maximum, QObject* parent)
    : CRotaryWnd(minimum, maximum, parent), ctx_(ctx) {}

void COverrideRotary::OnValueChanged(int value) {
    // The quiet test keeps ShowOverride from writing its rounded value back into the context.
    if (quiet_ || !Enabled() || ctx_ == nullptr) return;
    // The controller takes a factor, so 85 on the knob becomes 0.85.
    Apply(ctx_, value / 100.0);
}

CFeedrateRotary::CFeedrateRotary(ControlContext* ctx, QObject* parent)
    : COverrideRotary(ctx, operator_panel::kFeedMinimum, operator_panel::kFeedMaximum, parent) {}

void CFeedrateRotary::Apply(ControlContext* ctx, double factor) { ctl_set_feed_override(ctx, factor); }

CSpindleRotary::CSpindleRotary(ControlContext* ctx, QObject* parent)
    : COverrideRotary(ctx, operator_panel::kSpindleMinimum, operator_panel::kSpindleMaximum, parent) {}

void CSpindleRotary::Apply(ControlContext* ctx, double factor) { ctl_set_spindle_override(ctx, factor); }
