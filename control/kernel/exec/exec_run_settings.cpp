// Run preparation of the engine (also called when a run ends): the tables
// in force, a fresh interpreter that starts from the machine's state, and
// empty lists.
#include <cmath>
#include <vector>

#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/exec/comp_stage.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/data_output_files.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/parse/parse_context.h"
#include "control/kernel/machine/sound_thread.h"

namespace {

// The two tool tables cover tool numbers 0 to 99. A tool numbered 100 or higher gets no entry,
// however many tools the context reports.
constexpr int kRunToolTableSize = 100;
// This output is consulted only when output 0 is on, to tell the two spindle directions apart.
constexpr int kReverseOutput = 8;

// Entries past the machine's axis count stay 0, so a three-axis machine gives a fourth coordinate
// of 0.
Point4 machine_positions(const ControlContext* ctx) {
    Point4 p{};
    for (int k = 0; k < ctx->axisCount && k < 4; ++k) p[k] = ctx->axes[k].position;
    return p;
}

// A tool's length point with the tool-length axes negated, as the
// interpreter keeps it.
Point4 interp_length_point(ControlContext* ctx, int tool) {
    double values[4];
    ctl_tool_length_point(ctx, tool, values);
    Point4 p{values[0], values[1], values[2], values[3]};
    // Bit k stands for axis k: a mask of 4 negates p[2] alone.
    const int axes = ctl_tool_length_axes();
    for (int k = 0; k < 4; ++k)
        if (axes & (1 << k)) p[k] = -p[k];
    return p;
}

// Must run before give_offsets, which checks the active system against the size of the work-system
// table filled here.
void give_machine_state(ExecEngine* e) {
    ControlContext* ctx = e->ctx;
    InterpreterContext* in = e->interp;
    // One zero system is put in first, so that index 0 exists even when the context has no work
    // offsets.
    in->workSystems.assign(1, Point4{});
    if (!ctx->workOffsets.empty()) in->workSystems.assign(ctx->workOffsets.begin(), ctx->workOffsets.end());
    interp_set_axis_count(in, ctx->axisCount);
    interp_set_action_list(in, &ctx->actions);
    // A nonzero result for the context's factor leads to a second call with -1.0 in its place.
    if (interp_set_arc_resolution(in, ctx->defaultLFactor)) interp_set_arc_resolution(in, -1.0);
    interp_set_feed(in, ctx->defaultRunFeed);
    const double scale[4] = {1.0, 1.0, 1.0, 1.0};
    interp_set_default_scale(in, scale);
    const Point4 here = machine_positions(ctx);
    // Both points start at the machine's real position, so that the first block begins where the
    // axes stand and not at the program's origin.
    in->blockStart = here;
    in->machinePosition = here;
    interp_set_mode59(in, ctx->HasCapability(CAP_MODE_FLAG) ? 1 : 0);
    interp_set_units(in, ctx->metric == 1 ? 1 : 0);
    parse_set_arc_center_mode(e->parse, ctx->HasRunFlags(RUN_ARC_CENTERS_ABSOLUTE) ? 1 : 0);
}

void give_offsets(ExecEngine* e) {
    ControlContext* ctx = e->ctx;
    InterpreterContext* in = e->interp;
    // The registers stay in the context and the interpreter only points at them, so the context
    // must outlive this use.
    in->offsetRegisters = &ctx->toolOffsets;
    const int system = ctx->activeSystem;
    // An index outside the table falls back to system 0: with six systems, 5 is kept, while 6 and
    // -1 become 0.
    in->currentSystem = system >= 0 && system < static_cast<int>(in->workSystems.size()) ? system : 0;
    in->totalOffset = ctx->positionShift;
    in->g92Shift = ctx->g92Offset;
}

void give_tool_tables(ExecEngine* e) {
    ControlContext* ctx = e->ctx;
    InterpreterContext* in = e->interp;
    const int count = ctl_tool_count(ctx);
    // The full count is kept here even when it exceeds the table size, so it must not serve alone
    // as a bound for the two tables below.
    in->toolCount = count;
    in->toolLengthAxes = static_cast<uint8_t>(ctl_max_axes());
    const bool lathe = kernel_services().latheDialect;
    in->vectorToolOffsets = lathe;
    if (lathe) {
        in->defaultOutputBase = 4;
        in->defaultSkipInput = 5;
    }
    // Both tables are rewritten whole, so that no value of an earlier preparation survives for a
    // tool that has since gone.
    in->toolLengths.assign(kRunToolTableSize, Point4{});
    in->diameterOffsets.assign(kRunToolTableSize, 0.0);
    // Starts at 1, so tool 0 keeps a zero length, while the diameter loop below fills entry 0 too.
    // With 120 tools both loops end at 99.
    for (int t = 1; t <= count && t < kRunToolTableSize; ++t) in->toolLengths[t] = interp_length_point(ctx, t);
    for (int t = 0; t <= count && t < kRunToolTableSize; ++t) in->diameterOffsets[t] = ctl_tool_diameter_offset(ctx, t);
}

void give_run_flags(ExecEngine* e) {
    ControlContext* ctx = e->ctx;
    InterpreterContext* in = e->interp;
    // Built from zero and then assigned whole, so that a switch turned off since the last run is
    // cleared in the interpreter as well.
    uint8_t flags = 0;
    if (ctx->HasRunFlags(RUN_VERIFY)) flags |= 0x1;
    if (ctx->HasRunFlags(RUN_HOMED)) flags |= INTERP_REFERENCE_SET;
    if (ctx->HasRunFlags(RUN_OPTIONAL_SKIP)) flags |= INTERP_OPTIONAL_SKIP;
    if (ctx->HasRunFlags(RUN_OPTIONAL_STOP)) flags |= INTERP_OPTIONAL_STOP;
    in->flags = flags;
    in->sub.startLine = ctx->startLine;
    // Must come after empty_lists, which zeroes the engine flags and would wipe this bit. A start
    // line of 0 or less reads from the top without skipping.
    if (ctx->startLine > 0) e->flags |= ENGINE_SKIPPING;
    interp_set_reference_tolerance(in, std::fabs(ctx->refPointTol));
    in->partRadius = ctx->partRadius;
}

void give_tool_and_spindle(ExecEngine* e) {
    ControlContext* ctx = e->ctx;
    InterpreterContext* in = e->interp;
    in->currentTool = ctx->currentTool;
    // A verify run works with a zero tool length.
    in->toolLength = ctx->HasRunFlags(RUN_VERIFY) ? Point4{} : interp_length_point(ctx, ctx->currentTool);
    in->toolLengthMode = 3;
    in->outputMirror = ctx->outputs;
    // The direction is read back from the outputs: 0 when the spindle mode is nonzero or output 0
    // is off, 2 when the reverse output is valid and on as well, otherwise 1.
    if (ctx->spindleMode != 0 || !ctl_output_is_on(ctx, 0))
        in->spindleDirection = 0;
    else if (ctl_function_valid(ctx, kReverseOutput) && ctl_output_is_on(ctx, kReverseOutput))
        in->spindleDirection = 2;
    else
        in->spindleDirection = 1;
    const bool homed = (ctx->spindleFlags & SPINDLE_HOMED) != 0;
    interp_set_spindle_locked(in, ctx->spindleMode == 1);
    interp_set_spindle_homed(in, homed);
    double angle = 0;
    // The angle is handed over only when the spindle is homed and the reading succeeds; otherwise
    // the interpreter keeps what its reset left.
    if (homed && ctl_read_spindle_angle(ctx, &angle)) interp_set_spindle_angle(in, angle);
}

void empty_lists(ExecEngine* e) {
    if (e->errors) error_list_clear(e->errors);
    exec_free_lists(e);
    e->flags = 0;
    e->positioning = false;
    e->stallWarned = false;
    e->deferredType = 0;
    e->deferredCode = 0;
    exec_reset_stall_breaker();
}

}  // namespace

