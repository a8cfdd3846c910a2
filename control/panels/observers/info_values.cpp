#include "control/panels/observers/info_values.h"

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/parse/program_text.h"
#include "control/kernel/machine/queue_target.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;

// During a run the jog feed is in force only while the run is paused by the
// operator (not by the hold input) on a machine that can jog in a pause.
bool jogging_possible(const ControlContext* ctx) {
    if (!ctx->HasRunFlags(RUN_RUNNING)) return true;
    return ctx->HasRunFlags(RUN_PAUSED) && !ctx->HasRunFlags(RUN_HOLD_BUTTON) &&
           ctx->HasCapability(CAP_JOG_IN_PAUSE);
}

// A feed reading: stores it and reports whether it counts as a change.
bool take_feed(InfoSnapshot& last, double feed) {
    if (last.rapid) {
        last.rapid = 0;
        last.feed = feed;
        return true;
    }
    if (feed == last.feed) return false;
    last.feed = feed;
    return true;
}

// The node under way is read from the run thread's published copy: the
// node itself may be freed while this thread looks.
bool compare_feed(ControlContext* ctx, InfoSnapshot& last) {
    const NodeFeed node = queue_node_feed();
    if (node.running) {
        if (node.rapid) {
            if (last.rapid) return false;
            last.rapid = 1;
            return true;
        }
        return node.hasFeed && take_feed(last, node.feed);
    }
    if (!jogging_possible(ctx)) return false;
    return take_feed(last, ctx->linearFeed);
}

template <typename T>
bool take(T& last, T now) {
    if (last == now) return false;
    last = now;
    return true;
}

}  // namespace

double limit_to_maximum(double value, double maximum) {
    return value < maximum ? value : maximum;
}

InfoChanges compare_info_values(ControlContext* ctx, InfoSnapshot& last) {
    InfoChanges c;
    const ProgramText* program = ctx->program;
    const int lineCount = program ? program->lineCount.load() : 0;
    c.tool = take(last.tool, ctx->currentTool.load());
    const bool passChanged = last.pass != ctx->pass || last.inSubprogram != ctx->inSubprogram;
    last.pass = ctx->pass;
    last.inSubprogram = ctx->inSubprogram;
    c.pass = passChanged;
    c.line = take(last.line, ctx->line.load());
    c.lineCount = take(last.lineCount, lineCount);
    c.parts = take(last.parts, ctx->partsCount.load());
    c.coordSystem = take(last.coordSystem, ctx->activeSystem.load());
    c.feed = compare_feed(ctx, last);
    c.spindle = take(last.spindle, ctx->spindleSpeed.load());

    const double unit = ctx->metric ? kMillimetresPerInch : 1.0;
    c.reportedFeed = limit_to_maximum(last.feed, ctx->maxFeed) * unit;
    c.reportedSpindle = limit_to_maximum(last.spindle, ctx->maxSpindleSpeed);
    c.programPath = program ? program->Path() : std::string();
    c.values = last;
    return c;
}
