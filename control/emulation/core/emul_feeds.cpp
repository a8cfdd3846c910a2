/*
 * Converts the controller's feed from inches to millimetres when the context is metric, and scales
 * a given value by the override during an unpaused run.
 */
#include "control/emulation/core/emul_feeds.h"

#include "control/kernel/core/control_context.h"

namespace emul {

double commanded_feed(const ControlContext* ctx) {
    if (!ctx) return 0;
    const double feed = ctx->linearFeed.load();
    return ctx->metric.load() ? feed * 25.4 : feed;
}

double feed_with_override(const ControlContext* ctx, double value) {
    if (!ctx || !ctx->HasRunFlags(RUN_RUNNING) || ctx->HasRunFlags(RUN_PAUSED)) return 0;
    return value * ctx->feedOverride.load();
}

}  // namespace emul
