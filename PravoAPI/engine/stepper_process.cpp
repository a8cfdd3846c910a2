// One engine step, and how buffered and immediate commands are executed,
// completed and purged.

#include "PravoAPI/engine/pv_timing.h"
#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/engine/stepper.h"

namespace pravo {

namespace {}

// Starts queued commands in order while running and no move is under way;
// an empty queue ends the run.
void CStepper::runQueuedCommands() {
    while (state.load() == Running && !currentProfile) {
        BUFCMD* next = queue.PeekNextCommand();
        if (!next) {
            CPVTrace::Trace(TRACE_VERBOSE, "Command Q empty - IDLING");
            setState(Idle);
            break;
        }
        // A move waits at the head of the queue while the card readies its drives.
        if (next->type == BUFCMD_MOVE && next->profile.Axes != 0 && !ReadyForMotion()) break;
        processCmd(next);
    }
}

// The end of every step: plan the next queued move and publish the axes.
void CStepper::finishStep() {
    if (Profile* ahead = findNextProfileNeedingCalc()) calcProfileUpdate(ahead);
    std::uint32_t status[8] = {};
    UpdateAxesStatus(actualPositions, remainingSteps, nullptr, status);
    publish(status);
}

void CStepper::publish(const std::uint32_t* status) {
    CSLock lock(statusLock);
    for (std::uint32_t i = 0; i < axisSpan && i < 8; ++i) {
        publishedStatus[i] = status[i];
        publishedPositions[i] = actualPositions[i];
    }
    publishedOutputs = scannedOutputs;
    publishedInputs = scannedInputs;
    publishedLastCompletedId = lastCompletedId;
}

std::uint32_t CStepper::UpdateAxesStatus(std::int32_t* positions, std::int32_t* remaining, std::int32_t* extra,
                                         std::uint32_t* status) {
    std::uint32_t moving = currentProfile ? currentProfile->Axes : 0;
    if (moving != 0) moving = GetAxesStatus(moving, actualPositions, remaining, extra, status);
    // Every enabled axis up to the highest one, gaps in the enabled set included.
    for (std::uint32_t i = 0; i < axisSpan && i < 8; ++i) {
        if (!((axisMask >> i) & 1)) continue;
        if (!((moving >> i) & 1)) {
            if (remaining) remaining[i] = 0;
            if (status) status[i] = 0;
        }
        if (positions) positions[i] = actualPositions[i];
    }
    return moving;
}

std::uint32_t CStepper::GetAxesMoving() { return currentProfile ? currentProfile->Axes : 0; }

void CStepper::processCmd(BUFCMD* cmd) {
    PV_ASSERT(kModule, currentCommand == nullptr);
    currentCommand = cmd;
    switch (cmd->type) {
    case BUFCMD_MOVE:
        if (!(cmd->profile.Flags & PROFILE_SETPOINT_VALID)) calcProfileUpdate(&cmd->profile);
        if (cmd->profile.Axes != 0) {
            DoProfile(&cmd->profile);
            return;
        }
        break;
    case BUFCMD_OUTPUT: setOutput(cmd->output.which, cmd->output.on); break;
    case BUFCMD_MARKER:
    case BUFCMD_HOME_AXIS: break;
    default: PV_ASSERT(kModule, false); break;
    }
    CommandCompleted(cmd, true);
}

bool CStepper::IsCommandDone(BUFCMD* cmd, bool ok) { return cmd->segmentKind == 0 ? true : NextSegment(cmd, ok); }

void CStepper::InvalidateProfile(bool ok) {
    if (!currentProfile) return;
    const std::uint32_t axes = currentProfile->Axes;
    GetAxesStatus(axes, actualPositions, nullptr, nullptr, nullptr);
    for (std::uint32_t i = 0; i < 8; ++i) {
        if ((axes >> i) & 1) parsePositions[i] = actualPositions[i];
    }
    CommandCompleted(currentCommand, ok);
}

Profile* CStepper::findNextProfileNeedingCalc() {
    for (unsigned pos = queue.GetFirstPos(); pos != CCmdQueue::kNoPos;) {
        BUFCMD* cmd = queue.GetNext(pos);
        if (cmd && cmd->type == BUFCMD_MOVE && !(cmd->profile.Flags & PROFILE_SETPOINT_VALID)) return &cmd->profile;
    }
    return nullptr;
}

void CStepper::setState(ProcessState s) {
    if (s == state.load()) return;
    CPVTrace::Trace(TRACE_VERBOSE, "Changing ProcessState from %s to %s", getStateName(state.load()), getStateName(s));
    state = s;
}

// The stepper API's engine; the driver's build has its own versions of these.
#if !PRAVO_KERNEL_BUILD

void CStepper::Process() {
    const std::uint32_t now = currentTickCount();
    beatElapsed = TickCountDiff(now, lastBeatTick);
    lastBeatTick = now;
    ScanInputs(scannedInputs);
    ScanOutputs(scannedOutputs);

    if (currentProfile) {
        const std::uint32_t moving = UpdateAxesStatus(actualPositions, remainingSteps, nullptr, nullptr);
        if (moving != currentProfile->Axes) currentProfile->Axes = moving;
        if (moving == 0) {
            currentProfile = nullptr;
            CommandCompleted(currentCommand, true);
        }
    }
    if (!currentProfile) {
        if (state == Idle && queue.PeekNextCommand()) setState(Running);
    } else {
        if (calcProfileUpdate(currentProfile)) effectProfileUpdate(currentProfile);
        // A stop input may have ended the move inside the update.
        if (currentProfile && state == Stopping && currentProfile->CurrentFeed.isZero()) purgeCommands();
    }
    runQueuedCommands();
    finishStep();
}

void CStepper::CommandCompleted(BUFCMD* cmd, bool ok) {
    if (cmd == currentCommand) {
        currentCommand = nullptr;
        currentProfile = nullptr;
    }
    if (IsCommandDone(cmd, ok)) {
        lastCompletedId = cmd->cmdId;
        BUFCMD* removed = queue.RemoveNextCommand();
        PV_ASSERT(kModule, removed == cmd);
    }
    if (state == Stopping && !purging) purgeCommands();
}

const char* CStepper::getStateName(ProcessState s) {
    switch (s) {
    case Idle: return "Idle";
    case Running: return "Running";
    case Stopping: return "Stopping";
    }
    return "!!!Invalid!!!";
}

void CStepper::processAsyncCmd(ASYNC_CMD_TYPE type, unsigned long value) {
    switch (type) {
    case ASYNC_STOP:
        if (currentProfile) {
            CPVTrace::Trace(TRACE_VERBOSE, "Stop Cmd Processed %s profile", "WITH");
            setProfileTargetFeed(currentProfile, CPVFloat());
            setState(Stopping);
        } else {
            CPVTrace::Trace(TRACE_VERBOSE, "Stop Cmd Processed %s profile", "WITHOUT");
            purgeCommands();
        }
        break;
    case ASYNC_HALT:
        purgeCommands();
        CPVTrace::Trace(TRACE_VERBOSE, "Halt Cmd Processed");
        break;
    case ASYNC_ESTOP:
        purgeCommands();
        SetMotors(false);
        CPVTrace::Trace(TRACE_VERBOSE, "Estop Cmd Processed");
        break;
    case ASYNC_FRO:
        froFactor = CPVFloat(static_cast<std::int32_t>(value)) / CPVFloat(100);
        if (state != Stopping) {
            for (unsigned pos = queue.GetFirstPos(); pos != CCmdQueue::kNoPos;) {
                BUFCMD* cmd = queue.GetNext(pos);
                if (cmd && cmd->type == BUFCMD_MOVE && (cmd->profile.Mode & MOTION_MODE_ENABLE_FRO) &&
                    cmd->profile.Phase != PHASE_FINAL_DECEL)
                    cmd->profile.Flags &= ~PROFILE_SETPOINT_VALID;
            }
        }
        CPVTrace::Trace(TRACE_VERBOSE, "UpdateFRO Cmd Processed");
        break;
    case ASYNC_OUTPUT_ON:
    case ASYNC_OUTPUT_OFF:
        SetOutput(static_cast<std::int32_t>(value), type == ASYNC_OUTPUT_ON);
        CPVTrace::Trace(TRACE_VERBOSE, "SetOutput Cmd Processed");
        break;
    default: break;
    }
}

void CStepper::purgeCommands() {
    CPVTrace::Trace(TRACE_VERBOSE, "doAbort()");
    InvalidateProfile(false);
    long purged = 0;
    purging = true;  // completions below are part of this purge
    while (BUFCMD* cmd = queue.PeekNextCommand()) {
        CommandCompleted(cmd, false);
        ++purged;
    }
    purging = false;
    if (purged > 0) CPVTrace::Trace(TRACE_VERBOSE, "PurgeCommands() - %ld Purged", purged);
    for (std::uint32_t i = 0; i < 8; ++i) {
        if ((axisMask >> i) & 1) parsePositions[i] = actualPositions[i];
    }
    setState(Idle);
}

#endif  // !PRAVO_KERNEL_BUILD

}  // namespace pravo
