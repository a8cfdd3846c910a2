#pragma once
// The spindle start of the card back-ends: a start (M3/M4) becomes a
// sequence so that the run waits for the spindle before it cuts.

#include "control/kernel/core/command_records.h"

// The transform of CMD_SPINDLE while spindle commands are enabled: a start
// becomes a sequence that stops a spindle turning the other way, waits
// until it has stopped, starts it and waits until it is at speed.
CommandBlock* hw_spindle_start_transform(ExecEngine* engine, CommandBlock* block);

// A start (1 forward, 2 reverse) as the sequence above; without
// `stopsReverse` the sequence only starts the spindle and waits until it is
// at speed. The sequence queues the start itself with its value negated,
// which passes the transform with the value made positive again. Other
// blocks pass unchanged, as does the start when there is no memory.
CommandBlock* hw_spindle_start_sequence(CommandBlock* block, bool stopsReverse);
