// The tapping cycle of one hole: stop the spindle, lock and orient it, gear
// Z to it, turn it into the hole peck by peck and back out, then undo the
// gearing and the lock and restart the spindle as the program had it.
#include "control/backends/nextmove/backend/nm_rigid_tap.h"

#include <cmath>

#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/backends/nextmove/device/nm_spindle_xt.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/exec/lookahead.h"

namespace nextmove {

namespace {

constexpr int32_t kFeedPerRevolution = 2;  // the feed-mode group's G95
constexpr int32_t kLastStep = 22;
constexpr int kTapAxis = 2;

CXTSpindle* serial_spindle(ExecEngine* engine) {
    ControlContext* ctx = engine->ctx;
    if (!ctx || ctx->kind != KIND_NEXTMOVE) return nullptr;
    CNM* device = nm_device(ctx);
    return device ? dynamic_cast<CXTSpindle*>(device->Spindle()) : nullptr;
}

// A synchronised move to `revolutions` below R; the interpreter follows.
CommandBlock* sync_move(ExecEngine* engine, const TapState& s, double revolutions, double speed) {
    InterpreterContext* in = engine->interp;
    const double z = in->cycle.rLevel - revolutions * s.pitch;
    const double angle = revolutions * 360.0;
    CommandBlock* move = block_new_spindle_axis_move(kTapSyncAxis, angle, z, speed, in->machinePosition);
    in->machinePosition[kTapAxis] = z;
    in->spindleAngle = angle;
    return move;
}

CommandBlock* rapid_z(ExecEngine* engine, double z) {
    InterpreterContext* in = engine->interp;
    AxisPoint end{};
    end.v = in->machinePosition;
    end.v[kTapAxis] = z;
    end.mask = 1u << kTapAxis;
    point_set_kind(end, POINT_MACHINE);
    CommandBlock* rapid = block_new_rapid(end, in->machinePosition);
    in->machinePosition[kTapAxis] = z;
    return rapid;
}

// Step 0: the hole's measures; an error block when they make no hole.
CommandBlock* start_hole(ExecEngine* engine, TapState& s, int32_t& step) {
    const InterpreterContext* in = engine->interp;
    s = TapState{};
    s.direction = in->spindleDirection;
    s.wasLocked = in->spindleLocked;
    if (in->cycle.words & CYCLE_Q_SET) s.peckRevolutions = in->cycle.peck;
    s.pitch = nm_tap_pitch(in->feedMode == kFeedPerRevolution, in->feed, in->spindleSpeed);
    const double depth = in->cycle.rLevel - in->cycle.bottom;
    // A stopped spindle in feed-per-minute mode gives no pitch to cut.
    const int32_t error = !(depth > 0) ? IERR_HOLE_BOTTOM : !(s.pitch > 0) ? IERR_INVALID_FEED : 0;
    if (error) {
        step = kLastStep;
        return exec_new_error(error);
    }
    s.totalRevolutions = std::fabs(depth) / s.pitch;
    return s.direction != 0 ? block_new_spindle(0) : nullptr;
}

CommandBlock* peck(ExecEngine* engine, TapState& s) {
    ++s.pecks;
    double revolutions = s.pecks * s.peckRevolutions;
    if (s.totalRevolutions - geo_tolerance() < revolutions) {
        revolutions = s.totalRevolutions;
        s.pecks = 0;
    }
    return sync_move(engine, s, revolutions, engine->interp->spindleSpeed);
}

CommandBlock* retract(ExecEngine* engine, TapState& s, int32_t& step) {
    // The kernel keeps no tapping retract value: a partial peck backs out
    // by none of its turns, the last one all the way to R.
    constexpr double kRetractRevolutions = 0.0;
    const InterpreterContext* in = engine->interp;
    const double revolutions = s.pecks != 0 ? in->spindleAngle / 360.0 - kRetractRevolutions : 0.0;
    if (s.pecks != 0) step = 11;
    return sync_move(engine, s, revolutions, in->spindleSpeed * s.retractFactor);
}

}  // namespace

double nm_tap_pitch(bool per_revolution, double feed, double spindle_speed) {
    if (per_revolution) return feed;
    return spindle_speed != 0 ? feed / spindle_speed : 0.0;
}

int32_t NmRigidTapper::TapStep(CommandBlock* cycle, ExecEngine* engine) {
    int32_t& step = cycle->cycle.holeStep;
    const CXTSpindle* spindle = serial_spindle(engine);
    if (!spindle) {
        exec_add_command(engine, exec_new_error(IERR_TAPPING_NOT_SUPPORTED));
        step = -1;
        return 1;
    }
    InterpreterContext* in = engine->interp;
    TapState& s = state_;
    return hw_emit_next_step(engine, step, kLastStep, [&](int32_t& at) -> CommandBlock* {
        switch (at) {
        case 0: return start_hole(engine, s, at);
        case 1: return rapid_z(engine, in->cycle.rLevel);
        case 2:
            if (s.wasLocked) {
                at = 4;
                return nullptr;
            }
            return block_new_wait_spindle(0);
        // The spindle is off and stopped by now: the lock is its switch to
        // position mode. (The kernel's lock sequence would append its
        // steps behind this cycle's later ones.)
        case 3: return block_new_spindle_mode(1);
        case 5: return nm_spindle_to_zero(in, spindle->OrientSpeed(), in->machinePosition);
        case 10: return block_new_spindle_axis_mode(1, kTapSyncAxis, s.pitch);
        case 12: return peck(engine, s);
        case 14: return retract(engine, s, at);
        case 16: return block_new_spindle_axis_mode(0, kTapSyncAxis, 0.0);
        case 18: return s.wasLocked ? nullptr : block_new_spindle_lock(0);
        case 20: return cycle->cycle.returnInitial ? rapid_z(engine, in->cycle.initialLevel) : nullptr;
        case 22: return s.direction != 0 ? block_new_spindle(s.direction) : nullptr;
        default: return nullptr;
        }
    });
}

NmRigidTapper& nm_rigid_tapper() {
    static NmRigidTapper tapper;
    return tapper;
}

}  // namespace nextmove
