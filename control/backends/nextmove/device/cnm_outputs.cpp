// The output side: logical outputs to their targets (digital outputs,
// drives, expansion relays, shared values, CAN nodes), the read-back, the
// interlock, and the drives.
#include <algorithm>
#include <utility>

#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/nextmove/device/nm_texts.h"
#include "control/services/common/message_box.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/control_flags.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

// Switches logical outputs and keeps output_, the image of their states, in step with the card. A
// request goes through SetOutput, which applies the inversion and lets the outMap entry choose the
// target; PollOutputs later reads the card back and corrects the image. Spindle, drives and door
// depend on one another, so switching one may switch another, and enablingDrives_ stops the
// spindle and drive paths from calling each other endlessly. Waits for power-up give up the card
// lock, so state may change across them.
constexpr int kDprOutputWord = 282;
constexpr uint32_t kDriveRelayBit = 1u << 12;

bool is_shared_value_entry(int32_t entry) { return (entry >> 8) == 1; }
bool is_can_entry(int32_t entry) { return entry > 0 && (entry & 0x80) && (entry >> 8) == 0; }

}  // namespace

// Sends the level to the target that the entry names. True tells SetOutput to record the new state
// in output_; false means that the write failed, that the entry has no target, or that the image
// is kept by other code.
bool CNM::WriteOutputTarget(int output, bool value) {
    const int32_t entry = config_.outMap[output];
    // An output with no entry lives only in the image, so it counts as written.
    if (entry == 0) return true;
    if (entry >= 1 && entry <= 12) {
        if (CheckResultIfError(wrapper_.SetDigitalOutput(entry - 1, value)) != 0) return false;
        // Marks the switch as newer than the last output word read, so that PollOutputs does not
        // undo it in the image with an older word.
        unpublishedDigital_ |= static_cast<uint16_t>(1u << (entry - 1));
        return true;
    }
    if (entry == 16) {
        SetAmpsEnabled(value);
        // SetAmpsEnabled keeps the image bits of the drives itself.
        return false;
    }
    if (entry >= 32 && entry <= 43) {
        const int code = entry - 32;
        // Three entries belong to one node, starting at node 4. Entry 37 gives code 5, so node 5
        // with remainder 2, while entry 32 gives node 4 with remainder 0 and uses the plain relay
        // call.
        const int node = code / 3 + 4;
        if (code % 3 == 0)
            CheckResultIfError(wrapper_.SetNodeRelay(node, value ? 1 : 0));
        else
            CheckResultIfError(wrapper_.SetNodeRelayMode(node, code % 3, value ? 1 : 0));
        return true;
    }
    if (is_shared_value_entry(entry)) {
        CheckResultIfError(wrapper_.WriteSharedValue(entry & 0xFF, value ? 1.0 : 0.0));
        // The image bit is left to PollOutputs, which reads the shared value back.
        return false;
    }
    if (is_can_entry(entry)) {
        const int index = (entry >> 5) & 3;
        if (!config_.canOutNodes[index]) return false;
        const uint32_t bit = 1u << (entry & 31);
        // A CAN node is written as a whole word, so the other bits come from the copy in canOut_.
        const uint32_t word = value ? (canOut_[index] | bit) : (canOut_[index] & ~bit);
        if (CheckResultIfError(wrapper_.WriteCanOutputs(config_.canOutNodes[index], 0, static_cast<int32_t>(word))) !=
            0) {
            return false;
        }
        // The copy changes only after a successful write, so a failed switch does not slip out
        // with the next one.
        canOut_[index] = word;
        return true;
    }
    return false;
}

// Waits for a power-up delay since the drives came on, with the card lock
// left for the wait.
bool CNM::SleepUntilDrivesReady(uint32_t delay_ms) {
    // Unsigned subtraction keeps the elapsed time right when the tick counter wraps. With a delay
    // of 1000 and 300 ms already gone, only 700 ms are slept.
    const uint32_t elapsed = platform::tick_count() - driveEnableTime_;
    if (elapsed >= delay_ms) return true;
    // The caller may hold the lock several times over. All levels are released and the same number
    // taken back, so the caller's own unlocks still match.
    const int depth = cardLock_.ReleaseAll();
    platform::sleep_ms(delay_ms - elapsed);
    cardLock_.Reacquire(depth);
    return true;
}

