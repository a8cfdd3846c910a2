/*
 * Moves the machining channel between its states by writing controller registers and then bringing
 * the shared memory and the block stream into line with them. Selecting a program stops the
 * controller, checks the program, restores the power-on modal state and leaves the channel in
 * state 1, from which RunProgram starts it. Selection, the restart of a held run and the block
 * search wait for the controller to report sequence 0 before they go on. The channel record, the
 * link's atomic flags and the stream are shared by these steps, so the order of writes within a
 * step matters.
 */
#include "Lib/Nolvex/items/channel_control.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/image/program_file.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/items/channel_actions.h"
#include "Lib/Nolvex/items/system_steps.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/stream/status_fields.h"
#include "Lib/Nolvex/stream/tracking.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace nolvex {

namespace {

// Without the communication thread the wait exchanges the status itself.
bool executing_zero(Broker& b) {
    ChannelLink& l = *b.link;
    if (!load_shared(b.image->commThreadRunning)) {
        // The exchange works on a copy, so statusLock is held just for the assignment and not
        // while the controller is being asked.
        ControllerStatus status = l.copy_status();
        b.bridge.exchange(status.data());
        std::lock_guard guard(l.statusLock);
        l.status = status;
    }
    return status_int(l.copy_status(), kStatusSequence) == 0;
}

// The axes a program moves must be enabled and off their limits: X, Y, Z
// and, on a machine with one, the fourth.
int32_t axes_refuse_run(Broker& b) {
    const NCSharedMemory& m = *b.image;
    // The fourth axis counts when both the configured axis count and the machine's extra axis
    // count include it. The first axis that fails decides the code, and on one axis a drive that
    // is off is reported before a limit.
    const int axes = b.axisCount >= 4 && m.extraAxisCount >= 1 ? 4 : 3;
    for (int k = 0; k < axes; ++k) {
        const NCAxisRecord& axis = m.axes[k];
        if (!axis.inUse) continue;
        if (load_shared(axis.driveEnabled) == 0) return NC_ERR_DRIVE_OFF;
        if (load_shared(axis.limitState) != 0) return NC_ERR_LIMIT;
    }
    return 0;
}

// A new program starts without the hand-wheel and manual corrections of the
// one before.
void reset_axis_corrections(Broker& b, ChannelLink& l) {
    NCSharedMemory& m = *b.image;
    for (int k = 0; k < 4; ++k) {
        l.stream.pendingCorrection[k] = 0;
        l.stream.manualOffset[k].store(0);
        // The register is written just for an axis whose hand wheel is on, while the offsets of
        // all four are cleared regardless.
        if (m.axes[k].handWheelOn) {
            b.write_register(5, 40 + k, 0);
            store_shared(m.axes[k].handWheelOn, 0);
        }
        store_shared(m.axes[k].handWheelOffset, 0.0);
        store_shared(l.stream.manualOffsetSequence[k], -1);
    }
}

// Positive as a signed 32-bit value for every tick count.
int32_t check_start_tick() {
    const auto tick = static_cast<int32_t>(platform::tick_count() & 0x7FFFFFFF);
    // A tick count of 0x80000000 masks to 0, which would read as "no check runs", so 1 takes its
    // place.
    return tick > 0 ? tick : 1;
}

}  // namespace

NotedCheckStart::NotedCheckStart(Broker& b) : broker_(b) {
    store_shared(broker_.image->channels[0].checkStartTick, check_start_tick());
}

NotedCheckStart::~NotedCheckStart() { store_shared(broker_.image->channels[0].checkStartTick, 0); }

// The status is tested before the clock, so a controller already at 0 costs no sleep. A timeout
// with the link up still returns 0, so callers must not take 0 as proof that sequence 0 was
// reached.
int32_t wait_for_sequence_zero(Broker& b) {
    const uint64_t start = platform::now_ms();
    while (!executing_zero(b)) {
        if (platform::now_ms() - start >= kControllerWaitMs) {
            platform::log_printf(platform::LOG_WARNING, "The controller did not report block 0 within %u ms",
                                 kControllerWaitMs);
            return load_shared(b.image->connected) ? 0 : NC_ERR_LINK;
        }
        platform::sleep_ms(10);
    }
    return 0;
}

bool ResetChannelModalState(Broker& b) {
    NCSharedMemory& m = *b.image;
    NCChannelRecord& c = m.channels[0];
    ChannelLink& l = *b.link;
    store_shared(c.channelState, kChannelIdle);
    ResetBlockRing(l.stream, stream_context(b));
    set_power_on_modal_codes(m, b.mode);
    // The remembered codes are read after the power-on codes are set, so the stream compares its
    // next blocks with the reset state and not with the program before.
    l.stream.rememberedSurfaceCode = load_shared(c.modalCodes[16]);
    l.stream.rememberedS = load_shared(c.spindleSpeed);
    const std::string_view firmware = text_of(m.firmwareVersion);
    if (firmware_below(firmware, "30100745") || firmware_above(firmware, "30100764"))
        b.write_register(3, 25, load_shared(c.modalCodes[8]));
    store_shared(c.requestCode, 0);
    store_shared(c.requestKind, 0);
    for (int k = 0; k < 6; ++k) {
        store_shared(c.blockEnd[k], 0.0);
        store_shared(c.distanceToGo[k], 0.0);
        store_shared(c.blockMove[k], 0.0);
    }
    ResetStreamState(l.stream, stream_context(b));
    // A sequence target written before the reset belongs to the search the
    // reset abandoned; the next search goes by its own targets.
    l.searchBySequence.store(false);
    l.actionStep.store(0);
    l.tappingStep.store(0);
    return true;
}

