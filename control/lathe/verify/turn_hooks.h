#pragma once
// The recording hooks of the turning verification: while a run shows the
// turning window, the handlers of feeds, rapids, arcs, tool lengths and tool
// selection (types 3, 4, 5, 6, 28, 29, 30, 61) are wrapped; each wrapper
// calls the real handler (the default one in a verify run) and writes a
// record.

struct ControlContext;

namespace lathe_verify {

class TurnVerifyEngine;

// Wraps the eight handlers of `ctx` for `engine` (which outlives the run).
void install_turn_hooks(ControlContext* ctx, TurnVerifyEngine* engine);
// Puts the eight saved handlers back; nothing when none are installed.
void remove_turn_hooks(ControlContext* ctx);
bool turn_hooks_installed();
// A recorded point of `target` over `mask`: less the origin, less the tool
// offset outside verify runs, X negated.
void turn_recorded_point(ControlContext* ctx, const double origin[4], const double target[4], unsigned mask,
                         double out[4]);

}  // namespace lathe_verify