// Switches one logical output. True means only that the number was in range: a request turned down
// because of the spindle, output 100 or a failed write also returns true, so look at output_ for
// the state. The interlock in CanSetOutput is not asked here; callers that need it ask first.
bool CNM::SetOutput(int output, bool on) {
    if (output < 0 || output >= 512) return false;
    std::lock_guard card(cardLock_);
    // The drives must be powered before the spindle starts. enablingDrives_ is set when
    // EnableDrives itself switches output 0, and then this step is skipped.
    if (output == 0 && on && !enablingDrives_) {
        if (output_.Test(100) || status_.Test(1)) return true;
        EnableDrives(true, false);
        SleepUntilDrivesReady(static_cast<uint32_t>(config_.powerDelaySpindle));
    }
    // Output 100 does not come on while the spindle is commanded or bit 222 is still on, the
    // counterpart of the check on output 100 above.
    if (output == 100 && on && (output_.Test(0) || status_.Test(222))) return true;
    // For an inverted output, on is sent as 0 and off as 1, while the image keeps the logical
    // state.
    const bool sent = on != config_.outputInvert.Test(output);
    if (WriteOutputTarget(output, sent)) output_.Set(output, on);
    // The spindle's speed signal goes along with its output: off sends the value for zero speed,
    // and on applies the present override factor again. A spindle in position mode is left alone.
    if (output == 0 && !(spindle_ && spindle_->IsPositionMode())) {
        if (!on)
            SetSpindleOutput(SpeedToOutput(0));
        else
            SetSpindleOverride(ssoFactor_);
    }
    platform::log_printf(platform::LOG_VERBOSE, "Setting Output %d %s", output, on ? "On" : "Off");
    return true;
}

// Rebuilds the image from the card. False means that a CAN node could not be read; the other
// outputs are still updated.
bool CNM::PollOutputs(bool include_expansion) {
    bool ok = true;
    uint16_t word = 0;
    uint16_t unpublished = 0;
    {
        std::lock_guard card(cardLock_);
        // Takes the marks and clears them in one step, so a switch is protected for this read-back
        // only, unless it is made again.
        unpublished = std::exchange(unpublishedDigital_, uint16_t{0});
        CheckResultIfError(wrapper_.ReadDprShort(kDprOutputWord, &word));
        for (int node = 0; node < 4; ++node) {
            if (!config_.canOutNodes[node]) continue;
            int32_t outputs = 0;
            const int32_t status = wrapper_.ReadCanOutputs(config_.canOutNodes[node], &outputs);
            if (status != 0) {
                if (status != 22) CheckResult(status);
                // A node that does not answer is taken as having its outputs off. Status 22 is not
                // reported, but it still makes the result false.
                outputs = 0;
                ok = false;
            }
            canOut_[node] = static_cast<uint32_t>(outputs);
        }
        if (postOutputHook_) postOutputHook_(*this);
    }
    std::lock_guard card(cardLock_);
    for (int n = 0; n < 512; ++n) {
        const int32_t entry = config_.outMap[n];
        bool value = false;
        if (entry == 0) continue;
        if (is_shared_value_entry(entry)) {
            double shared = 0.0;
            // A shared value that cannot be read leaves the image as it was.
            if (wrapper_.ReadSharedValue(entry & 0xFF, &shared) != 0) continue;
            value = shared != 0.0;
        } else if (entry >= 1 && entry <= 12) {
            value = (word >> (entry - 1)) & 1u;
            // A switch this word may predate (made just before the read, or since) keeps its image bit until the
            // next read-back: a stale word would show a running spindle as off, and its direction could then be
            // changed while it turns.
            const bool recent = ((unpublished | unpublishedDigital_) >> (entry - 1)) & 1u;
            if (recent && (value != config_.outputInvert.Test(n)) != output_.Test(n)) continue;
        } else if (entry == 16) {
            value = (word & kDriveRelayBit) != 0;
        } else if (entry >= 32 && entry <= 43 && include_expansion) {
            // These relays are not read back; with include_expansion they are simply taken as off,
            // and without it their image bits stay.
            value = false;
        } else if (is_can_entry(entry) && config_.canOutNodes[(entry >> 5) & 3]) {
            value = (canOut_[(entry >> 5) & 3] >> (entry & 31)) & 1u;
        } else {
            continue;
        }
        // Undoes the inversion made in SetOutput: an inverted output read as 0 is shown as on.
        output_.Set(n, value != config_.outputInvert.Test(n));
    }
    // Axes cannot stay marked as enabled once the drive bit 104 has gone off, so 103 is cleared
    // here and 110 follows it.
    if (output_.Test(103) && !output_.Test(104)) {
        CheckResultIfError(wrapper_.DisableAxis(CardAxis(0)));
        output_.Set(103, false);
    }
    output_.Set(110, output_.Test(103));
    return ok;
}

