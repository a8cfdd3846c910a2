/*
 * Copies the interpreter's working state out of the single instance and back, field by field. Both
 * functions must name the same fields, because a register left out of either one would keep what
 * the look-ahead wrote. Positions, work-offset sums and the error record are not part of the copy.
 */
#include "Lib/Nolvex/turning/interp_snapshot.h"

namespace nolvex::turning {

std::unique_ptr<InterpreterSnapshot> TakeSnapshot() {
    const Interpreter& in = interp();
    auto s = std::make_unique<InterpreterSnapshot>();
    // Copies the objects, not the pointers, so the work areas must already exist; restoring writes
    // into them and their addresses stay valid.
    s->modal = *in.modal;
    s->block = *in.block;
    s->flags = in.flags;
    s->reader = in.reader;
    s->macro = in.macro;
    s->corner = in.corner;
    s->cycle = in.cycle;
    s->run = in.run;
    s->out = in.out;
    s->noMotion = in.noMotion;
    s->previousCycleContext = in.previousCycleContext;
    s->threadLead = in.threadLead;
    s->threadStartAngle = in.threadStartAngle;
    s->leadIncrement = in.leadIncrement;
    s->insertFeed = in.insertFeed;
    return s;
}

void RestoreSnapshot(const InterpreterSnapshot& s) {
    Interpreter& in = interp();
    *in.modal = s.modal;
    *in.block = s.block;
    in.flags = s.flags;
    in.reader = s.reader;
    in.macro = s.macro;
    in.corner = s.corner;
    in.cycle = s.cycle;
    in.run = s.run;
    in.out = s.out;
    in.noMotion = s.noMotion;
    in.previousCycleContext = s.previousCycleContext;
    in.threadLead = s.threadLead;
    in.threadStartAngle = s.threadStartAngle;
    in.leadIncrement = s.leadIncrement;
    in.insertFeed = s.insertFeed;
}

}  // namespace nolvex::turning
