/*
 * Keeps the words of an NC block in a ParseContext as values with presence bits, and hands them
 * back as addresses, groups and axis points. The word setters check the index, store the value and
 * set its bit; parse_reset drops the bits but not the values, so a stored value belongs to the
 * current block only while its bit is set. Macro variables share the context and survive the
 * reset.
 */
#include "control/kernel/parse/parse_context.h"

#include <cmath>
#include <new>

#include "control/kernel/core/interp_errors.h"

namespace {

// Indexed by group number. Entry 3 is 1, which parse_get_end_point takes as absolute distance
// mode.
constexpr int32_t kGroupDefaults[kGroupCount] = {-1, 1, 0, 1, -1, 0, -1, 0, 0, 0, 0, 0, 2, 0, -1, 3, 0, 0};

// The checks of the second group set: 0 stores the value, 2048 means the
// check handled the word itself, anything else is an error.
int32_t check_group2(ParseContext* ctx, int group, int32_t value) {
    switch (group) {
    case GROUP2_HOOKS_A:
    case GROUP2_HOOKS_B: {
        const uint32_t bit = 1u << group;
        // The first hook word of a block drops the mask left from an earlier block, and later
        // words add to it: values 3 and 5 in one block give 0x28.
        if (!(ctx->hookMaskStarted & bit)) {
            ctx->groups2[group] = 0;
            ctx->hookMaskStarted |= bit;
        }
        if (value >= 0 && value < 32) ctx->groups2[group] |= static_cast<int32_t>(1u << value);
        ctx->group2Present |= bit;
        return IERR_CHECK_HANDLED;
    }
    case 14:
    case 15: {
        const double n = std::trunc(value + 0.5);
        if (n < 0 || n > 31) return IERR_UNKNOWN_ADDRESS;
        // Both groups work on the same switchBits: value 4 sets 0x10 through group 14 and clears
        // it through group 15. Returning 0 lets the caller store the plain value as well.
        const uint32_t bit = 1u << static_cast<int>(n);
        if (group == 14)
            ctx->switchBits |= bit;
        else
            ctx->switchBits &= ~bit;
        return 0;
    }
    default: return 0;
    }
}

}  // namespace

// Also turns away the -1 that read_macro_digits gives for missing digits and the 1000000 it caps
// long numbers at.
bool macro_number_valid(long number) { return (number >= 100 && number <= 149) || (number >= 500 && number <= 531); }

ParseContext* parse_context_create() { return new (std::nothrow) ParseContext{}; }

void parse_context_free(ParseContext* ctx) { delete ctx; }

void parse_reset(ParseContext* ctx) {
    ctx->blockFlags &= static_cast<uint8_t>(~BLOCK_SKIPPED);
    ctx->groupPresent = ctx->group2Present = ctx->addressPresent = 0;
    ctx->axisMask = ctx->incrementalMask = ctx->centreMask = 0;
    // placeholder
    ctx->hookMaskStarted = 0;
}

int32_t parse_set_address(ParseContext* ctx, int letter, double value) {
    if (letter < 0 || letter >= kAddressCount) return IERR_UNKNOWN_ADDRESS;
    ctx->address[letter] = value;
    ctx->addressPresent |= 1u << letter;
    return 0;
}

double parse_address(const ParseContext* ctx, int letter) {
    return letter >= 0 && letter < kAddressCount ? ctx->address[letter] : 0.0;
}

// Only the presence bit goes; parse_address still returns the value afterwards.
double parse_take_address(ParseContext* ctx, int letter) {
    if (letter < 0 || letter >= kAddressCount) return 0.0;
    ctx->addressPresent &= ~(1u << letter);
    return ctx->address[letter];
}

int32_t parse_set_group(ParseContext* ctx, int group, int32_t value) {
    if (group < 0 || group >= kGroupCount) return IERR_UNKNOWN_GROUP;
    ctx->groups[group] = value;
    ctx->groupPresent |= 1u << group;
    return 0;
}

void parse_clear_group(ParseContext* ctx, int group) {
    if (group >= 0 && group < kGroupCount) ctx->groupPresent &= ~(1u << group);
}

int32_t parse_set_group2(ParseContext* ctx, int group, int32_t value) {
    if (group < 0 || group >= kGroup2Count) return IERR_UNKNOWN_GROUP;
    const int32_t check = check_group2(ctx, group, value);
    // Must come before the store below, which would overwrite the mask just built with the raw
    // word value.
    if (check == IERR_CHECK_HANDLED) return 0;
    // A result inside the warning range does not stop the value from being stored.
    if (check != 0 && (check < IERR_WARNING_FIRST || check > IERR_WARNING_LAST)) return check;
    ctx->groups2[group] = value;
    ctx->group2Present |= 1u << group;
    return 0;
}

