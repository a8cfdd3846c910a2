#pragma once
// Verify runs: the program goes through the whole interpreter and engine
// while the machine stays where it is. For the run the context's operations
// table is replaced by one that touches nothing but the context, and
// (outside an estimate) the motion handlers by handlers that do nothing.
// Run preparation installs the swap and the end of the run removes it.

#include "control/kernel/core/control_context.h"

// 0 when the saved state cannot be had.
int dry_run_enter(ControlContext* ctx);
// Puts back what dry_run_enter replaced; 1 (also when nothing was replaced).
int dry_run_leave(ControlContext* ctx);
bool dry_run_active();

// The begin-run and end-run operations of the verify table: save and
// restore the run-time values a verify run may change.
int dry_begin_run(ControlContext* ctx);
int dry_end_run(ControlContext* ctx);

const ControllerOps& dry_run_operations();

// A verify run leaves the machine where it stood: the axes' machine
// positions are kept before the verify moves them (a verify from machine
// zero zeroes them first) and are put back, marked changed, when the run
// has ended. Keeping twice before a restore keeps the first positions.
void dry_run_keep_positions(ControlContext* ctx);
void dry_run_restore_positions(ControlContext* ctx);