int32_t CheckAndResetChannel(Broker& b) {
    if (!b.image) return 0;
    NCSharedMemory& m = *b.image;
    ClearChannelStatus(m, 0);
    ChannelLink& l = *b.link;
    {
        // The inner scope ends the noted tick before the interpreter is reset, so that reset no
        // longer counts as part of a check.
        const NotedCheckStart noted(b);
        reset_axis_corrections(b, l);
        b.write_register(3, 50, 0);
        b.macros.clear_values();
        check_channel_program();
    }
    reset_channel_interpreter();
    return 1;
}

int32_t SelectProgram(Broker& b, std::string_view path) {
    NCSharedMemory& m = *b.image;
    NCChannelRecord& c = m.channels[0];
    ChannelLink& l = *b.link;
    l.dwellArmed.store(false);
    l.dwellDeadline.store(0);
    // The field is cleared only if the register write succeeded, so it keeps showing a skip that
    // the controller may still hold.
    if (load_shared(c.skipArmed) && b.write_register(0, 63, 0)) store_shared(c.skipArmed, 0);
    // The path is stored before the file is tried, so a program that cannot be opened still stays
    // as the channel's path.
    store_text(c.programPath, path);
    std::FILE* file = path.empty() ? nullptr : OpenProgramFile(std::string(path).c_str());
    if (!file) {
        store_shared(c.channelState, kChannelIdle);
        b.write_register(0, 50, 3);
        ResetChannelModalState(b);
        b.bridge.connect(b.connected());
        c.currentNNumber = c.currentLineNumber = c.currentSequenceNumber = 0;
        // A link error takes precedence over the file error. An empty path is a valid deselection
        // and ends with 0.
        const int32_t waited = wait_for_sequence_zero(b);
        if (waited) return waited;
        return path.empty() ? 0 : NC_ERR_PROGRAM_FILE;
    }
    // The file was opened just to prove that it can be; the check that follows gets no handle from
    // here.
    std::fclose(file);
    b.write_register(0, 50, 3);
    CheckAndResetChannel(b);
    // Speed and modal codes must be read before ResetChannelModalState puts the power-on codes in
    // place.
    double speed = load_shared(c.spindleSpeed);
    if (load_shared(c.modalCodes[16]) == 96) {
        // With code 96 the speed is a surface speed and is turned into revolutions from the
        // distance to the centre: S 200 at X 50 gives 1000 / 314.16 * 200, about 636.6. Without
        // code 21 the factor 0.3048 turns feet into metres, giving about 194.0. The lower bound of
        // 1e-7 prevents a division by zero at the centre.
        speed = 1000.0 / (kTwoPi * std::max(std::fabs(c.programPosition[0]), 1e-7)) * speed;
        if (load_shared(c.modalCodes[3]) != 21) speed *= 0.3048;
    }
    ResetChannelModalState(b);
    WriteSpindleSpeed(b, speed);
    b.bridge.connect(b.connected());
    const int32_t waited = wait_for_sequence_zero(b);
    if (waited) return waited;
    b.write_register(0, 0xFFF5, 0);
    c.currentLineNumber = c.currentNNumber = c.currentSequenceNumber = 0;
    // Set last, because the modal reset above put the channel in the idle state; a program with
    // errors does not reach state 1.
    store_shared(c.channelState, gcode_error_count(m, 0) == 0 ? 1 : 0);
    return 0;
}

int32_t RunProgram(Broker& b) {
    NCSharedMemory& m = *b.image;
    NCChannelRecord& c = m.channels[0];
    ChannelLink& l = *b.link;
    if (load_shared(m.eStop)) return NC_ERR_ESTOP;
    if (m.enableSelect == 6) return NC_ERR_MODE;
    if (const int32_t refused = axes_refuse_run(b)) return refused;
    // A countdown above 0 means a start has already been sent, so a second request succeeds
    // without sending another.
    if (l.runCountdown.load() > 0) return 0;
    if (l.controllerMode.load() != 0) {
        if (!b.write_register(0, 0, 0)) return NC_ERR_LINK;
        ResetAxisStates(b);
        // Setting hold1 here also sends a channel in kChannelRunning through the re-entry branch
        // below, since that branch reads the flag afterwards.
        l.hold1.store(true);
        l.hold2.store(true);
    }
    const uint8_t state = channel_state(b);
    if (state == kChannelIdle || state >= kChannelStopped) return 0;
    if (state == kChannelRunning && l.hold1.load()) {
        // Re-entering a stopped run: the controller drops what it holds.
        const bool reset = b.write_register(0, 50, 3) && b.write_register(0, 0xFFF5, 0);
        if (!reset && !load_shared(m.connected)) return NC_ERR_LINK;
        b.bridge.connect(b.connected());
        const int32_t waited = wait_for_sequence_zero(b);
        if (waited) return waited;
        l.resumePending.store(true);
        const std::string_view firmware = text_of(m.firmwareVersion);
        if (firmware_above(firmware, "30000000") && firmware_below(firmware, "30100745"))
            b.write_register(3, 25, load_shared(c.modalCodes[8]));
    }
    if (state == 1) {
        ResetStreamState(l.stream, stream_context(b));
        // The register counts work offsets from 0: code 54 gives 0 and code 56 gives 2.
        b.write_register(8, 15, load_shared(c.modalCodes[10]) - 54);
        reset_channel_interpreter();
    }
    const bool resumed = b.write_register(0, 51, c.resumeAfterSkip ? 1 : 0);
    // The start is written after the resume choice in register 0/51, and the countdown begins only
    // when both writes succeeded.
    if (resumed && b.write_register(0, 50, 1)) {
        l.runCountdown.store(kRunCountdownStart);
        return 0;
    }
    return load_shared(m.connected) ? 0 : NC_ERR_LINK;
}

