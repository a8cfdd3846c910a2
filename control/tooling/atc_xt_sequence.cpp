// The tool changes of the serial turrets, one numbered step per generator
// call. The board turns the carousel, moves the changer arm under the
// spindle and back, works the fork and the drawbar (turret steps, carried
// out by the back-end's turret command); the spindle stands locked at a
// holder-lock angle while a tool goes in or out. The orientation is a
// sub-sequence (200-204) called from the unload and the load.
#include <cmath>

#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/interp/interp_context.h"
#include "control/tooling/atc_emitter.h"
#include "control/tooling/atc_io.h"
#include "control/tooling/atc_sequence.h"
#include "control/tooling/atc_xt.h"
#include "control/tooling/atc_xt_steps.h"
#include "control/tooling/xt_device.h"

namespace {

using atc_io::kCoolant;
// Passed as the argument of each turret wait step.
constexpr int32_t kWaitMs = 3000;
constexpr int32_t kOddStation = 260;
constexpr int32_t kEnd = -1;
constexpr int32_t kLastStep = 300;

class XtEmitter : public AtcEmitter {
public:
    XtEmitter(ExecEngine* e, ToolChangeJob* job, CAtcXT* turret) : AtcEmitter(e, job), turret_(turret) {}

    void turret(uint32_t code, uint32_t argument = 0) {
        callback(atc_xt_turret_handler(), atc_step_value(code, argument));
    }
    void waitTurret() { turret(XT_STEP_WAIT, kWaitMs); }
    // The spindle to holder-lock angle `index`, at the turret spindle's orientation speed.
    void orient(int index) {
        // Without a device the block is still emitted, with angle and speed 0. The interpreter's
        // angle is set as the block is generated, not when the spindle arrives, so later steps
        // plan with the new value.
        XtDevice* device = turret_->Device();
        const double angle = device ? device->HolderAngle(index) : 0.0;
        const double speed = device ? device->OrientSpeed() : 0.0;
        add(block_new_spindle_orient(angle, speed, e_->interp->machinePosition));
        interp_set_spindle_angle(e_->interp, angle);
    }

private:
    CAtcXT* turret_;
};

int32_t orientation(ExecEngine* e, CAtcXT* t, ToolChangeJob* job, int32_t at, XtEmitter& out);

// Each call emits the blocks of step `at` and returns the number of the next. A number without a
// case of its own just moves on by one, so gaps are harmless: the same-tool route enters at 152
// and counts up to 158, which restores spindle and coolant.
int32_t xt_step(ExecEngine* e, CAtcXT* t, ToolChangeJob* job, int32_t at) {
    InterpreterContext* in = e->interp;
    const int r = job->startStation, s = job->targetStation;
    XtEmitter out(e, job, t);
    int32_t next = at + 1;
    switch (at) {
    case 0:
        job->position = job->returnPoint;
        out.add(block_new_exact_stop(1));
        job->lockedAtStart = interp_spindle_locked(in) ? 1 : 0;
        // A spindle that was already locked counts as locked by the sequence too, so the
        // orientation goes from 200 straight to 202. Step 158 tests lockedAtStart and leaves such
        // a spindle locked.
        if (job->lockedAtStart) job->lockedBySequence = 1;
        return 1;
    case 1:
        out.rapidZ(0);
        out.takeGate();
        return 2;
    case 2:
        out.coolantAndSpindleOff(!job->lockedAtStart);
        return atc_route_after_stop(job, {.unload = 3, .empty = 100, .same = 152, .wizard = 180});
    case 3: out.turret(XT_STEP_TO_STATION, static_cast<uint32_t>(r)); return 4;
    case 4: out.rapidZ(t->GetStationZ()); return 5;
    case 5:
        job->index3Request = 1;
        next = 6;
        // Pushes 6 as the place to return to and turns next into 200. Steps 200 to 204 follow, 204
        // takes 6 back, and the change goes on through 6 and 7 to the wait in 8.
        atc_seq_call(job, next, 200);
        return next;
    case 8:
    case 10:
    case 17:
    case 124:
    case 126:
    case 131:
    case 140:
    // Waits for the turret command sent before it. The steps go on to the following number, except
    // 142, which jumps to 144.
    case 142: out.waitTurret(); return at == 131 ? 132 : at == 142 ? 144 : next;
    case 9: out.turret(XT_STEP_TAKE_TOOL); return 10;
    case 11: out.orient(1); return 12;
    case 12: out.orient(2); return 13;
    case 13: out.turret(XT_STEP_PULL_TOOL); return 16;
    case 16: out.toolLeft(); return 17;
    case 18:
        // With kFlagsSkipUnload set the changer is not sent in between unload and load; the
        // command in 141 does it at the end. Step 19 tests the same flag so that the wait goes
        // with the command.
        if (!(t->flags & CAtcXT::kFlagsSkipUnload)) out.turret(XT_STEP_CHANGER_IN);
        return 19;
    case 19:
        if (!(t->flags & CAtcXT::kFlagsSkipUnload)) out.waitTurret();
        return 20;
    case 20:
        // A reference job without a new tool leaves for 180 here; an unload alone goes to the
        // closing steps at 140, and the others go on to load.
        if (job->referenceVariant && job->newTool == 0) return 180;
        return job->mode == JOB_UNLOAD_ONLY ? 21 : 115;
    case 21: return 140;
    case 100: out.turret(XT_STEP_GO_TO_STATION, static_cast<uint32_t>(s)); return 101;
    case 101:
        next = 102;
        // index3Request is not set on this route, so the orientation ends at holder angle 0, while
        // the call from step 5 ends at angle 3.
        atc_seq_call(job, next, 200);
        return next;
    case 102: return 120;
    case 115:
        if (job->placePrompt) {
            out.placePrompt(false);
            out.rapidZ(0);
        }
        return 116;
    case 116:
        if (job->placePrompt) out.setStationTool();
        return 120;
    case 120:
        // The empty-spindle route has already sent this command in step 100, and it must not go
        // out twice.
        if (job->mode != JOB_EMPTY_SPINDLE) out.turret(XT_STEP_GO_TO_STATION, static_cast<uint32_t>(s));
        return 123;
    // Goes past the station height by DZ and returns to it in 132: with Z -2 and DZ 0.5 the tool
    // is pushed in at -2.5.
    case 123: out.rapidZ(t->GetStationZ() - t->GetStationDZ()); return 124;
    case 125: out.turret(XT_STEP_PUSH_TOOL); return 126;
    case 127:
        if (t->GetCurrentStation() == kOddStation) out.turret(XT_STEP_DRAWBAR, 1);
        return 128;
    case 128:
        if (t->GetCurrentStation() == kOddStation) out.waitTurret();
        return 129;
    case 129: out.orient(0); return 130;
    case 130: out.turret(XT_STEP_DRAWBAR, 0); return 131;
    case 132: out.rapidZ(t->GetStationZ()); return 133;
    case 133: out.sleep(500); return 134;
    // The check comes before toolTaken in 135, so the new tool is booked only after the block that
    // tests the collet.
    case 134: out.callback(atc_step_check, atc_step_value(STEP_CHECK_COLLET, 0)); return 135;
    case 135: out.toolTaken(); return 136;
    case 136: return 140;
    case 141: out.turret(XT_STEP_CHANGER_IN); return 142;
    case 144: out.turret(XT_STEP_FORK_DOWN); return 148;
    case 148: out.rapidZ(0); return 158;
    case 158: {
        // A spindle locked before the change gets neither its restart nor the unlock below.
        const bool spindleOn = job->spindleState != 0 && !job->lockedAtStart;
        if (spindleOn) out.add(block_new_spindle(job->spindleState));
        if (job->coolant) out.add(block_new_output(true, kCoolant));
        if (job->lockedBySequence && !job->lockedAtStart) {
            if (spindleOn) out.sleep(1000);
            out.add(block_new_spindle_lock(0));
            interp_set_spindle_locked(in, false);
            // The homed mark is dropped with the lock, so the next orientation homes the spindle
            // again instead of relying on an angle it has turned away from.
            interp_set_spindle_homed(in, false);
            job->lockedBySequence = 0;
        }
        return 160;
    }
    case 160: return 175;
    case 175: out.finish(); return kEnd;
    // Three ways through the reference steps: the removal variant goes by 185 and may load through
    // 115; an old tool only raises Z, and 181 counts on to 182; an empty spindle gets the drawbar
    // command first.
    case 180:
        if (job->removalVariant) return 185;
        if (job->oldTool != 0) {
            out.rapidZ(0);
            return 181;
        }
        out.turret(XT_STEP_DRAWBAR, 1);
        return 182;
    case 182: out.callback(atc_step_reference_tool, 1); return 175;
    case 185: out.callback(atc_step_reference_tool, 0); return 188;
    case 188:
        if (job->strayTool) return 115;
        out.turret(XT_STEP_DRAWBAR, 0);
        return 175;
    case 200:
    case 201:
    case 202:
    case 203: return orientation(e, t, job, at, out);
    case 204: {
        int32_t back = kEnd;
        // An empty call stack ends the sequence, as there is no step to go back to.
        if (!atc_seq_return(job, back)) return kEnd;
        return back;  // run at once below
    }
    default: return at < kLastStep ? next : kEnd;
    }
}

int32_t orientation(ExecEngine* e, CAtcXT*, ToolChangeJob* job, int32_t at, XtEmitter& out) {
    InterpreterContext* in = e->interp;
    switch (at) {
    case 200:
        // A lock taken earlier in this job is still in force, so neither the wait for the spindle
        // nor a second lock is needed.
        if (job->lockedBySequence) return 202;
        out.callback(atc_step_wait_spindle);
        return 201;
    case 201:
        out.add(block_new_spindle_lock(1));
        interp_set_spindle_locked(in, true);
        job->lockedBySequence = 1;
        return 202;
    case 202:
        // Homing is done once per lock: the mark set here lets later orientations skip it until
        // step 158 clears it.
        if (!interp_spindle_homed(in)) {
            out.add(block_alloc(CMD_SPINDLE_HOME));
            interp_set_spindle_homed(in, true);
            interp_set_spindle_angle(in, 0);
        }
        return 203;
    default:
        // The request holds for one orientation only and is cleared as it is used; the next call
        // gets angle 0 again.
        out.orient(job->index3Request ? 3 : 0);
        job->index3Request = 0;
        return 204;
    }
}

// This kind changes tools without locking or orienting the spindle; steps 7 and 124 wait for the
// spindle instead. It has no collet check either, as its GetColletState answers COLLET_NO_SENSOR.
// The same-tool route enters at 172 and counts up to the wait in 174.
int32_t xt45k_step(ExecEngine* e, CAtcXT45K* t, ToolChangeJob* job, int32_t at) {
    const int r = job->startStation, s = job->targetStation;
    XtEmitter out(e, job, t);
    switch (at) {
    case 0:
        job->position = job->returnPoint;
        out.add(block_new_exact_stop(1));
        return 1;
    case 1:
        out.rapidZ(0);
        out.takeGate();
        return 2;
    case 2:
        out.coolantAndSpindleOff();
        return atc_route_after_stop(job, {.unload = 3, .empty = 100, .same = 172, .wizard = 190});
    case 3: out.turret(XT_STEP_TO_STATION, static_cast<uint32_t>(r)); return 4;
    // Two heights are used: ZRemove for taking hold of the tool, then the station Z in step 11
    // once the board's take-tool step has been waited for.
    case 4: out.rapidZ(t->GetZRemove()); return 7;
    case 7:
    case 124: out.add(block_new_wait_spindle(0)); return at == 7 ? 8 : 126;
    case 8:
    case 10:
    case 122:
    case 128:
    case 134:
    case 160:
    case 162:
    case 174:
        out.waitTurret();
        // The numbers after a wait are irregular, so each is written out; the last branch, 178,
        // belongs to 174. A new wait step needs its own line here or it would land in 178.
        return at == 8     ? 9
               : at == 10  ? 11
               : at == 122 ? 124
               : at == 128 ? 130
               : at == 134 ? 140
               : at == 160 ? 161
               : at == 162 ? 164
                           : 178;
    case 9: out.turret(XT_STEP_TAKE_TOOL); return 10;
    case 11: out.rapidZ(t->GetStationZ()); return 16;
    case 16: out.toolLeft(); return 20;
    case 20:
        if (job->referenceVariant && job->newTool == 0) return 190;
        return job->mode == JOB_UNLOAD_ONLY ? 21 : 115;
    case 21: return 160;
    case 100: out.turret(XT_STEP_GO_TO_STATION, static_cast<uint32_t>(s)); return 102;
    case 102: return 120;
    case 115:
        if (job->placePrompt) {
            out.placePrompt(false);
            out.rapidZ(0);
        }
        return 116;
    case 116:
        if (job->placePrompt) out.setStationTool();
        return 120;
    case 120:
        if (job->mode != JOB_EMPTY_SPINDLE) out.turret(XT_STEP_GO_TO_STATION, static_cast<uint32_t>(s));
        return 122;
    case 126: out.turret(XT_STEP_DRAWBAR, 1); return 128;
    // Loading measures from ZRemove, not from the station Z. The drawbar step with 1 and its wait
    // come before this move and the one with 0 after it, so the order of 126 to 134 has to stay.
    case 130: out.rapidZ(t->GetZRemove() - t->GetStationDZ()); return 132;
    case 132: out.turret(XT_STEP_DRAWBAR, 0); return 134;
    case 140: out.toolTaken(); return 142;
    case 142: out.rapidZ(t->GetZRemove()); return 150;
    case 150: return 160;
    case 161: out.turret(XT_STEP_CHANGER_IN); return 162;
    case 164: out.turret(XT_STEP_FORK_DOWN); return 168;
    case 168: out.rapidZ(0); return 174;
    case 178:
        // A job with no target station leaves the spindle off, whatever its state was before the
        // change; coolant is restored regardless.
        if (job->spindleState != 0 && s != ATC_STATION_NONE) out.add(block_new_spindle(job->spindleState));
        if (job->coolant) out.add(block_new_output(true, kCoolant));
        return 180;
    case 180: return 185;
    case 185: out.finish(); return kEnd;
    case 190:
        // The removal variant takes 195 and 198 and may go on to load through 115; the other
        // reference jobs join at 192.
        if (job->removalVariant) return 195;
        if (job->oldTool != 0)
            out.rapidZ(0);
        else
            out.turret(XT_STEP_DRAWBAR, 1);
        return 192;
    case 192: out.callback(atc_step_reference_tool, 1); return 185;
    case 195: out.callback(atc_step_reference_tool, 0); return 198;
    case 198:
        if (job->strayTool) return 115;
        out.turret(XT_STEP_DRAWBAR, 0);
        return 185;
    default: return at < kLastStep ? at + 1 : kEnd;
    }
}

// Binds a step function to the turret class it needs, so both kinds share one frame. Without an
// interpreter the sequence ends before a step can read it.
template <class Turret, class Step>
int32_t generate(ExecEngine* e, CommandBlock* sequence, Step step) {
    return atc_generate<Turret>(e, sequence, [step](ExecEngine* e, Turret* turret, ToolChangeJob* job, int32_t at) {
        if (!e->interp) return kEnd;
        const int32_t next = step(e, turret, job, at);
        // A sub-sequence's return runs the step it returns to in the same call.
        return at == 204 && next != kEnd ? step(e, turret, job, next) : next;
    });
}

}  // namespace

// `counter` goes in as the step to return to and comes out as the sub-sequence's first step. At
// depth 4 it is left as it was and 0 is returned, so the caller would go on without the
// sub-sequence.
int atc_seq_call(ToolChangeJob* job, int32_t& counter, int32_t target) {
    if (job->callDepth >= 4) return 0;
    job->callStack[job->callDepth++] = counter;
    counter = target;
    return 1;
}

// Takes back the latest pushed step; with nothing pushed `counter` is not touched, and step 204
// then ends the sequence.
int atc_seq_return(ToolChangeJob* job, int32_t& counter) {
    if (job->callDepth <= 0) return 0;
    counter = job->callStack[--job->callDepth];
    return 1;
}

int32_t atc_xt_sequence(ExecEngine* e, CommandBlock* sequence) { return generate<CAtcXT>(e, sequence, xt_step); }

int32_t atc_xt45k_sequence(ExecEngine* e, CommandBlock* sequence) {
    return generate<CAtcXT45K>(e, sequence, xt45k_step);
}
