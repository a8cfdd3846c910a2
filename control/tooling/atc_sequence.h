#pragma once
// What the changer kinds' tool-change generators share: the route a change
// takes once the spindle has stopped, and the generator call that runs one
// numbered step.

#include <cstdint>

#include "control/kernel/core/control_context.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/tooling/atc_tool_change.h"

// The steps a kind's sequence goes on with after the spindle stopped.
struct AtcRoute {
    int32_t unload;  // the old tool goes back to its station
    int32_t empty;   // nothing of the changer's is in the spindle
    int32_t same;    // the tool asked for is in the spindle already
    int32_t wizard;  // the operator inserts or removes a tool by hand
};

inline int32_t atc_route_after_stop(const ToolChangeJob* job, const AtcRoute& route) {
    if (job->strayTool) return route.wizard;
    // Asking for tool 0 with tool 0 in the spindle inserts the reference tool.
    if (job->newTool == job->oldTool) return job->newTool != 0 || !job->referenceVariant ? route.same : route.wizard;
    return job->mode == JOB_EMPTY_SPINDLE ? route.empty : route.unload;
}

// One call of a kind's generator: `step(engine, changer, job, at)` emits
// step `at` and answers the next one (-1 ends the sequence). A call without
// an engine frees the job; one without the job or a changer of the kind
// ends the sequence.
template <class Changer, class Step>
int32_t atc_generate(ExecEngine* e, CommandBlock* sequence, Step step) {
    auto* job = static_cast<ToolChangeJob*>(sequence->sequence.state);
    if (!e) {
        delete job;
        sequence->sequence.state = nullptr;
        return 1;
    }
    auto* changer = e->ctx ? dynamic_cast<Changer*>(e->ctx->toolChanger) : nullptr;
    if (!job || !changer) {
        sequence->sequence.step = -1;
        return 1;
    }
    int32_t& at = sequence->sequence.step;
    at = step(e, changer, job, at);
    return 1;
}
