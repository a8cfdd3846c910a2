/*
 * Functions that ignore their context, returning 1, 0 or nothing.
 */
#include "control/kernel/controller_ops.h"

int ops_nop_ok(ControlContext*) { return 1; }
int ops_nop_zero(ControlContext*) { return 0; }
void ops_nop(ControlContext*) {}
