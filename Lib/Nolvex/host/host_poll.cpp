/*
 * Compares the shared image with a baseline copy field by field and tells the host which items
 * differ, once per change, because the comparison also moves the new value into the baseline. Each
 * poll first runs the periodic refresh, then settles the link state, and goes on to the
 * comparisons just when the link is up. Some changes also trigger work, such as ending a homing,
 * clearing a tool or passing a parameter on. The baseline is shared by all steps, so the order of
 * steps and of reads within them matters.
 */
#include "Lib/Nolvex/host/host_poll.h"

#include <cstring>
#include <string>

#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/items/item_access.h"
#include "Lib/Nolvex/items/system_steps.h"
#include "Lib/Nolvex/stream/refresh.h"
#include "platform/time/clock.h"

namespace nolvex {

// Class, id and index are cut to one byte each, and sub is fixed at 0.
int32_t poll_query(int cls, int id, int index) {
    return ServeRequest(
        {NC_OP_QUERY, static_cast<uint8_t>(cls), static_cast<uint8_t>(id), 0, static_cast<uint8_t>(index)}, nullptr);
}

int32_t poll_execute(int cls, int id, int index) {
    return ServeRequest(
        {NC_OP_EXECUTE, static_cast<uint8_t>(cls), static_cast<uint8_t>(id), 0, static_cast<uint8_t>(index)}, nullptr);
}

namespace {

// The controller answering now is the one the open recorded.
bool same_controller(PollContext& p) {
    int32_t words[4] = {};
    // A register that cannot be read counts as the same controller, so a brief read failure does
    // not raise an identity change.
    for (int i = 0; i < 4; ++i)
        if (!p.b.read_register(8, 91 + i, words[i])) return true;
    const std::string now = identity_text(words);
    const std::string_view recorded = text_of(p.m.controllerIdentity);
    // Compares just as many characters as were read now: "AB1" matches a recorded "AB12", but
    // "AB12" does not match a recorded "AB1". An empty text matches anything.
    return recorded.substr(0, now.size()) == now;
}

// After a (re)connection the operator's settings go to the controller again.
void push_settings(PollContext& p) {
    NCChannelRecord& c = p.c();
    p.notify(0, 0);
    // The three overrides come from the image, so what the operator last set replaces what the
    // controller holds. These writes go the host's way and therefore notify.
    export_write<int32_t>(1, 33, c.feedOverride);
    export_write<int32_t>(1, 72, c.rapidOverride);
    export_write<int32_t>(1, 96, c.spindleOverride);
    for (int id : {47, 31, 71, 48, 92}) poll_query(1, id);
    for (int axis = 1; axis <= 6; ++axis) {
        poll_query(2, 34, axis);
        poll_query(2, 47, axis);
    }
    ItemExecute({0, 6, 0, 0});
}

// False when the poll ends here with `result`.
bool follow_link(PollContext& p, int32_t& result) {
    result = 0;
    Broker& b = p.b;
    if (b.linked) {
        if (load_shared(p.m.connected)) return true;
        // A loss is told once and ends this poll; later polls take the reconnect path below.
        b.linked = false;
        p.notify(0, 1);
        return false;
    }
    // The flag is read again after the query, since the query may have brought the connection up.
    if (!load_shared(p.m.connected)) poll_query(0, 1);
    if (!load_shared(p.m.connected)) {
        // Without a connection the mismatch is forgotten, so the next controller to connect is
        // compared afresh.
        p.s.identityMismatch = false;
        return false;
    }
    // While the mismatch stands, polls end here with 0; this is what makes 256 appear once per
    // connection.
    if (p.s.identityMismatch) return false;
    if (!same_controller(p)) {
        p.s.identityMismatch = true;
        result = kIdentityChanged;
        return false;
    }
    b.linked = true;
    p.notify(0, 1);
    poll_query(0, 0);
    if (!load_shared(p.m.controllerReady)) push_settings(p);
    poll_query(0, 16);
    poll_query(1, 95);
    poll_query(0, 14);
    return true;
}

void system_fields(PollContext& p) {
    NCSharedMemory& m = p.m;
    NCSharedMemory& base = p.base;
    p.notify_change(m.commThreadRunning, base.commThreadRunning, 0, 2);
    if (PollContext::changed(m.eStop, base.eStop)) {
        // The comparison has already updated the baseline, so this tests the new state: the work
        // runs when the stop is set, not when it is released.
        if (base.eStop) {
            // Takes the channel state from the baseline, as an earlier step recorded it, since the
            // live one may already have moved.
            const uint8_t was = p.cb().channelState;
            if (was == 2 || was == 5) poll_execute(1, 62);
            export_write<int32_t>(1, 98, 0);
        }
        p.notify(0, 13);
    }
    p.notify_change(m.handWheelOn, base.handWheelOn, 0, 15);
    p.notify_change(m.handWheelAxis, base.handWheelAxis, 0, 14);
    p.notify_change(m.handWheelStep, base.handWheelStep, 0, 16);
}

void channel_tools(PollContext& p) {
    NCChannelRecord& c = p.c();
    NCChannelRecord& was = p.cb();
    bool slots = false;
    // The comparison stands before the || so that it runs for all ten slots. The other way round,
    // the first change would skip the rest, and their stale baselines would cause another
    // notification on the next poll.
    for (int i = 0; i < 10; ++i) slots = PollContext::changed(c.mCodeSlots[i], was.mCodeSlots[i]) || slots;
    if (slots) p.notify(1, 8);
    if (PollContext::changed(c.blockOffsetNumber, was.blockOffsetNumber)) {
        if (was.blockOffsetNumber == 0 && clears_tool_at_offset_zero()) {
            if (p.b.plc && load_shared(p.m.plcEnabled)) {
                store_shared(p.b.plc->data.commands[13], 0);
                store_shared(p.b.plc->data.status[13], 0);
                // The baseline is cleared with the command byte, so the clearing itself does not
                // look like a command change.
                if (p.b.plcBaseline) p.b.plcBaseline->commands[13] = 0;
            }
            poll_write<uint8_t>(1, 18, 0);
            p.notify(1, 18);
        }
        p.notify(1, 19);
    }
    p.notify_change(c.currentTool, was.currentTool, 1, 18);
    p.notify_change(c.toolNumber, was.toolNumber, 1, 20);
    p.notify_change(c.offsetNumberCopy, was.offsetNumberCopy, 1, 21);
    // The six offsets map to ids 53 to 58.
    for (int k = 0; k < 6; ++k) p.notify_change(c.externalWorkOffset[k], was.externalWorkOffset[k], 1, 53 + k);
    p.notify_change(c.partsCount, was.partsCount, 1, 61);
    p.notify_change(c.spindleState, was.spindleState, 1, 98);
    p.notify_change(c.requestCode, was.requestCode, 1, 49);
    p.notify_change(c.requestKind, was.requestKind, 1, 51);
}

void channel_settings(PollContext& p) {
    NCChannelRecord& c = p.c();
    NCChannelRecord& was = p.cb();
    p.notify_change(c.dryRun, was.dryRun, 1, 30);
    p.notify_change(c.feedHold, was.feedHold, 1, 32);
    p.notify_change(c.feedOverride, was.feedOverride, 1, 33);
    p.notify_change(c.optionalBlockSkip, was.optionalBlockSkip, 1, 59);
    p.notify_change(c.optionalStop, was.optionalStop, 1, 60);
    p.notify_change(c.rapidOverride, was.rapidOverride, 1, 72);
    p.notify_change(c.resumeAfterSkip, was.resumeAfterSkip, 1, 86);
    p.notify_change(c.spindleSpeed, was.spindleSpeed, 1, 95);
    p.notify_change(c.spindleOverride, was.spindleOverride, 1, 96);
    p.notify_change(c.skipArmed, was.skipArmed, 1, 110);
    p.notify_change(c.plcSpindleSpeed, was.plcSpindleSpeed, 1, 116);
}

// A homing the controller does not report as ended is taken as done after
// three polls; the reference position is then read back and set.
void homing(PollContext& p, int a) {
    NCAxisRecord& axis = p.m.axes[a];
    int& counter = p.s.homingCounters[static_cast<size_t>(a)];
    if (load_shared(axis.motionState) != 4 || p.c().ownReferencePositions) return;
    // A pending request holds the counter at 2, so the first poll after it clears reaches 3 and
    // finishes. With no request seen, the count runs 1, 2, 3 over three polls.
    counter = load_shared(axis.homingRequested) ? 2 : counter + 1;
    if (counter < 3) return;
    store_shared(axis.motionState, 2);
    if (!p.c().inclinedAxisOn) {
        // This wait blocks the whole poll, once for each axis that finishes homing.
        platform::sleep_ms(100);
        double reference = 0;
        // Axis items are numbered from 1, so record 0 is index 1. If the read fails, no reference
        // is set, but the homing still counts as done.
        if (ServeRequest({NC_OP_READ, NC_CLASS_AXIS, 27, 0, static_cast<uint8_t>(a + 1)}, &reference) == NC_OK) {
            poll_write(2, 39, reference, a + 1);
            p.notify(2, 39, 0, a + 1);
            poll_execute(2, 40, a + 1);
        }
    }
    counter = 0;
}

void axes(PollContext& p) {
    for (int a = 0; a < kAxisRecords; ++a) {
        NCAxisRecord& axis = p.m.axes[a];
        NCAxisRecord& was = p.base.axes[a];
        const int index = a + 1;
        p.notify_change(axis.limitState, was.limitState, 2, 3, index);
        p.notify_change(axis.driveEnabled, was.driveEnabled, 2, 15, index);
        // Saved first because the comparison overwrites the baseline; below it tells a request
        // that has ended from one that has just begun.
        const uint8_t requested = was.homingRequested;
        if (PollContext::changed(axis.homingRequested, was.homingRequested)) {
            if (p.c().ownReferencePositions && requested != 0) store_shared(axis.motionState, 2);
            p.notify(2, 22, 0, index);
        }
        if (PollContext::changed(axis.motionState, was.motionState)) {
            p.notify(2, 61, 0, index);
            // The baseline already holds the new state, so this resets the count when a homing
            // begins, not when it ends.
            if (was.motionState == 4) p.s.homingCounters[static_cast<size_t>(a)] = 0;
        }
        // Runs after the motionState comparison, so a state it sets to 2 is reported on the next
        // poll.
        homing(p, a);
        p.notify_change(axis.negativeLimit, was.negativeLimit, 2, 41, index);
        p.notify_change(axis.positiveLimit, was.positiveLimit, 2, 42, index);
        p.notify_change(axis.item44Value, was.item44Value, 2, 44, index);
    }
}

// The inner position is the item id and the outer one the index: a change in workOffsets[2][1] is
// told as (8, 1, 0, 2).
void work_offsets(PollContext& p) {
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 6; ++j)
            if (PollContext::changed(p.m.workOffsets[k][j], p.base.workOffsets[k][j])) p.notify(8, j, 0, k);
}

void bits_changed(PollContext& p, uint8_t now, uint8_t was, int cls, int sub, int index) {
    // The exclusive or leaves just the differing bits: from 1 to 5 bit 2 alone differs, giving one
    // notification with id 2.
    for (int bit = 0; bit < 8; ++bit)
        if (((now ^ was) >> bit) & 1) p.notify(cls, bit, sub, index);
}

void inputs_and_outputs(PollContext& p) {
    for (int i = 0; i < 128; ++i) {
        uint8_t value = 0;
        // A failed read keeps the old baseline, so a change is told once the byte can be read
        // again.
        if (ServeRequest({NC_OP_READ, NC_CLASS_INPUT, 8, 0, static_cast<uint8_t>(i)}, &value) != NC_OK) continue;
        bits_changed(p, value, p.b.inputBaseline[static_cast<size_t>(i)], 3, 0, i);
        p.b.inputBaseline[static_cast<size_t>(i)] = value;
    }
    for (int i = 0; i < 3; ++i) {
        // The old byte is kept for the bit comparison, since the next call replaces it in the
        // baseline.
        const uint8_t was = p.base.outputHeader[i];
        if (PollContext::changed(p.m.outputHeader[i], p.base.outputHeader[i]))
            bits_changed(p, p.base.outputHeader[i], was, 3, 1, i);
    }
    p.notify_change(p.m.plcEnabled, p.base.plcEnabled, 0, 19);
    p.notify_change(p.m.plcState, p.base.plcState, 0, 21);
}

template <typename T>
void parameter(PollContext& p, T& now, T& was, int id) {
    if (!PollContext::changed(now, was)) return;
    // By now the baseline holds the new value, so this sends the value that was compared, even if
    // the image has changed since. Its type sets the width of the write.
    poll_write(11, id, was);
    p.notify(11, id);
}

void cycle_parameters(PollContext& p) {
    NCSharedMemory& m = p.m;
    NCSharedMemory& base = p.base;
    parameter(p, m.roughingDepth, base.roughingDepth, 4);
    parameter(p, m.roughingRetract, base.roughingRetract, 5);
    parameter(p, m.reliefX, base.reliefX, 6);
    parameter(p, m.reliefZ, base.reliefZ, 7);
    parameter(p, m.divisions, base.divisions, 8);
    parameter(p, m.peckRetract, base.peckRetract, 9);
    parameter(p, m.finishAllowance, base.finishAllowance, 10);
    parameter(p, m.minimumCutDepth, base.minimumCutDepth, 11);
    parameter(p, m.finishPasses, base.finishPasses, 12);
    parameter(p, m.chamferAmount, base.chamferAmount, 13);
    parameter(p, m.toolAngle, base.toolAngle, 14);
}

}  // namespace

int32_t HostPoll(Broker& b) {
    if (!b.image) return 0;
    // Without a baseline from Loaded, comparison starts from zeros, so fields that are not zero
    // are reported as changes.
    if (!b.imageBaseline) b.imageBaseline = std::make_unique<NCSharedMemory>();
    PollContext p{b, *b.image, *b.imageBaseline, b.poll};
    ++p.s.counter;
    // Comes before the link test, so it runs without a connection too, and the comparisons see
    // what it brought in.
    DoRefresh(b);
    int32_t result = 0;
    if (!follow_link(p, result)) return result;
    system_fields(p);
    poll_clocks(p);
    channel_tools(p);
    poll_requests(p);
    poll_start_cutting_clock(p);
    channel_settings(p);
    axes(p);
    work_offsets(p);
    inputs_and_outputs(p);
    // The soft PLC's commands are handled just while it exists and is enabled, after the inputs
    // and outputs have been compared.
    if (b.plc && load_shared(b.image->plcEnabled)) poll_plc(p);
    cycle_parameters(p);
    return 0;
}

}  // namespace nolvex