void parse_clear_group2(ParseContext* ctx, int group) {
    if (group >= 0 && group < kGroup2Count) ctx->group2Present &= ~(1u << group);
}

int32_t parse_set_axis_word(ParseContext* ctx, int axis, double value) {
    if (axis < 0 || axis > 3) return IERR_UNKNOWN_ADDRESS;
    ctx->axis[axis] = value;
    ctx->axisMask |= static_cast<uint8_t>(1u << axis);
    // The last word for an axis decides: an absolute word after an incremental one takes the
    // incremental mark away.
    ctx->incrementalMask &= static_cast<uint8_t>(~(1u << axis));
    return 0;
}

int32_t parse_set_incremental_axis_word(ParseContext* ctx, int axis, double value) {
    const int32_t result = parse_set_axis_word(ctx, axis, value);
    // Has to follow parse_set_axis_word, which clears this same bit.
    if (result == 0) ctx->incrementalMask |= static_cast<uint8_t>(1u << axis);
    return result;
}

int32_t parse_set_centre_word(ParseContext* ctx, int axis, double value) {
    if (axis < 0 || axis > 3) return IERR_UNKNOWN_ADDRESS;
    ctx->centre[axis] = value;
    ctx->centreMask |= static_cast<uint8_t>(1u << axis);
    return 0;
}

// All four values are copied, including ones left from earlier blocks, so only the mask tells
// which axes were given. A second call in the same block yields an empty mask.
void parse_get_end_point(ParseContext* ctx, AxisPoint& out) {
    for (int k = 0; k < 4; ++k) out.v[k] = ctx->axis[k];
    out.mask = ctx->axisMask;
    const bool incremental = ctx->incrementalMask != 0 || ctx->groups[3] == 0;
    out.mode = incremental ? POINT_INCREMENTAL : POINT_ABSOLUTE;
    ctx->axisMask = 0;
}

void parse_get_centre_point(ParseContext* ctx, AxisPoint& out) {
    for (int k = 0; k < 4; ++k) out.v[k] = ctx->centre[k];
    out.mask = ctx->centreMask;
    // With groups[3] at 1 and the centre mode at 0, the end point can be absolute while the centre
    // is still incremental.
    const bool absolute = ctx->groups[3] != 0 && parse_arc_center_mode(ctx) == 1;
    out.mode = absolute ? POINT_ABSOLUTE : POINT_INCREMENTAL;
    ctx->centreMask = 0;
}

// Writes the entry directly, so group2Present does not show it as a word of the block.
void parse_set_arc_center_mode(ParseContext* ctx, int32_t absolute) {
    ctx->groups2[GROUP2_ARC_CENTRE_MODE] = absolute ? 1 : 0;
}

int32_t parse_arc_center_mode(const ParseContext* ctx) { return ctx->groups2[GROUP2_ARC_CENTRE_MODE]; }

void parse_group_defaults(int32_t out[kGroupCount]) {
    for (int g = 0; g < kGroupCount; ++g) out[g] = kGroupDefaults[g];
}

void parse_apply_group_defaults(ParseContext* ctx, const int32_t defaults[kGroupCount]) {
    // Presence bits stay untouched, so a default never looks like a programmed word.
    for (int g = 0; g < kGroupCount; ++g)
        if (defaults[g] != -1) ctx->groups[g] = defaults[g];
}

std::optional<std::string> parse_get_variable(const ParseContext* ctx, int number) {
    const std::string* text = parse_find_variable(ctx, number);
    if (!text) return std::nullopt;
    return *text;
}

// The pointer leads into the map: setting other variables leaves it valid, erasing this one does
// not.
const std::string* parse_find_variable(const ParseContext* ctx, int number) {
    const auto it = ctx->variables.find(number);
    return it == ctx->variables.end() ? nullptr : &it->second;
}

void parse_set_variable(ParseContext* ctx, int number, const std::string& text) {
    if (!macro_number_valid(number)) return;
    // Erasing keeps "unset" and "empty" the same: after "#100=#101" with 101 unset, "#100" is
    // substituted as "0".
    if (text.empty())
        ctx->variables.erase(number);
    else
        ctx->variables[number] = text;
}
