#include "control/panels/observers/info_values.h"

#include "control/kernel/core/command_records.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/control_status.h"
#include "control/kernel/parse/program_text.h"
#include "control/kernel/machine/queue_target.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;

// During a run the jog feed is in force only while the run is paused by the
// operator (not by the hold input) on a machine that can jog in a pause.
bool jogging_possible(const ControlContext* ctx) {
    if (!ctl_live_status(ctx).HasRunFlags(RUN_RUNNING)) return true;
    return ctl_live_status(ctx).HasRunFlags(RUN_PAUSED) && !ctl_live_status(ctx).HasRunFlags(RUN_HOLD_BUTTON) &&
           ctl_live_status(ctx).HasCapability(CAP_JOG_IN_PAUSE);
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
    return take_feed(last, ctl_live_status(ctx).linearFeed);
}

template <typename T>
bool take(T& last, T now) {
    if (last == now) return false;
    last = now;
    return true;
}

}  // namespace

double limit_to_maximum(double value, double maximum) { return value < maximum ? value : maximum; }

InfoChanges compare_info_values(ControlContext* ctx, InfoSnapshot& last) {
    InfoChanges c;
    const ProgramText* program = ctl_program(ctx);
    const int lineCount = program ? program->lineCount.load() : 0;
    c.tool = take(last.tool, ctl_live_status(ctx).currentTool);
    const bool passChanged =
        last.pass != ctl_live_status(ctx).pass || last.inSubprogram != ctl_live_status(ctx).inSubprogram;
    last.pass = ctl_live_status(ctx).pass;
    last.inSubprogram = ctl_live_status(ctx).inSubprogram;
    c.pass = passChanged;
    c.line = take(last.line, ctl_live_status(ctx).line);
    c.lineCount = take(last.lineCount, lineCount);
    c.parts = take(last.parts, ctl_live_status(ctx).partsCount);
    c.coordSystem = take(last.coordSystem, ctl_live_status(ctx).activeSystem);
    c.feed = compare_feed(ctx, last);
    c.spindle = take(last.spindle, ctl_live_status(ctx).spindleSpeed);

    const double unit = ctl_live_status(ctx).metric ? kMillimetresPerInch : 1.0;
    c.reportedFeed = limit_to_maximum(last.feed, ctl_live_status(ctx).maxFeed) * unit;
    c.reportedSpindle = limit_to_maximum(last.spindle, ctl_live_status(ctx).maxSpindleSpeed);
    c.programPath = program ? program->Path() : std::string();
    c.values = last;
    return c;
}
