/*
 * Builds, resets and frees the interpreter's context, and holds the small setters and lookups
 * through which the block steps change and read it. Creation links a parse context with the new
 * interpreter and then runs the reset, which starts from default state but carries tables,
 * callbacks and machine set-up over. Several setters store a value together with a mark that it
 * was given, so that a step can tell a missing word from a zero. Lookups of offsets and tool
 * lengths answer zero for entries that do not exist.
 */
#include "control/kernel/interp/interp_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "control/kernel/core/geometry.h"
#include "control/kernel/core/interp_errors.h"

// On success the context owns the parse context, which interp_destroy frees. On a null return the
// caller still owns it. Both tables get at least one entry, even for sizes of zero or less.
InterpreterContext* interp_create(ParseContext* parse, const CodeTable* table, int maxSubDepth, int maxSubs) {
    if (!parse) return nullptr;
    auto* ctx = new (std::nothrow) InterpreterContext{};
    if (!ctx) return nullptr;
    try {
        ctx->sub.stack.resize(static_cast<std::size_t>(std::max(maxSubDepth, 1)));
        ctx->sub.labels.resize(static_cast<std::size_t>(std::max(maxSubs, 1)));
    } catch (const std::bad_alloc&) {
        delete ctx;
        return nullptr;
    }
    ctx->parse = parse;
    ctx->codeTable = table;
    // The parser now holds addresses inside this context, so the context must stay at the same
    // place in memory for as long as the parser is used.
    parse->blockSwitches = BlockSwitches{&ctx->sub.pass, &ctx->flags};
    interp_reset(ctx);
    return ctx;
}

// Fills a fresh context and assigns it into the existing object, which keeps the addresses held by
// the parser valid. Whatever is not copied below returns to its initial value, among it the
// machine position, the feed, the flags and the default scale factors.
void interp_reset(InterpreterContext* ctx) {
    if (!ctx) return;
    InterpreterContext fresh;
    // What survives a reset.
    fresh.parse = ctx->parse;
    fresh.codeTable = ctx->codeTable;
    fresh.sub.stack = std::move(ctx->sub.stack);
    fresh.sub.labels = std::move(ctx->sub.labels);
    fresh.workSystems = std::move(ctx->workSystems);
    // At least one work system must exist, so that index 0 can be used.
    if (fresh.workSystems.empty()) fresh.workSystems.assign(1, Point4{});
    fresh.offsetRegisters = ctx->offsetRegisters;
    fresh.negativeRegisters = ctx->negativeRegisters;
    fresh.toolLengths = std::move(ctx->toolLengths);
    fresh.diameterOffsets = std::move(ctx->diameterOffsets);
    fresh.actions = ctx->actions;
    fresh.arcValidator = ctx->arcValidator;
    fresh.cannedCycle = ctx->cannedCycle;
    fresh.axisCount = ctx->axisCount;
    fresh.axisMask = ctx->axisMask;
    fresh.defaultOutputBase = ctx->defaultOutputBase;
    fresh.defaultSkipInput = ctx->defaultSkipInput;
    fresh.toolLengthAxes = ctx->toolLengthAxes;
    fresh.vectorToolOffsets = ctx->vectorToolOffsets;
    *ctx = std::move(fresh);
    // The parser's modal groups are set back as well, so that they match the fresh context.
    int32_t defaults[kGroupCount];
    parse_group_defaults(defaults);
    if (ctx->parse) parse_apply_group_defaults(ctx->parse, defaults);
}

// Frees the parse context too, so the caller must neither use nor free it afterwards. Null is
// accepted.
void interp_destroy(InterpreterContext* ctx) {
    if (!ctx) return;
    parse_context_free(ctx->parse);
    delete ctx;
}

void interp_set_machine_position_masked(InterpreterContext* c, const AxisPoint& p) {
    for (int k = 0; k < 4; ++k)
        if (p.mask & (1u << k)) c->machinePosition[k] = p.v[k];
}

// The count is held to 0..4 and the mask gets one bit per axis: 3 axes give 7.
void interp_set_axis_count(InterpreterContext* c, int count) {
    c->axisCount = std::clamp(count, 0, 4);
    c->axisMask = static_cast<uint8_t>((1u << c->axisCount) - 1);
}

int32_t interp_set_feed(InterpreterContext* c, double feed) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // On an error the old feed stays.
    if (!(feed > 0.0) || !std::isfinite(feed)) return IERR_INVALID_FEED;
    c->feed = feed;
    return 0;
}

int32_t interp_set_arc_resolution(InterpreterContext* c, double resolution) {
    // Zero, NaN and infinities are refused and the old value stays; a negative value is accepted.
    if (resolution == 0.0 || !std::isfinite(resolution)) return IERR_ARC_RESOLUTION;
    c->arcResolution = resolution;
    return 0;
}

void interp_set_line_text(InterpreterContext* c, const char* text, int32_t line) {
    block_text_copy(c->lineText, text);
    c->currentLine = line;
}

// The mark lets interp_cutter_comp_group accept register 0 as given, while a start without any D
// so far is an error.
void interp_set_comp_register(InterpreterContext* c, int32_t reg) {
    c->compRegister = reg;
    c->compRegisterGiven = true;
}

void interp_set_length_register(InterpreterContext* c, int32_t reg) {
    c->lengthRegister = reg;
    c->lengthRegisterGiven = true;
}

