// The M6 of a machine with an automatic tool changer. Phase 0 (the M6 is
// met) takes the line's words and lets the planner plan the change on the
// run-start copy of the station table; phase 2 (the end of the line) leaves
// the sequence block that carries the change out.
#include "control/kernel/exec/atc_m6.h"

#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/interp/coord_transforms.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/exec/tool_change_words.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/interp/interpreter.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/parse/parse_context.h"

namespace {

constexpr int kChangeAxisZ = 2;

const AtcChangePlanner* g_planner = nullptr;
// The change between phase 0 and phase 2 of one line; afterwards it belongs
// to its sequence block.
AtcChangeLine* g_line = nullptr;

bool manual_change_applies(ControlContext* ctx) {
    if (!g_planner || !ctx || ctx->HasRunFlags(RUN_VERIFY) || ctx->estimating) return true;
    CATC* changer = ctx->toolChanger;
    return !changer || !changer->active || changer->manualChange;
}

// The T word of the line, else the tool an earlier T word left pending.
int32_t take_new_tool(InterpreterContext* in, AtcChangeLine* line) {
    ParseContext* p = in->parse;
    if (parse_has_address(p, kToolWordT))
        line->newTool = tool_word_whole(parse_address(p, kToolWordT));
    else if (in->toolPending)
        line->newTool = in->pendingTool;
    else
        return IERR_TOOL_CHANGE_NEEDS_T;
    in->toolPending = false;
    return 0;
}

// A reference-tool Q code is the change's own: the rest of the line never sees it.
void take_reference_code(ParseContext* p, AtcChangeLine* line) {
    if (!parse_has_address(p, kToolWordQ)) return;
    const int32_t q = tool_word_whole(parse_address(p, kToolWordQ));
    if (q != kQInsertReferenceTool && q != kQRemoveReferenceTool) return;
    line->referenceVariant = 1;
    if (q == kQRemoveReferenceTool) line->removalVariant = 1;
    parse_take_address(p, kToolWordQ);
}

// A warning, not a plain note: the operator must confirm, and a run that
// counts warnings as errors ends here rather than move beside the changer.
int32_t warn_near_changer(BlockList* out) {
    const std::string text = g_planner->nearChangerWarning();
    CommandBlock* warning = block_new_message(true, true, text.c_str(), kToolChangeMessageDisplay);
    if (!warning) return IERR_OUT_OF_MEMORY;
    interp_append(out, warning);
    return 0;
}

int32_t plan_change(InterpreterContext* in, BlockList* out, ControlContext* ctx, CATC* changer) {
    g_line = g_planner->renew(g_line);
    AtcChangeLine* line = g_line;
    if (!line) return IERR_OUT_OF_MEMORY;
    line->lengthAtStart = in->toolLength[kChangeAxisZ];
    line->oldTool = in->currentTool;
    if (const int32_t missing = take_new_tool(in, line)) return missing;
    ParseContext* p = in->parse;
    if (!parse_has_group(p, kToolLengthGroup)) parse_set_group(p, kToolLengthGroup, kToolLengthFromTable);
    take_reference_code(p, line);
    const int32_t planned = g_planner->plan(ctx, changer, line);
    if (planned == IERR_HOOK_FINISHED) {
        g_planner->discard(g_line);
        g_line = nullptr;
    }
    if (planned) return planned;
    in->currentTool = line->newTool;
    return changer->IsAtChangeHeight(in->blockStart[0]) ? warn_near_changer(out) : 0;
}

int32_t hand_over(InterpreterContext* in, BlockList* out, CATC* changer) {
    AtcChangeLine* line = g_line;
    if (!line) return 0;  // the change had nothing to do
    CommandBlock* sequence = g_planner->sequence(changer, line);
    if (!sequence) return IERR_OUT_OF_MEMORY;
    g_line = nullptr;
    line->coolant = in->outputMirror.Test(1) ? 1 : 0;
    line->spindleState = in->spindleDirection;
    line->lengthAtEnd = in->toolLength[kChangeAxisZ];
    line->startPoint = in->blockStart;
    line->returnPoint = in->blockStart;
    const double z = line->returnPoint[kChangeAxisZ] - (line->lengthAtEnd - line->lengthAtStart);
    line->returnPoint[kChangeAxisZ] = z > 0 ? 0 : z;
    parse_get_end_point(in->parse, line->endPoint);
    interp_program_to_machine(in, line->endPoint, &line->returnPoint);
    line->endPoint.v[kChangeAxisZ] = 0;
    in->machinePosition = line->endPoint.v;
    return interp_append(out, sequence);
}

}  // namespace

void atc_set_change_planner(const AtcChangePlanner* planner) {
    g_planner = planner;
    kernel_services().atcToolChangeAction = planner ? atc_m6_action : nullptr;
}

int32_t atc_m6_action(int32_t phase, InterpreterContext* in, BlockList* out) {
    ControlContext* ctx = ctl_get_context();
    if (manual_change_applies(ctx)) return tool_change_manual(phase, in, out);
    if (!(in->flags & INTERP_REFERENCE_SET)) return IERR_REFERENCE_NOT_SET;
    ExecEngine* engine = exec_get_engine();
    CATC* changer = ctx->toolChanger;
    if (engine && (engine->flags & ENGINE_SKIPPING)) {
        changer->m06Skipped = 1;
        return IERR_HOOK_FINISHED;
    }
    switch (phase) {
    case 0: return plan_change(in, out, ctx, changer);
    case 2: return hand_over(in, out, changer);
    case 3: return IERR_HOOK_FINISHED;
    default: return 0;
    }
}