// The order matters. The interpreter is reset before the give_ functions write to it, and the
// engine's flags are cleared before give_run_flags sets the skipping bit. Without an engine,
// context or interpreter nothing is done.
void exec_load_interp_settings(ExecEngine* e) {
    if (!e || !e->ctx || !e->interp) return;
    ControlContext* ctx = e->ctx;
    e->handlers = ctx->handlers;
    e->transforms = ctx->transforms;
    comp_reset();
    tool_change_forget();
    // Run preparation and the end of every run: what a program opened or
    // started (data output files, a sound) does not outlive its run.
    data_files_close_all(ctx);
    sound_stop(true);
    interp_reset(e->interp);
    give_machine_state(e);
    empty_lists(e);
    delete ctx->errorRecord;  // the context owns it; a run stopped otherwise left it behind
    // Cleared at once, because the next preparation deletes this pointer again.
    ctx->errorRecord = nullptr;
    give_offsets(e);
    give_tool_tables(e);
    give_run_flags(e);
    give_tool_and_spindle(e);
    for (int k = 0; k < 4; ++k) {
        // Axes the machine does not have get default limits, so that no limits of an earlier setup
        // remain in the four entries.
        const bool known = k < ctx->axisCount && ctx->axes;
        e->axisLimits[k] = known ? AxisLimits{ctx->axes[k].softLimitNeg, ctx->axes[k].softLimitPos} : AxisLimits{};
    }
    comp_set_depth(1);
}
