// The M6 action of a machine with an automatic tool changer. Phase 0 (the M6
// is met) plans the change on the run-start copy of the station table;
// phase 2 (the end of the line) leaves the sequence block that carries the
// change out.
#include "control/tooling/atc_tool_change.h"

#include <new>
#include <string>

#include "control/kernel/machine/atc.h"
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/interp/coord_transforms.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/interp/interpreter.h"
#include "control/kernel/parse/parse_context.h"
#include "control/tooling/atc_texts.h"

namespace {

constexpr int32_t kToolChangeSequence = 4;
constexpr int kLetterT = 'T' - 'A';
constexpr int kLetterQ = 'Q' - 'A';
constexpr int kToolLengthGroup = 8;
constexpr int32_t kLengthFromToolTable = 3;
constexpr int32_t kInsertCode = 1234;
constexpr int32_t kRemoveCode = 4321;
constexpr int kZ = 2;
constexpr int32_t kMessageDisplayKind = 2;

// The job between phase 0 and phase 2 of one line; afterwards it belongs to
// its sequence block.
ToolChangeJob* g_job = nullptr;

int32_t whole(double value) {
    if (!(value > -2147483648.0 && value < 2147483647.0)) return 0;
    return static_cast<int32_t>(value);
}

bool manual_change_applies(ControlContext* ctx) {
    if (!ctx || ctx->HasRunFlags(RUN_VERIFY) || ctx->estimating) return true;
    CATC* changer = ctx->toolChanger;
    return !changer || !changer->active || changer->manualChange;
}

int32_t take_new_tool(InterpreterContext* in, ToolChangeJob* job) {
    ParseContext* p = in->parse;
    if (parse_has_address(p, kLetterT)) job->newTool = whole(parse_address(p, kLetterT));
    else if (in->toolPending) job->newTool = in->pendingTool;
    else return IERR_TOOL_CHANGE_NEEDS_T;
    in->toolPending = false;
    return 0;
}

void take_q_word(ParseContext* p, ToolChangeJob* job) {
    if (!parse_has_address(p, kLetterQ)) return;
    const int32_t q = whole(parse_address(p, kLetterQ));
    if (q != kInsertCode && q != kRemoveCode) return;
    job->referenceVariant = 1;
    if (q == kRemoveCode) job->removalVariant = 1;
    parse_take_address(p, kLetterQ);
}

void forget_job() {
    delete g_job;
    g_job = nullptr;
}

int32_t plan(InterpreterContext* in, BlockList* out, ControlContext* ctx, CATC* changer) {
    if (!g_job) g_job = new (std::nothrow) ToolChangeJob{};
    else *g_job = ToolChangeJob{};
    ToolChangeJob* job = g_job;
    if (!job) return IERR_OUT_OF_MEMORY;
    job->lengthAtStart = in->toolLength[kZ];
    job->startStation = changer->GetRunStation();
    // A station that is not determined has no place to return a tool to:
    // the spindle counts as holding nothing of the changer's.
    if (job->startStation < 0 || job->startStation >= changer->stationCount) job->startStation = ATC_STATION_NONE;
    job->oldTool = in->currentTool;
    if (const int32_t missing = take_new_tool(in, job)) return missing;
    ParseContext* p = in->parse;
    if (!parse_has_group(p, kToolLengthGroup)) parse_set_group(p, kToolLengthGroup, kLengthFromToolTable);
    take_q_word(p, job);
    if (!job->referenceVariant && job->startStation == ATC_STATION_NONE && changer->GetColletState() == COLLET_HOLDING)
        job->referenceVariant = job->removalVariant = job->strayTool = 1;
    if (!ctl_tool_valid(ctx, job->newTool)) return IERR_INVALID_T;
    job->targetStation = job->newTool == 0 ? ATC_STATION_NONE : ctl_tool_station(ctx, job->newTool);
    if (job->targetStation != ATC_STATION_NONE && changer->GetRunStationTool(job->targetStation) != job->newTool) {
        job->placePrompt = 1;
        changer->SetRunStationTool(job->targetStation, job->newTool);
    }
    if (job->startStation == ATC_STATION_NONE && !job->strayTool) job->mode = JOB_EMPTY_SPINDLE;
    else if (job->targetStation == ATC_STATION_NONE) job->mode = JOB_UNLOAD_ONLY;
    if (job->newTool == job->oldTool && job->referenceVariant && job->newTool != 0) {
        forget_job();
        return IERR_HOOK_FINISHED;
    }
    changer->SetRunStation(job->targetStation);
    in->currentTool = job->newTool;
    if (changer->IsAtChangeHeight(in->blockStart[0])) {
        const std::string text = atc_text(IDS_ATC_NEAR_CHANGER);
        CommandBlock* warning = block_new_message(false, true, text.c_str(), kMessageDisplayKind);
        if (!warning) return IERR_OUT_OF_MEMORY;
        interp_append(out, warning);
    }
    return 0;
}

int32_t hand_over(InterpreterContext* in, BlockList* out, CATC* changer) {
    ToolChangeJob* job = g_job;
    if (!job) return 0;  // the change had nothing to do
    CommandBlock* sequence = block_new_sequence(kToolChangeSequence, job, changer->sequenceGenerator);
    if (!sequence) return IERR_OUT_OF_MEMORY;
    g_job = nullptr;
    job->coolant = in->outputMirror.Test(1) ? 1 : 0;
    job->spindleState = in->spindleDirection;
    job->lengthAtEnd = in->toolLength[kZ];
    job->startPoint = in->blockStart;
    job->returnPoint = in->blockStart;
    const double z = job->returnPoint[kZ] - (job->lengthAtEnd - job->lengthAtStart);
    job->returnPoint[kZ] = z > 0 ? 0 : z;
    parse_get_end_point(in->parse, job->endPoint);
    interp_program_to_machine(in, job->endPoint, &job->returnPoint);
    job->endPoint.v[kZ] = 0;
    in->machinePosition = job->endPoint.v;
    return interp_append(out, sequence);
}

}  // namespace

int32_t atc_tool_change_handler(int32_t phase, InterpreterContext* in, BlockList* out) {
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
        case 0: return plan(in, out, ctx, changer);
        case 2: return hand_over(in, out, changer);
        case 3: return IERR_HOOK_FINISHED;
        default: return 0;
    }
}
