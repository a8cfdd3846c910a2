// The interpreter action of the fourth-axis word: degrees become the axis's
// own unit (divided by the degrees per unit), and a machine without a fourth
// axis warns once per run and ignores the word.
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/interp/interpreter.h"
#include "control/kernel/parse/parse_context.h"
#include "control/kernel/core/stop_codes.h"

namespace {

constexpr int kRotary = 3;
constexpr uint8_t kRotaryBit = 1u << kRotary;

double degrees_per_unit() {
    const ControlContext* ctx = ctl_get_context();
    return ctx ? ctx->DegreesPerUnit() : kDefaultDegreesPerUnit;
}

int32_t convert_word(InterpreterContext* in) {
    ParseContext* p = in->parse;
    const double dpi = degrees_per_unit();
    const bool incremental = p->incrementalMask & kRotaryBit;
    const double degrees = (p->axisMask & kRotaryBit) ? p->axis[kRotary] : parse_address(p, 'A' - 'A');
    const double value = degrees / dpi;
    if (int32_t e =
            incremental ? parse_set_incremental_axis_word(p, kRotary, value) : parse_set_axis_word(p, kRotary, value))
        return e;
    // A move of the rotary axis alone in the first feed mode: F is in degrees too.
    const bool alone = (p->axisMask & in->axisMask) == kRotaryBit;
    const bool firstFeedMode = p->groups[5] == 0;
    if (alone && firstFeedMode && parse_has_address(p, 'F' - 'A'))
        return interp_set_feed(in, parse_take_address(p, 'F' - 'A') / dpi);
    return 0;
}

int32_t ignore_word(InterpreterContext* in, BlockList* out) {
    in->parse->axisMask &= static_cast<uint8_t>(~kRotaryBit);
    if (in->fourthAxisWarned) return 0;
    in->fourthAxisWarned = true;
    return interp_append(out, block_new_message(true, true, stop_code_english(STOP_FOURTH_AXIS_IGNORED), 1));
}

}  // namespace

int32_t action_fourth_axis_word(int32_t phase, InterpreterContext* in, BlockList* out) {
    if (phase != 0 || !in || !in->parse) return IERR_HOOK_FINISHED;
    ParseContext* p = in->parse;
    const bool given = (p->axisMask & kRotaryBit) || parse_has_address(p, 'A' - 'A');
    if (!given) return IERR_HOOK_FINISHED;
    const int32_t e = in->axisCount > 3 ? convert_word(in) : ignore_word(in, out);
    return e ? e : IERR_HOOK_FINISHED;
}
