// The planning of an automatic tool change, on the run-start copy of the
// station table: the kernel's M6 action hands over the line's words and
// the interpreter's state, and this decides which stations take part and
// which route the changer kind's sequence takes.
#include "control/tooling/atc_tool_change.h"

#include <new>
#include <string>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/exec/tool_change_words.h"
#include "control/kernel/core/interp_errors.h"
#include "control/tooling/atc_texts.h"

namespace {

ToolChangeJob* job_of(AtcChangeLine* line) { return static_cast<ToolChangeJob*>(line); }

AtcChangeLine* renew_job(AtcChangeLine* previous) {
    if (!previous) return new (std::nothrow) ToolChangeJob{};
    *job_of(previous) = ToolChangeJob{};
    return previous;
}

void discard_job(AtcChangeLine* line) { delete job_of(line); }

int32_t plan_job(ControlContext* ctx, CATC* changer, AtcChangeLine* line) {
    ToolChangeJob* job = job_of(line);
    job->startStation = changer->GetRunStation();
    // A station that is not determined has no place to return a tool to:
    // the spindle counts as holding nothing of the changer's.
    if (job->startStation < 0 || job->startStation >= changer->stationCount) job->startStation = ATC_STATION_NONE;
    if (!job->referenceVariant && job->startStation == ATC_STATION_NONE && changer->GetColletState() == COLLET_HOLDING)
        job->referenceVariant = job->removalVariant = job->strayTool = 1;
    if (!ctl_tool_valid(ctx, job->newTool)) return IERR_INVALID_T;
    job->targetStation = job->newTool == 0 ? ATC_STATION_NONE : ctl_tool_station(ctx, job->newTool);
    if (job->targetStation != ATC_STATION_NONE && changer->GetRunStationTool(job->targetStation) != job->newTool) {
        job->placePrompt = 1;
        changer->SetRunStationTool(job->targetStation, job->newTool);
    }
    if (job->startStation == ATC_STATION_NONE && !job->strayTool)
        job->mode = JOB_EMPTY_SPINDLE;
    else if (job->targetStation == ATC_STATION_NONE)
        job->mode = JOB_UNLOAD_ONLY;
    if (job->newTool == job->oldTool && job->referenceVariant && job->newTool != 0) return IERR_HOOK_FINISHED;
    changer->SetRunStation(job->targetStation);
    return 0;
}

CommandBlock* job_sequence(CATC* changer, AtcChangeLine* line) {
    return block_new_sequence(kToolChangeSequence, job_of(line), changer->sequenceGenerator);
}

std::string near_changer_warning() { return atc_text(IDS_ATC_NEAR_CHANGER); }

}  // namespace

const AtcChangePlanner& atc_change_planner() {
    static const AtcChangePlanner planner{renew_job, discard_job, plan_job, job_sequence, near_changer_warning};
    return planner;
}
