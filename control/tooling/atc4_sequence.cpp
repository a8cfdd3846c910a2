// The tool change of the four-station changers, one numbered step per
// generator call: retract, put the old tool back in its station, fetch the
// new one, return over the work; the reference-tool steps (180 on) let the
// operator insert or remove a tool by hand.
#include <vector>

#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/lookahead.h"
#include "control/tooling/atc4_station.h"
#include "control/tooling/atc_emitter.h"
#include "control/tooling/atc_sequence.h"
#include "control/tooling/atc_tool_change.h"

namespace {

constexpr int kRackX = 0, kRackY = 1, kRackZ = 2;

// The four-station kinds' own steps on top of the shared ones.
class RackEmitter : public AtcEmitter {
public:
    using AtcEmitter::AtcEmitter;
    void station(int station, int up) { callback(atc_step_station, atc_step_value(station, up)); }
    void drawbar(int open) { callback(atc_step_station, atc_step_value(STEP_DRAWBAR, open)); }
    void air() { callback(atc_step_wait_air); }
    void check(uint32_t code, uint32_t argument) { callback(atc_step_check, atc_step_value(code, argument)); }
};

// Runs step `at` and answers the next step.
int32_t run_rack_step(ExecEngine* e, CAtc4Station* rack, ToolChangeJob* job, int32_t at) {
    const Atc4Config& c = rack->cfg;
    const int r = job->startStation, s = job->targetStation;
    RackEmitter out(e, job);
    switch (at) {
    // The first retract starts where the axes stand: a back-end that
    // moves by the difference to the block's start would otherwise carry
    // the tool length change into the move and run past Z 0.
    case 0:
        job->position = job->startPoint;
        out.add(block_new_exact_stop(1));
        return 1;
    case 1:
        out.rapidZ(0);
        out.takeGate();
        return 2;
    case 2:
        out.coolantAndSpindleOff();
        return atc_route_after_stop(job, {.unload = 3, .empty = 100, .same = 152, .wizard = 180});
    case 3: out.rapidXY(c.x[r] + c.dx, c.y[r]); return 4;
    case 4: out.air(); return 5;
    case 5: out.station(r, 1); return 6;
    case 6: out.rapidZ(c.z[r]); return 7;
    case 7: out.callback(atc_step_wait_spindle); return 8;
    case 8: out.rapid(1, job->position[kRackX] - c.dx, 0, 0); return 9;
    case 9: out.check(STEP_CHECK_IN_POSITION, 0); return 10;
    case 10: out.air(); return 11;
    case 11: out.drawbar(1); return 12;
    case 12: out.sleep(c.delayRelease); return 13;
    case 13: out.air(); return 14;
    case 14: out.station(r, 0); return 15;
    case 15: out.sleep(c.delayRaise); return 16;
    case 16: out.toolLeft(); return 17;
    case 17:
        if (job->referenceVariant && job->newTool == 0) return 180;
        return job->mode == JOB_UNLOAD_ONLY ? 18 : 115;
    case 18: out.rapidZ(0); return 19;
    case 19: out.air(); return 20;
    case 20: out.drawbar(0); return 21;
    case 21: out.sleep(c.delayRelease); return 22;
    case 22: out.check(STEP_CHECK_COLLET, 1); return 151;
    case 100: out.drawbar(1); return 115;
    case 115:
        if (!job->placePrompt) return 120;
        out.placePrompt(false);
        out.rapidZ(0);
        return 116;
    case 116: out.setStationTool(); return 120;
    case 120: out.rapidXY(c.x[s], c.y[s]); return 121;
    case 121: out.rapidZ(c.z[s] + c.dz); return 122;
    case 122: out.air(); return 123;
    case 123: out.station(s, 1); return 124;
    case 124: out.sleep(c.delayRaise); return 125;
    case 125: out.air(); return 126;
    case 126: out.drawbar(0); return 127;
    case 127: out.sleep(c.delayRelease); return 128;
    case 128: out.check(STEP_CHECK_COLLET, 0); return 129;
    case 129: out.toolTaken(); return 130;
    case 130: out.check(STEP_CHECK_IN_POSITION, 0); return 131;
    case 131:
    case 132:
    case 133:
    case 134:
    case 135: return at + 1;
    case 136: out.rapidZ(job->position[kRackZ] - c.dz); return 137;
    case 137: out.rapid(1, job->position[kRackX] + c.dx, 0, 0); return 138;
    case 138: out.air(); return 139;
    case 139: out.station(s, 0); return 140;
    case 140: out.sleep(c.delayRaise); return 150;
    case 150: out.rapidZ(0); return 151;
    case 151: out.rapidXY(job->endPoint.v[kRackX], job->endPoint.v[kRackY]); return 152;
    case 152:
        out.spindleAndCoolantBack();
        if (job->spindleState != 0) return 153;
        out.finish();
        return -1;
    case 153:
    case 175: out.finish(); return -1;
    case 180:
        if (job->removalVariant) return 185;
        if (job->oldTool != 0) {
            out.rapidZ(0);
            return 181;
        }
        out.drawbar(1);
        out.air();
        return 182;
    case 181: out.rapidXY(job->returnPoint[kRackX], job->returnPoint[kRackY]); return 182;
    case 182: out.callback(atc_step_reference_tool, 1); return 175;
    case 185: out.callback(atc_step_reference_tool, 0); return 186;
    case 186:
    case 187: return 188;
    case 188:
        if (job->strayTool) return 115;
        out.drawbar(0);
        return 175;
    default: return -1;
    }
}

}  // namespace

int32_t atc4_sequence(ExecEngine* e, CommandBlock* sequence) {
    return atc_generate<CAtc4Station>(e, sequence,
                                      [](ExecEngine* e, CAtc4Station* rack, ToolChangeJob* job, int32_t at) {
                                          // Blocks handed over later run earlier: the pause that lets the
                                          // operator step through the change goes first so that it comes
                                          // after the step.
                                          if (e->ctx->HasRunFlags(RUN_SINGLE_STEP) && rack->cfg.debugM6)
                                              exec_add_command(e, block_new_int(CMD_PAUSE, 0));
                                          return run_rack_step(e, rack, job, at);
                                      });
}