// The interlock, asked before a switch. Switching off is allowed except for output 102, which must
// stay on while output 0 or status bit 222 is on.
bool CNM::CanSetOutput(int output, bool on) {
    // Switching anything on needs both status 511 and status 34.
    if (on && !(status_.Test(511) && status_.Test(34))) return false;
    switch (output) {
    case 0: return !on || !((spindle_ && spindle_->IsPositionMode()) || output_.Test(100) || status_.Test(125));
    case 3: return !on || (options_ & 0x8);
    case 100: return !on || (status_.Test(4) && !status_.Test(222));
    case 101: return !on || (options_ & 0x10);
    case 102: return on || (!output_.Test(0) && !status_.Test(222));
    case 112: return !on || (options_ & 0x200);
    default: return true;
    }
}

void CNM::ResetOutputs(bool drives_too) {
    std::lock_guard card(cardLock_);
    for (int n = 0; n < 512; ++n) {
        if (config_.resetOutputs.Test(n)) SetOutput(n, false);
    }
    // With KeepDrives the drives stay powered through a reset even when drives_too is set.
    if (drives_too && !KeepDrives()) EnableDrives(false, false);
    UnlockDoor();
}

void CNM::UnlockDoor() {
    if (status_.Test(222)) {
        // Bit 222 still on means the door has to wait; StatusChanges carries the request out when
        // the bit drops, unless a run still moves.
        doorUnlockPending_ = 1;
        return;
    }
    SetOutput(102, false);
    if (options_ & 0x4) SetOutput(4, false);
}

// Switches the common drive enable and keeps image bit 104. Outside a held run, coming on resets
// the card axes first; going off disables the axes and the spindle output before the power is
// removed.
void CNM::SetAmpsEnabled(bool on) {
    std::lock_guard card(cardLock_);
    const bool feedHoldRun = inFeedHold_ && RunActive();
    if (on == AreDrivesOn()) {
        // The drives are already off here, but with KeepDrives the axes may still be marked as
        // enabled in bit 110, so that state is cleared too.
        if (!on && KeepDrives() && output_.Test(110)) {
            EnableDrives(false, true);
            SetOutput(0, false);
        }
        return;
    }
    if (!on) {
        EnableDrives(false, true);
        SetOutput(0, false);
    } else if (!feedHoldRun) {
        for (int c = 0; c < kCardAxes; ++c) CheckResultIfError(wrapper_.ResetAxis(c));
    }
    CheckResultIfError(wrapper_.SetDriveEnable(on));
    output_.Set(104, on);
    // Start of the power-up delays in SleepUntilDrivesReady. A call that finds the drives already
    // on does not restart them.
    if (on) driveEnableTime_ = platform::tick_count();
}

// Enables or disables the configured axes. Coming on runs in a fixed order: reset, power, power-up
// delay, spindle if output 106 asks for it, then the axes. False is returned only when the
// interlock refuses.
bool CNM::EnableDrives(bool on, bool forced) {
    if (!CanSetOutput(104, on)) return false;
    std::lock_guard card(cardLock_);
    const bool feedHoldRun = inFeedHold_ && RunActive();
    if (on) {
        if (!feedHoldRun) {
            for (int i = 0; i < configuredAxes_; ++i) CheckResultIfError(wrapper_.ResetAxis(CardAxis(i)));
        }
        SetAmpsEnabled(true);
        SleepUntilDrivesReady(static_cast<uint32_t>(config_.powerDelayAmps));
        if (output_.Test(106)) {
            // Set around the call so that SetOutput does not come back here to enable the drives.
            enablingDrives_ = true;
            SetOutput(0, true);
            enablingDrives_ = false;
        }
        bool all = true;
        for (int i = 0; i < configuredAxes_; ++i)
            all = CheckResultIfError(wrapper_.EnableAxis(CardAxis(i))) == 0 && all;
        // The second reset comes 250 ms after the axes are enabled, and only if every one of them
        // succeeded and no held run would be disturbed.
        if (all && !feedHoldRun) {
            platform::sleep_ms(250);
            for (int i = 0; i < configuredAxes_; ++i) CheckResultIfError(wrapper_.ResetAxis(CardAxis(i)));
        }
        output_.Set(110, true);
        output_.Set(103, true);
        return true;
    }
    // With KeepDrives an ordinary request to switch off is ignored while the card reports the
    // drives enabled; forced overrides this. If the state cannot be read, the axes are disabled.
    if (KeepDrives() && !forced) {
        int32_t enabled = 0;
        if (wrapper_.GetDriveEnable(&enabled) == 0 && enabled) return true;
    }
    for (int i = 0; i < configuredAxes_; ++i) CheckResultIfError(wrapper_.DisableAxis(CardAxis(i)));
    if (output_.Test(106)) SetOutput(0, false);
    output_.Set(110, false);
    output_.Set(103, false);
    return true;
}

