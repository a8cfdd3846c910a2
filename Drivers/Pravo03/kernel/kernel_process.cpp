// The driver's build of the engine step: requests queued by the callers are
// applied at the start of the next step, in a fixed precedence (abort, stop
// and emergency stop, feed hold, pause, resume), over seven process states.

#include "PravoAPI/engine/pv_timing.h"
#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/engine/stepper.h"

namespace pravo {

namespace {
constexpr char kModule[] = "Pravo03";
}

// Only records the request; nothing takes effect until Process drains the list in
// processAsyncCmds.
void CStepper::QueueAsyncCmd(ASYNC_REQUEST type, std::uint32_t value) {
    CSLock lock(engineLock);
    asyncCmds.push_back({type, value});
}

// The callers' immediate commands become queued requests: a stop asked as
// STOP_STOP holds the feed, STOP_HALT stops, STOP_ESTOP stops at once.
void CStepper::processAsyncCmd(ASYNC_CMD_TYPE type, unsigned long value) {
    switch (type) {
    case ASYNC_STOP: QueueAsyncCmd(REQUEST_FEEDHOLD, 0); break;
    case ASYNC_HALT: QueueAsyncCmd(REQUEST_STOP, 0); break;
    case ASYNC_ESTOP: QueueAsyncCmd(REQUEST_ESTOP, 0); break;
    case ASYNC_FRO: QueueAsyncCmd(REQUEST_FRO, static_cast<std::uint32_t>(value)); break;
    case ASYNC_OUTPUT_ON: QueueAsyncCmd(REQUEST_OUTPUT_ON, static_cast<std::uint32_t>(value)); break;
    case ASYNC_OUTPUT_OFF: QueueAsyncCmd(REQUEST_OUTPUT_OFF, static_cast<std::uint32_t>(value)); break;
    }
}

// Flag requests are only collected here and acted on later by applyRequests, while feed override
// and output changes take effect in queue order.
void CStepper::processAsyncCmds() {
    std::vector<AsyncCmd> pending;
    // The swap empties the shared list first, so a request added during the loop waits for the
    // next step and cannot disturb the iteration.
    pending.swap(asyncCmds);
    for (const AsyncCmd& cmd : pending) {
        switch (cmd.type) {
        case REQUEST_FRO:
            // The value is a percentage: 50 gives a factor of 0.5.
            froFactor = CPVFloat(static_cast<std::int32_t>(cmd.value)) / CPVFloat(100);
            for (unsigned pos = queue.GetFirstPos(); pos != CCmdQueue::kNoPos;) {
                BUFCMD* queued = queue.GetNext(pos);
                // Setpoints of queued linear moves were worked out under the old factor, so their
                // valid flag is dropped. A move already in its final deceleration keeps its
                // setpoint.
                if (queued && queued->type == BUFCMD_MOVE &&
                    (queued->profile.Mode & MOTION_MODE_TYPE_MASK) == MOTION_MODE_LINEAR &&
                    queued->profile.Phase != PHASE_FINAL_DECEL)
                    queued->profile.Flags &= ~PROFILE_SETPOINT_VALID;
            }
            break;
        case REQUEST_OUTPUT_ON:
        case REQUEST_OUTPUT_OFF: SetOutput(static_cast<std::int32_t>(cmd.value), cmd.type == REQUEST_OUTPUT_ON); break;
        case REQUEST_VALUE: break;
        default:
            // One bit per request type, so asking twice before the step is the same as asking
            // once. A bit stays set until it is cleared, which lets a pause wait over several
            // steps.
            if (cmd.type >= REQUEST_ABORT && cmd.type <= REQUEST_RESUME) requestFlags |= 1u << cmd.type;
            break;
        }
    }
}

// Abort and stop return early, so the lower requests are not looked at in the same step.
void CStepper::applyRequests() {
    if (requested(REQUEST_ABORT)) {
        CPVTrace::Trace(TRACE_VERBOSE, "Abort Requested");
        onStopped(true);
        return;
    }
    if (requested(REQUEST_ESTOP) || requested(REQUEST_STOP)) {
        const bool emergency = requested(REQUEST_ESTOP);
        CPVTrace::Trace(TRACE_VERBOSE, "%s Requested %s profile", emergency ? "ESTOP" : "STOP",
                        currentProfile ? "WITH" : "WITHOUT");
        // A moving profile is first slowed to zero feed; Process calls onStopped once that feed is
        // reached. With no profile there is nothing to slow down, so the stop is completed here.
        if (currentProfile) {
            setProfileTargetFeed(currentProfile, CPVFloat());
            setState(emergency ? EstopStopping : Stopping);
        } else {
            onStopped(emergency);
        }
        // Both bits go together, otherwise the next step would start the same stop again.
        clearRequest(REQUEST_ESTOP);
        clearRequest(REQUEST_STOP);
        return;
    }
    // The state is sampled once, so a hold begun below is not undone by a resume pending in the
    // same step.
    const ProcessState s = state.load();
    // The hold bit is left set on purpose: CommandCompleted tests it when the move ends during the
    // slowdown. The state test keeps the hold from being applied again meanwhile.
    if (requested(REQUEST_FEEDHOLD) && (s == Idle || s == Running)) {
        CPVTrace::Trace(TRACE_VERBOSE, "Feedhold Requested %s profile", currentProfile ? "WITH" : "WITHOUT");
        if (currentProfile) {
            setProfileTargetFeed(currentProfile, CPVFloat());
            setState(FeedHolding);
        } else {
            setState(FeedholdPaused);
        }
    }
    // A pause never interrupts a command. While one is current the bit stays pending, and
    // CommandCompleted applies it when the command ends.
    if (requested(REQUEST_PAUSE) && (s == Idle || s == Running) && currentCommand == nullptr) {
        CPVTrace::Trace(TRACE_VERBOSE, "Pause Requested");
        setState(Paused);
        CPVTrace::Trace(TRACE_VERBOSE, " >> Pause Effected");
    }
    if (requested(REQUEST_RESUME)) {
        CPVTrace::Trace(TRACE_VERBOSE, "Resume Requested");
        if (s == FeedholdPaused && currentProfile) {
            // The hold had set the target feed to zero, so the move's own feed must be put back or
            // it would never move again.
            setProfileTargetFeed(currentProfile, currentProfile->Feed);
            CPVTrace::Trace(TRACE_VERBOSE, " >> Resuming interrupted move");
        }
        if (s == Paused || s == FeedholdPaused) {
            CPVTrace::Trace(TRACE_VERBOSE, " >> Resuming");
            setState(Running);
        }
        // Resume also cancels pauses and holds still pending, even when the engine was not paused.
        for (ASYNC_REQUEST r : {REQUEST_RESUME, REQUEST_PAUSE, REQUEST_PAUSE_AFTER, REQUEST_FEEDHOLD}) clearRequest(r);
    }
}

// One engine step. The order matters: finished motion is settled before requests are applied, so a
// stop arriving as the last axis halts finds no profile and completes at once.
void CStepper::Process() {
    const std::uint32_t now = currentTickCount();
    beatElapsed = TickCountDiff(now, lastBeatTick);
    lastBeatTick = now;
    processAsyncCmds();
    ScanInputs(scannedInputs);
    ScanOutputs(scannedOutputs);
    if (currentProfile) {
        // The result is a bit mask of axes still moving. If the profile holds 0x07 and 0x05 comes
        // back, axis 1 (0x02) is logged as stopped and dropped from the profile.
        const std::uint32_t moving = UpdateAxesStatus(actualPositions, remainingSteps, nullptr, nullptr);
        if (moving != currentProfile->Axes) {
            CPVTrace::Trace(TRACE_VERBOSE, "Axes 0x%02X have stopped",
                            static_cast<unsigned>(currentProfile->Axes & ~moving));
            currentProfile->Axes = moving;
        }
        if (moving == 0) {
            CPVTrace::Trace(TRACE_VERBOSE, "Profile not moving!");
            currentProfile = nullptr;
            // CommandCompleted reads the record straight away, so a current profile must always
            // come with a current command.
            CommandCompleted(currentCommand, true);
        }
    }
    applyRequests();
    const ProcessState s = state.load();
    // While paused, no profile is advanced and no command started, but finishStep still runs.
    if (s != Paused && s != FeedholdPaused) {
        if (currentProfile) {
            if (calcProfileUpdate(currentProfile)) effectProfileUpdate(currentProfile);
            // State and profile are read again because the update above may have changed them.
            const ProcessState holding = state.load();
            if (currentProfile && currentProfile->CurrentFeed.isZero() &&
                (holding == FeedHolding || holding == Stopping || holding == EstopStopping)) {
                CPVTrace::Trace(TRACE_VERBOSE, "Profile Feedrate zero while Pausing/Feedholding");
                if (holding == FeedHolding) {
                    // The profile is kept here, so that a resume can continue the interrupted
                    // move; onStopped below discards it.
                    setState(FeedholdPaused);
                } else {
                    onStopped(holding == EstopStopping);
                }
            }
        } else if (state.load() == Idle && queue.PeekNextCommand()) {
            CPVTrace::Trace(TRACE_VERBOSE, "New Command Present -- Initiating RUN MODE");
            setState(Running);
        }
        runQueuedCommands();
    }
    finishStep();
}

void CStepper::CommandCompleted(BUFCMD* cmd, bool ok) {
    // Copied first, because the tests at the end run after the record may have left the queue.
    const std::uint8_t type = cmd->type;
    if (cmd == currentCommand) {
        currentCommand = nullptr;
        currentProfile = nullptr;
    }
    if (IsCommandDone(cmd, ok)) {
        lastCompletedId = cmd->cmdId;
        ++completedCount;
        // Completion works on the head of the queue only, so the finished command must be the
        // oldest one.
        BUFCMD* removed = queue.RemoveNextCommand();
        PV_ASSERT(kModule, removed == cmd);
    }
    const ProcessState s = state.load();
    if (requested(REQUEST_PAUSE) && s == Running) {
        setState(Paused);
    } else if (requested(REQUEST_FEEDHOLD) && s == FeedHolding && type == BUFCMD_MOVE) {
        // The move ended before its feed reached zero. The hold still takes effect, with no
        // profile left to resume.
        setState(FeedholdPaused);
    } else if (requested(REQUEST_PAUSE_AFTER) && s == Running && type == 2) {
        setState(Paused);
    } else if (s == Stopping) {
        onStopped(false);
    } else if (s == EstopStopping) {
        onStopped(true);
    }
}

// The engine stops: the current move is given up, every queued record is
// dropped without completing, and the requests are forgotten.
void CStepper::onStopped(bool estop) {
    // Guards against re-entry: a call made while the purge below is running returns without doing
    // anything.
    if (purging) return;
    purging = true;
    setState(Idle);
    requestFlags = 0;
    InvalidateProfile(false);
    currentCommand = nullptr;
    currentProfile = nullptr;
    long purged = 0;
    while (queue.RemoveNextCommand()) ++purged;
    purging = false;
    if (purged > 0) CPVTrace::Trace(TRACE_VERBOSE, "PurgeCommands() - %ld Purged", purged);
    for (std::uint32_t i = 0; i < 8; ++i) {
        // The dropped moves will not be made, so the parse position returns to where each axis
        // really is. With an axisMask of 0x05, axes 0 and 2 are updated.
        if ((axisMask >> i) & 1) parsePositions[i] = actualPositions[i];
    }
    CPVTrace::Trace(TRACE_VERBOSE, "Stopped (%s)", estop ? "emergency" : "normal");
}

void CStepper::purgeCommands() { onStopped(false); }

const char* CStepper::getStateName(ProcessState s) {
    // Indexed by the state's value, so the order must match ProcessState.
    static const char* const kNames[] = {"Idle",           "Running", "FeedHolding",    "Stopping",
                                         "Estop Stopping", "Paused",  "Feedhold Paused"};
    return s >= Idle && s <= FeedholdPaused ? kNames[s] : "!!!Invalid!!!";
}

}  // namespace pravo
