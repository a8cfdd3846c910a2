/*
 * Copies the controller context into plain values, so that readers can work on a snapshot instead
 * of the live fields. Both entry points take the run state and the configuration through the same
 * two helpers; the full status then adds axis positions, limits and offsets under the position
 * lock. A null context gives a default-constructed result.
 */
#include "control/kernel/machine/control_status.h"

#include <algorithm>
#include <mutex>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"

namespace {

// Each field is loaded on its own, so a snapshot taken during a run can combine values from
// slightly different moments. Do not rely on two of them, such as line and pass, belonging
// together.
void copy_live(const ControlContext& ctx, ControlLiveStatus& s) {
    s.kind = ctx.kind.load();
    s.runFlags = ctx.runFlags.load();
    s.capabilities = ctx.capabilities.load();
    s.state = ctx.state.load();
    s.optionFlags = ctx.optionFlags.load();
    s.interlocks = ctx.interlocks.load();
    s.spindleFlags = ctx.spindleFlags.load();
    s.motionFlags = ctx.motionFlags.load();
    s.metric = ctx.metric.load() != 0;
    s.linearFeed = ctx.linearFeed.load();
    s.spindleSpeed = ctx.spindleSpeed.load();
    s.limitMask = ctx.limitMask.load();
    s.negLimitMask = ctx.negLimitMask.load();
    s.stopCode = ctx.stopCode.load();
    s.line = ctx.line.load();
    s.pass = ctx.pass.load();
    s.inSubprogram = ctx.inSubprogram.load();
    s.currentTool = ctx.currentTool.load();
    s.activeSystem = ctx.activeSystem.load();
    s.partsCount = ctx.partsCount.load();
    s.lastPartEnd = ctx.lastPartEnd.load();
    s.runStartTime = ctx.runStartTime.load();
}

void copy_configuration(const ControlContext& ctx, ControlLiveStatus& s) {
    s.axisCount = ctx.axisCount;
    std::copy(std::begin(ctx.axisLetters), std::end(ctx.axisLetters), s.axisLetters);
    // The axis records are made by ctl_init, before any thread reads them;
    // their letters are never written again.
    for (int i = 0; ctx.axes && i < ctx.axisCount && i < 4; ++i) s.axisIds[i] = ctx.axes[i].letter;
    s.rapidFeed = ctx.rapidFeed;
    s.maxFeed = ctx.maxFeed;
    s.minFeed = ctx.minFeed;
    s.minDist = ctx.minDist;
    s.dpi = ctx.dpi;
    s.maxSpindleSpeed = ctx.maxSpindleSpeed;
    s.minSpindleSpeed = ctx.minSpindleSpeed;
    s.coordSystemCount = ctx.coordSystemCount;
    std::copy(std::begin(ctx.quadrantAxes), std::end(ctx.quadrantAxes), s.quadrantAxes.begin());
    std::copy(std::begin(ctx.quadrantNeg), std::end(ctx.quadrantNeg), s.quadrantNeg.begin());
    s.feedOverride = ctx.feedOverride;
    s.spindleOverride = ctx.spindleOverride;
    s.jogOverride = ctx.jogOverride;
}

}  // namespace

// Axes beyond axisCount stay 0, and no more than four are read whatever the count says.
AxisVector ControlStatus::Positions() const {
    AxisVector p{};
    for (int i = 0; i < 4 && i < axisCount; ++i) p[i] = axes[i].position;
    return p;
}

// Takes no position lock, so it does not wait for the threads that write positions; use ctl_status
// when those are needed.
ControlLiveStatus ctl_live_status(const ControlContext* ctx) {
    ControlLiveStatus s;
    if (!ctx) return s;
    copy_live(*ctx, s);
    copy_configuration(*ctx, s);
    return s;
}

ControlStatus ctl_status(const ControlContext* ctx) {
    ControlStatus s;
    if (!ctx) return s;
    copy_live(*ctx, s);
    copy_configuration(*ctx, s);
    // The positions and offsets are written under the position lock by the
    // readout thread and the run thread.
    std::lock_guard lock(ctl_position_lock());
    // The lock is held until the return, so the positions, shift and offsets copied from here on
    // belong to one state. The loop also copes with a context whose axis records do not exist yet.
    for (int i = 0; ctx->axes && i < ctx->axisCount && i < 4; ++i) {
        const AxisState& a = ctx->axes[i];
        s.axes[i] = {a.letter, a.position, a.stroke, a.softLimitNeg, a.softLimitPos, a.homeNegative != 0};
    }
    s.positionShift = ctx->positionShift;
    s.g92Offset = ctx->g92Offset;
    s.backlash = ctx->backlash;
    s.backlashFeed = ctx->backlashFeed;
    s.workOffsets = ctx->workOffsets;
    s.continuousJog = ctx->continuousJog;
    s.jogStep = ctx->jogStep;
    return s;
}
