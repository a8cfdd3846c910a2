#pragma once
// The recording hooks of the turning verification: while a run shows the
// turning window, the handlers of feeds, rapids, arcs, tool lengths and tool
// selection (types 3, 4, 5, 6, 28, 29, 30, 61) are wrapped; each wrapper
// calls the real handler (the default one in a verify run) and writes a
// record.

#include <functional>
#include <vector>

struct ControlContext;

namespace lathe_verify {

class CTurnVerifyRecorder;

// What the hooks record into and wake: the turning window's engine, or a
// recording without a window (ncrun).
class TurnHookTarget {
public:
    virtual ~TurnHookTarget() = default;
    virtual CTurnVerifyRecorder* Recorder() const = 0;
    // Records the context's current tool and wakes the replay.
    virtual void RecordCurrentTool(ControlContext* ctx) = 0;
    virtual void WakeReplay(bool verifyRun, ControlContext* ctx) = 0;
    virtual void WaitForReplayIdle(ControlContext* ctx) = 0;
};

// Wraps the eight handlers of `ctx` for `target` (which outlives the run).
void install_turn_hooks(ControlContext* ctx, TurnHookTarget* target);
// Puts the eight saved handlers back; nothing when none are installed.
void remove_turn_hooks(ControlContext* ctx);
bool turn_hooks_installed();
// A recorded point of `target` over `mask`: less the origin, less the tool
// offset outside verify runs, X negated.
void turn_recorded_point(ControlContext* ctx, const double origin[4], const double target[4], unsigned mask,
                         double out[4]);

// Run start, steps 4 to 7 less the replay: the mode flags, the origin, the
// start point (a verify run starts the interpreter at `initToolPos`; other
// runs make the machine's position `initToolPos`, and `saved` keeps the old
// one for the run's end), then Start. False when the file cannot be made.
bool start_turn_recording(ControlContext* ctx, CTurnVerifyRecorder& recorder, double initToolPos[2], double saved[2]);
// The tool record of the context's current tool: its outline from
// `outline` the first time since Start, else count 0.
void record_turn_tool(ControlContext* ctx, CTurnVerifyRecorder& recorder,
                      const std::function<std::vector<double>(int)>& outline);

}  // namespace lathe_verify
