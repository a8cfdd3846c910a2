/*
 * Computes the feed and spindle texts with overrides and limits applied, and remembers the raw
 * inputs. FeedText and SpindleText store what they were given, and OnRefresh makes a new text when
 * the override differs from the one last used. One lock covers the remembered values; the private
 * helpers expect it to be held.
 */
#include "control/panels/status_strip/status_model.h"

#include <algorithm>
#include <cstdio>

#include "control/kernel/core/control_context.h"
#include "control/panels/observers/info_values.h"

namespace {

std::string one_decimal(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1lf", v);
    return text;
}

}  // namespace

double MachineStatusModel::FeedFactor(const ControlContext* ctx) {
    return ctx->HasRunFlags(RUN_OVERRIDES_ENABLED) ? ctx->feedOverride : 1.0;
}

std::string MachineStatusModel::FeedMoveText(ControlContext* ctx, double feed) {
    const double factor = FeedFactor(ctx);
    // The raw feed is kept so that overrides do not compound: 30 at 0.5 shows 15.0, and at 1.0
    // shows 30.0.
    lastFeed_ = feed;
    lastFeedFactor_ = factor;
    lastWasFeedMove_ = true;
    const double unit = ctx->metric ? 25.4 : 1.0;
    return one_decimal(limit_to_maximum(feed * factor, ctx->maxFeed * unit));
}

std::string MachineStatusModel::FeedText(ControlContext* ctx, double feed, int rapid) {
    std::lock_guard guard(lock_);
    if (rapid) {
        const double value = ctx->rapidFeed * (ctx->metric ? 25.4 : 1.0);
        lastFeed_ = value;
        // The feed override acts on rapids only with the rapid-override switch.
        if (!ctx->HasRunFlags(RUN_RAPID_OVERRIDE)) {
            // Stops OnRefresh from applying a later feed override to this rapid.
            lastWasFeedMove_ = false;
            return one_decimal(value);
        }
        feed = value;
    }
    return FeedMoveText(ctx, feed);
}

std::string MachineStatusModel::SpindleTextLocked(ControlContext* ctx, double speed) {
    lastSpindle_ = speed;
    lastSpindleOverride_ = ctx->spindleOverride;
    // The fraction is cut off, not rounded, before the limits apply.
    const int n = static_cast<int>(speed * ctx->spindleOverride);
    const int minimum = static_cast<int>(ctx->minSpindleSpeed);
    const int maximum = static_cast<int>(ctx->maxSpindleSpeed);
    const int shown = n < minimum ? minimum : std::min(n, maximum);
    return std::to_string(shown);
}

std::string MachineStatusModel::SpindleText(ControlContext* ctx, double speed) {
    std::lock_guard guard(lock_);
    return SpindleTextLocked(ctx, speed);
}

MachineStatusModel::Refresh MachineStatusModel::OnRefresh(ControlContext* ctx) {
    std::lock_guard guard(lock_);
    Refresh r;
    if (lastWasFeedMove_ && FeedFactor(ctx) != lastFeedFactor_) r.feed = FeedMoveText(ctx, lastFeed_);
    // The locked variant is needed here, as the mutex is not recursive.
    if (ctx->spindleOverride != lastSpindleOverride_) r.spindle = SpindleTextLocked(ctx, lastSpindle_);
    return r;
}
