// The host poll's clocks: the cutting time of the current tool (its used
// minutes and uses) and the machine's run time in minutes.
#include "Lib/Nolvex/host/host_poll.h"
#include "platform/time/clock.h"

namespace nolvex {

namespace {

// In ticks of platform::tick_count, which are taken as milliseconds.
constexpr uint32_t kMinute = 60000;

struct ToolClock {
    int t = 0;         // the current tool, 0 for none
    int32_t used = 0;  // its used minutes
    int32_t uses = 0;  // its use count
};

// A tool number outside the table gives an all-zero result. Callers test t before writing, so no
// item is written for tool 0.
ToolClock current_tool(PollContext& p) {
    const int t = load_shared(p.c().currentTool);
    if (t < 1 || t > kToolRecords) return {};
    const NCToolRecord& tool = p.m.tools[t - 1];
    return {t, tool.lifeUsed1, tool.lifeUsed2};
}

bool running(uint8_t state) { return state == 2 || state == 5; }

// Carries over the cutting time not yet booked as whole minutes. Starting at base 4 and cutting
// 150000 ms with 6 minutes now recorded leaves 150000 - 2 * 60000 = 30000. The unsigned product
// wraps, but the sum comes out right.
void stop_cutting(PollContext& p, const ToolClock& tool, uint32_t now) {
    HostPollState& s = p.s;
    s.cutCarried = now - s.cutStart + static_cast<uint32_t>(s.minuteBase - tool.used) * kMinute;
    s.lastCutTool = tool.t;
    s.cutStart = 0;
}

void start_cutting(PollContext& p, const ToolClock& tool, uint32_t now) {
    HostPollState& s = p.s;
    // The same tool resumes with its carried part by starting in the past; a different tool starts
    // from zero.
    s.cutStart = s.lastCutTool == tool.t ? now - s.cutCarried : now;
    s.minuteBase = tool.used;
}

void state_changed(PollContext& p, const ToolClock& tool, uint8_t was, uint8_t state) {
    HostPollState& s = p.s;
    const uint32_t now = platform::tick_count();
    // A cutStart of 0 means the clock is stopped. It keeps running through states 2 and 6 only.
    if (s.cutStart != 0 && state != 2 && state != 6) stop_cutting(p, tool, now);
    if (running(state) && !running(was)) {
        s.runStart = now;
    } else if (!running(state) && running(was)) {
        s.runAccumulated += now - s.runStart;
        // Whole minutes are booked and the rest kept: 150000 ms adds 2 minutes and leaves 30000.
        // Exactly 60000 waits for the next stop.
        if (s.runAccumulated > kMinute) {
            const uint32_t minutes = s.runAccumulated / kMinute;
            s.runAccumulated %= kMinute;
            export_write<int32_t>(1, 81, load_shared(p.c().runTimeMinutes) + static_cast<int32_t>(minutes));
        }
    }
    p.notify(1, 100);
}

void modal_codes(PollContext& p, const ToolClock& tool) {
    NCChannelRecord& c = p.c();
    NCChannelRecord& was = p.cb();
    const uint8_t motionWas = was.modalCodes[0];
    bool any = false;
    // changed stands first so that it is called for each group; the other way round, the first
    // change would stop later baselines from being updated.
    for (int g = 0; g < kModalGroups; ++g) any = PollContext::changed(c.modalCodes[g], was.modalCodes[g]) || any;
    if (motionWas != was.modalCodes[0]) {
        const uint32_t now = platform::tick_count();
        // Leaving code 0 starts the clock and counts one use, a change between nonzero codes lets
        // it run on, and a return to 0 stops it.
        if (motionWas == 0) {
            start_cutting(p, tool, now);
            if (tool.t) export_write<int32_t>(6, 12, tool.uses + 1, tool.t);
        } else if (was.modalCodes[0] == 0 && p.s.cutStart != 0) {
            stop_cutting(p, tool, now);
        }
    }
    if (any) p.notify(1, 7);
}

void count_minutes(PollContext& p, const ToolClock& tool) {
    HostPollState& s = p.s;
    if (s.cutStart == 0) return;
    const uint32_t minutes = static_cast<uint32_t>(s.minuteBase) + (platform::tick_count() - s.cutStart) / kMinute;
    // Writes only when the total passes the recorded minutes, so polls within the same minute
    // write nothing.
    if (minutes > static_cast<uint32_t>(tool.used) && tool.t) {
        poll_write<int32_t>(6, 11, static_cast<int32_t>(minutes), tool.t);
        p.notify(6, 11, 0, tool.t);
    }
}

}  // namespace

void poll_clocks(PollContext& p) {
    const ToolClock tool = current_tool(p);
    HostPollState& s = p.s;
    // When the recorded minutes have been lowered, the base follows them down, or the next total
    // would start from the old figure.
    if (tool.used < s.minuteBase) s.minuteBase = tool.used;
    const uint8_t was = p.cb().channelState;
    const bool changed = PollContext::changed(p.c().channelState, p.cb().channelState);
    const uint8_t state = p.cb().channelState;
    if (changed) state_changed(p, tool, was, state);
    // The changed test gives one more pass on the poll where a run ends, so its last codes and
    // minutes are still taken in.
    if (state == 2 || state == 3 || changed) {
        modal_codes(p, tool);
        count_minutes(p, tool);
        p.notify_change(p.c().currentNNumber, p.cb().currentNNumber, 1, 14);
        p.notify_change(p.c().programmedFeed, p.cb().programmedFeed, 1, 69);
    }
}

// Covers a run that begins with a nonzero motion code already in the baseline, where modal_codes
// sees no change to start from. No use is counted here.
void poll_start_cutting_clock(PollContext& p) {
    if (p.s.cutStart != 0 || load_shared(p.c().channelState) != 2 || p.cb().modalCodes[0] == 0) return;
    const ToolClock tool = current_tool(p);
    start_cutting(p, tool, platform::tick_count());
}

}  // namespace nolvex
