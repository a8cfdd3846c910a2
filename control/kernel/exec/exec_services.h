#pragma once
// Puts the execution engine in place of the stand-ins of kernel_services():
// engine creation and pools for controller start-up, the default handler and
// transform tables, the interpreter actions the back-ends register, and the
// interpreter's position and macro variables. Called once at program start
// (and by tests after reset_kernel_services), before ctl_init.

void exec_install_services();

// Frees every block the engine and its helpers hold (before the block pool
// is released at controller shut-down).
void exec_free_blocks();