// Switches the axes off after autoOffSeconds_ without work; it has to be called repeatedly. A
// deadline of 0 means that no countdown runs. With 60 s and the first idle call at tick 5000 the
// deadline is 65000, and the first idle call from then on switches off.
void CNM::CheckAutoAmpsOff() {
    if (!KeepDrives() || autoOffSeconds_ == 0) return;
    const ControlContext* ctx = context_;
    const uint32_t run = ctx ? ctx->runFlags.load() : 0;
    // A verify run counts as no run, and so does a pause that was not made with the hold button.
    const bool noRun = !(run & RUN_RUNNING) || (run & RUN_VERIFY) || ((run & RUN_PAUSED) && !(run & RUN_HOLD_BUTTON)) ||
                       (ctx && (ctx->state.load() & 0x800));
    const bool idle = output_.Test(103) && mainQueue_.count == 0 && noRun;
    const int32_t now = static_cast<int32_t>(platform::tick_count());
    if (!idle) {
        // Any activity drops the countdown, so the next idle time starts from the full length.
        autoOffDeadline_ = 0;
    } else if (autoOffDeadline_ == 0) {
        autoOffDeadline_ = now + autoOffSeconds_ * 1000;
    } else if (now - autoOffDeadline_ >= 0) {
        autoOffDeadline_ = 0;
        // Forced, because KeepDrives is on here and an ordinary request would leave the drives
        // enabled.
        EnableDrives(false, true);
    }
}

// Gives the card the type of each configured CAN node. A node used for both inputs and outputs is
// set once, with its input type; if the output type differs, the operator is told and the input
// type still stands.
void CNM::SetupCanNodes() {
    std::lock_guard card(cardLock_);
    std::vector<std::pair<int, int>> nodes;
    for (int i = 0; i < 4; ++i) {
        if (config_.canInNodes[i]) nodes.emplace_back(config_.canInNodes[i], config_.canInTypes[i]);
    }
    for (int i = 0; i < 4; ++i) {
        const int node = config_.canOutNodes[i];
        if (!node) continue;
        auto same = std::find_if(nodes.begin(), nodes.end(), [&](const auto& p) { return p.first == node; });
        if (same != nodes.end()) {
            if (same->second != config_.canOutTypes[i]) {
                shell::show_message(platform::format_printf(kCanMismatchText, node),
                                    shell::MB_OK | shell::MB_ICONERROR);
            }
            continue;
        }
        nodes.emplace_back(node, config_.canOutTypes[i]);
    }
    for (const auto& [node, type] : nodes) {
        const int32_t status = wrapper_.SetCanNodeType(node, type);
        CheckResultIfError(status);
        platform::log_printf(platform::LOG_VERBOSE, "CAN Node %d set to type %d (iRet = %d)", node, type, status);
    }
    // Loads canOut_ from the nodes, so that the first switch of one CAN output does not write
    // stale values to its neighbours.
    PollOutputs(false);
}

// Tries the configured nodes and adds the numbers of those that fail to text, separated by commas.
// Unlike the polling, status 22 counts as a failure here. A node that fails in both lists is named
// twice.
bool CNM::GetFailedCanNodes(std::string& text) {
    std::lock_guard card(cardLock_);
    bool failed = false;
    for (uint8_t* nodes : {config_.canInNodes, config_.canOutNodes}) {
        for (int i = 0; i < 4; ++i) {
            if (!nodes[i]) continue;
            int32_t word = 0;
            const int32_t status = nodes == config_.canInNodes ? wrapper_.ReadCanInputs(nodes[i], &word)
                                                               : wrapper_.ReadCanOutputs(nodes[i], &word);
            if (status == 0) continue;
            if (!text.empty()) text += ", ";
            text += std::to_string(nodes[i]);
            // The failed node is removed from the configuration, so polling and output writes skip
            // it from now on.
            nodes[i] = 0;
            failed = true;
        }
    }
    return failed;
}

}  // namespace nextmove