void interp_set_default_scale(InterpreterContext* c, const double factors[4]) {
    for (int k = 0; k < 4; ++k) c->scaling.defaults[k] = factors[k];
}

// Negative indexes read the second table at their magnitude, so -3 reads its entry 3. The index is
// widened before the sign change because the smallest 32-bit integer has no positive counterpart.
double interp_get_offset_register(const InterpreterContext* c, int32_t index) {
    const std::vector<double>* table = index >= 0 ? c->offsetRegisters : c->negativeRegisters;
    const long long at = index >= 0 ? index : -static_cast<long long>(index);
    if (!table || at >= static_cast<long long>(table->size())) return 0.0;
    return (*table)[static_cast<std::size_t>(at)];
}

double interp_tool_length(const InterpreterContext* c, int32_t tool) {
    if (tool < 0 || tool >= static_cast<int32_t>(c->toolLengths.size())) return 0.0;
    // The length is the third component of the tool's entry; the lathe path uses the other
    // components too.
    return c->toolLengths[static_cast<std::size_t>(tool)][2];
}

double interp_length_register_value(const InterpreterContext* c, int32_t index) {
    // Undoes the complement used for tools: -1 is tool 0 and -6 is tool 5. Adding 1 before
    // negating keeps even the smallest integer in range.
    if (index < 0) return interp_tool_length(c, -(index + 1));
    return interp_get_offset_register(c, index);
}

// Only the pointer is kept, so the list must outlive its use by the context.
void interp_set_action_list(InterpreterContext* c, const std::vector<ActionEntry>* actions) { c->actions = actions; }

ActionFunction interp_find_action(const InterpreterContext* c, int32_t hookGroup, int32_t code) {
    if (!c->actions) return nullptr;
    for (const ActionEntry& e : *c->actions) {
        // An entry may name the hook group itself or a number 10 lower, so group 1 also matches
        // hook group 11. The first match that has a function wins.
        const bool group = e.group + 10 == hookGroup || e.group == hookGroup;
        if (group && e.code == code && e.function) return e.function;
    }
    return nullptr;
}

// Axes given now replace their old values and the others keep theirs, so the mask grows over
// several calls.
void interp_merge_intermediate(InterpreterContext* c, const AxisPoint& p) {
    for (int k = 0; k < 4; ++k)
        if (p.mask & (1u << k)) c->intermediate.v[k] = p.v[k];
    c->intermediate.mask |= p.mask;
}

void interp_set_reference_tolerance(InterpreterContext* c, double tolerance) {
    c->referenceTolerance = std::fabs(tolerance);
}

void interp_set_mfunction(InterpreterContext* c, int bit, bool on) {
    if (bit >= 0 && bit < 512) c->outputMirror.Set(bit, on);
}

// Sets the context and the parser's modal group together, so that both agree; unlike units_group
// it appends no block.
void interp_set_units(InterpreterContext* c, int32_t metric) {
    c->metric = metric ? 1 : 0;
    if (c->parse) c->parse->groups[6] = c->metric;
}

void interp_set_work_systems(InterpreterContext* c, const std::vector<Point4>& systems) {
    // An empty list becomes a single zero offset, and a current index past the new end falls back
    // to 0.
    c->workSystems = systems.empty() ? std::vector<Point4>(1, Point4{}) : systems;
    if (c->currentSystem >= static_cast<int32_t>(c->workSystems.size())) c->currentSystem = 0;
}

// Clears the marks of the cycle words but leaves their numbers in place. With kind at 0,
// first_set_groups no longer calls the cycle step for blocks without a group-9 word.
void interp_cycle_cancel(InterpreterContext* c) {
    if (c->parse) c->parse->groups[9] = 0;
    c->cycle.words &=
        static_cast<uint8_t>(~(CYCLE_P_SET | CYCLE_Q_SET | CYCLE_R_SET | CYCLE_INITIAL_SET | CYCLE_BOTTOM_SET));
    c->cycle.kind = 0;
}

// Like the setters below, this marks the word as given, so that a dwell of 0 differs from none;
// interp_cycle_cancel removes the marks.
void interp_set_cycle_dwell(InterpreterContext* c, double p) {
    c->cycle.dwell = p;
    c->cycle.words |= CYCLE_P_SET;
}

void interp_set_cycle_peck(InterpreterContext* c, double q) {
    c->cycle.peck = q;
    c->cycle.words |= CYCLE_Q_SET;
}

void interp_set_cycle_r(InterpreterContext* c, double r) {
    c->cycle.rLevel = r;
    c->cycle.words |= CYCLE_R_SET;
}

void interp_set_cycle_initial(InterpreterContext* c, double level) {
    c->cycle.initialLevel = level;
    c->cycle.words |= CYCLE_INITIAL_SET;
}

void interp_set_cycle_bottom(InterpreterContext* c, double level) {
    c->cycle.bottom = level;
    c->cycle.words |= CYCLE_BOTTOM_SET;
}

void ctl_mark_axes_changed(ControlContext* ctx, uint8_t axisMask) {
    if (!ctx || !ctx->axes) return;
    // The loop stops at 8 because the mask has only eight bits. Flags are only raised here, and
    // axes outside the mask keep theirs.
    for (int k = 0; k < ctx->axisCount && k < 8; ++k)
        if (axisMask & (1u << k)) ctx->axes[k].changed = 1;
}
