#pragma once
// The jog both jog dialogs run: stopping or aborting it on request, starting
// it, and the poll that ends it when a limit cuts off one of its axes.

#include <cstdint>

struct ControlContext;

// Jog positions with a meaning of their own.
inline constexpr int kJogStopPosition = 4;
inline constexpr int kJogAbortPosition = 11;

// What a dialog knows of the jog it started.
struct JogMotion {
    bool moving = false;
    bool stopPending = false;  // a stop was asked; asked again at the next poll
    uint8_t axes = 0;
    uint8_t negative = 0;
};

// The first step of every jog request: refreshes `moving`, aborts on
// kJogAbortPosition, and while axes move asks them to stop on
// kJogStopPosition. True when the request ends here; false when a new jog
// may start.
bool jog_stop_or_abort(ControlContext* ctx, JogMotion& motion, int position);

// Starts a jog of `axes`; 1 when the back-end refused it.
int jog_start(ControlContext* ctx, JogMotion& motion, uint8_t axes, uint8_t negative);

// The poll's first step: refreshes `moving`, polls the back-end and
// publishes the positions.
void jog_poll(ControlContext* ctx, JogMotion& motion);

// While moving: aborts when a limit now forbids one of the jog's axes.
// True when the jog was aborted.
bool jog_abort_at_limit(ControlContext* ctx, JogMotion& motion);
