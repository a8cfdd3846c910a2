#pragma once
// The spindle start of the card back-ends: a start (M3/M4) becomes a
// sequence so that the run waits for the spindle before it cuts.

#include "control/kernel/core/command_records.h"

// What the start of a spindle that turned the other way waits for once it
// has been switched off.
enum class SpindleStopWait {
    Rotation,             // the spindle no longer reports that it turns (input 222 off)
    RotationAndStopTime,  // that, and the run-down time noted when it was switched off has passed
};

// The transform of CMD_SPINDLE while spindle commands are enabled: a start
// becomes a sequence that stops a spindle turning the other way, waits
// until it no longer turns, starts it and waits until it is at speed.
CommandBlock* hw_spindle_start_transform(ExecEngine* engine, CommandBlock* block);

// A start (1 forward, 2 reverse) as the sequence above, waiting for the
// stop as `wait` says; without `stopsReverse` the sequence only starts the
// spindle and waits until it is at speed. The sequence queues the start
// itself with its value negated, which passes the transform with the value
// made positive again. Other blocks pass unchanged, as does the start when
// there is no memory.
CommandBlock* hw_spindle_start_sequence(CommandBlock* block, bool stopsReverse,
                                        SpindleStopWait wait = SpindleStopWait::Rotation);