int32_t StartBlockSearch(Broker& b) {
    NCChannelRecord& c = channel_of(b);
    ChannelLink& l = *b.link;
    const uint8_t state = channel_state(b);
    // A fresh or stopped program starts its stream and interpreter over; one in kChannelRunning
    // keeps what they hold.
    if (state == 1 || state == kChannelStopped) {
        ResetStreamState(l.stream, stream_context(b));
        b.write_register(8, 15, load_shared(c.modalCodes[10]) - 54);
        reset_channel_interpreter();
    }
    if (state != 1 && state != kChannelRunning && state != kChannelStopped) return 0;
    l.hold1.store(true);
    l.hold2.store(true);
    if (!b.write_register(0, 50, 3) && !load_shared(b.image->connected)) return NC_ERR_LINK;
    const int32_t waited = wait_for_sequence_zero(b);
    if (waited) return waited;
    l.searchStopNow.store(false);
    // The searching state is entered after the wait, so a link failure leaves the previous state
    // in place.
    store_shared(c.channelState, kChannelSearching);
    return 0;
}

int32_t StopProgram(Broker& b) {
    NCChannelRecord& c = channel_of(b);
    ChannelLink& l = *b.link;
    const uint8_t state = channel_state(b);
    if (state == kChannelSearching) {
        // A search is just asked to end; its state stays kChannelSearching here.
        l.searchStopNow.store(true);
        return 0;
    }
    const BlockRingEntry& e = l.stream.ring[l.stream.cursorIndex.load()];
    // A start request whose current block carries code 32 is left alone, and the call returns 0
    // without stopping.
    const bool threading = e.block.code == 32 || e.group[0] == 32;
    if (state != kChannelWaiting && !(state == kChannelStartRequested && !threading)) return 0;
    l.dwellArmed.store(false);
    l.dwellDeadline.store(0);
    if (load_shared(c.skipArmed) && b.write_register(0, 63, 0)) store_shared(c.skipArmed, 0);
    if (!b.write_register(0, 50, 2) && !load_shared(b.image->connected)) return NC_ERR_LINK;
    store_shared(c.channelState, kChannelRunning);
    l.stopPending.store(true);
    // With hold1 cleared, a later RunProgram can continue from kChannelRunning without the
    // controller reset of its re-entry branch.
    l.hold1.store(false);
    l.hold2.store(false);
    l.resumeFromNext.store(false);
    return 0;
}

int32_t ResetChannel(Broker& b) {
    ChannelLink& l = *b.link;
    l.skipEnded.store(false);
    l.runCountdown.store(0);
    // Through the program item, not the selection itself: a run that waits
    // or starts is stopped first, and a block search keeps the selection
    // for the refresh after it. The inner results are not the reset's.
    const std::string path(text_of(channel_of(b).programPath));
    const char* text = path.c_str();
    ProgramItem(b, {NC_OP_WRITE, NC_CLASS_CHANNEL, 52, 0, 0}, &text);
    uint8_t spindleOff = 0;
    SpindleStateItem(b, {NC_OP_WRITE, NC_CLASS_CHANNEL, 98, 0, 0}, &spindleOff);
    return 0;
}

int32_t RequestServed(Broker& b) {
    NCChannelRecord& c = channel_of(b);
    ChannelLink& l = *b.link;
    // The request is cleared in whatever state the channel is, but the state moves on only from
    // kChannelWaiting.
    store_shared(c.requestCode, 0);
    store_shared(c.requestKind, 0);
    if (channel_state(b) != kChannelWaiting) return 0;
    // The exchange consumes the flag, so one ended skip is answered once; the next served request
    // takes the ordinary path to kChannelStartRequested.
    if (l.skipEnded.exchange(false)) {
        b.write_register(0, 50, 2);
        resume_running(b, l);
        store_shared(c.requestKind, 0x20);
        return 0;
    }
    store_shared(c.channelState, kChannelStartRequested);
    return 0;
}

}  // namespace nolvex
