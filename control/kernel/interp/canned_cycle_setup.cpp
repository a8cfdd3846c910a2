// The interpreter's part of a canned cycle: the cycle's modal words and
// levels, the rapid over the hole and the one record per hole block.
#include "control/kernel/interp/canned_cycles.h"
#include "control/kernel/interp/coord_transforms.h"
#include "control/kernel/interp/interp_block_state.h"
#include "control/kernel/core/interp_errors.h"

namespace {

constexpr uint8_t kZBit = 0x4;

// Numbers between the listed kinds, such as 10 and 11, are refused and end as IERR_UNKNOWN_CODE in
// interp_canned_cycle.
bool valid_kind(int32_t kind) {
    switch (kind) {
    case 0:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 12:
    case 13: return true;
    default: return false;
    }
}

bool incremental_mode(const InterpreterContext* ctx) { return ctx->parse->groups[3] == 0; }

// L, else the third centre word (taken from the block), else 1.
int32_t repeat_count(InterpreterContext* ctx) {
    if (has(ctx, 'L')) return word_int(take(ctx, 'L'));
    ParseContext* parse = ctx->parse;
    if (parse->centreMask & kZBit) {
        parse->centreMask &= static_cast<uint8_t>(~kZBit);
        return word_int(parse->centre[2]);
    }
    return 1;
}

// Cycle words are modal: the first block must bring R and Z, later ones may give just a new hole
// position and reuse the stored levels. The order matters, since the R level is set beside the
// initial level and an incremental bottom is measured from the R level.
int32_t run_cycle_block(InterpreterContext* ctx, BlockList* out, int32_t kind) {
    if (has(ctx, 'P')) interp_set_cycle_dwell(ctx, take(ctx, 'P'));
    const int32_t repeat = repeat_count(ctx);
    if (has(ctx, 'Q')) interp_set_cycle_peck(ctx, to_inch(ctx, take(ctx, 'Q')));
    const bool first = ctx->cycle.kind == 0;
    if (first) interp_set_cycle_initial(ctx, ctx->blockStart[2]);
    ctx->cycle.kind = kind;
    if (has(ctx, 'R'))
        interp_cycle_set_r_level(ctx, take(ctx, 'R'), 2);
    else if (first)
        return IERR_CYCLE_NEEDS_R;

    AxisPoint end{};
    parse_get_end_point(ctx->parse, end);
    if (end.mask & kZBit)
        interp_cycle_take_bottom(ctx, end, 2, true);
    else if (first)
        return IERR_CYCLE_NEEDS_Z;
    // A block without axis words has updated the stored words and drills nothing.
    if (!end.mask) return 0;

    AxisPoint hole = end;
    // The third axis is the depth and not part of the hole's position. A block with Z alone leaves
    // an empty mask, so there is no rapid but still a cycle record.
    hole.mask &= static_cast<uint8_t>(~kZBit);
    if (int32_t e = interp_cycle_position_over_hole(ctx, hole, out)) return e;
    // A repeat count of 0 moves over the hole without drilling it.
    if (repeat <= 0) return 0;
    const bool returnInitial = ctx->parse->groups[10] == 0;
    return interp_append(out, block_new_canned_cycle(kind, returnInitial, hole, ctx->blockStart, repeat, ctx->feed));
}

}  // namespace

// The raw word is wrapped in a point with one axis so that it gets the units, offsets and scaling
// of any program value. It must not be converted to inches beforehand, as Q is.
void interp_cycle_set_r_level(InterpreterContext* ctx, double word, int axis) {
    AxisPoint r{};
    r.v[axis] = word;
    r.mask = static_cast<uint8_t>(1u << axis);
    point_set_kind(r, incremental_mode(ctx) ? POINT_INCREMENTAL : POINT_ABSOLUTE);
    Point4 reference = ctx->blockStart;
    reference[axis] = ctx->cycle.initialLevel;
    interp_program_to_machine(ctx, r, &reference);
    interp_set_cycle_r(ctx, r.v[axis]);
}

void interp_cycle_take_bottom(InterpreterContext* ctx, const AxisPoint& end, int axis, bool depthFromR) {
    const auto bit = static_cast<uint8_t>(1u << axis);
    // The R level is already a machine value, so the depth gets units and scale but no offsets.
    // With R level 0.1 and depth -0.6 the bottom is -0.5; a scale factor of 2 makes it 0.1 - 1.2 =
    // -1.1.
    if (depthFromR && point_kind(end) == POINT_INCREMENTAL) {
        double depth = to_inch(ctx, end.v[axis]);
        if ((ctx->transformFlags & TRANSFORM_SCALING) && (interp_scaled_axes(ctx) & bit))
            depth *= interp_scale_factor(ctx, axis);
        interp_set_cycle_bottom(ctx, ctx->cycle.rLevel + depth);
        return;
    }
    AxisPoint level = end;
    // The other words are masked out because polar and rotation remember each point they convert;
    // the hole's own words are converted later, by interp_cycle_position_over_hole.
    level.mask = bit;
    interp_program_to_machine(ctx, level, &ctx->blockStart);
    interp_set_cycle_bottom(ctx, level.v[axis]);
}

int32_t interp_cycle_position_over_hole(InterpreterContext* ctx, const AxisPoint& hole, BlockList* out) {
    if (!hole.mask) return 0;
    // Converts a copy, so the caller's hole keeps its program values for the cycle record. Axes
    // without a word are filled from the machine position.
    AxisPoint target = hole;
    interp_program_to_machine(ctx, target, &ctx->machinePosition);
    if (int32_t e = interp_append(out, block_new_rapid(target, ctx->blockStart))) return e;
    interp_set_machine_position_masked(ctx, target);
    return 0;
}

int32_t interp_canned_cycle(InterpreterContext* ctx, BlockList* out) {
    ParseContext* parse = ctx->parse;
    const bool cycleWord = parse_has_group(parse, 9);
    // A motion word without a cycle word ends the cycle. With neither, the modal group 9 value
    // still applies and the block drills another hole.
    if (parse_has_group(parse, 1) && !cycleWord) {
        interp_cycle_cancel(ctx);
        return 0;
    }
    const int32_t kind = parse->groups[9];
    if (!valid_kind(kind)) return IERR_UNKNOWN_CODE;
    if (kind == 0) {
        if (cycleWord && ctx->cycle.kind != 0) interp_cycle_cancel(ctx);
        return 0;
    }
    return run_cycle_block(ctx, out, kind);
}
