#pragma once
// The gate a tool change sets around its sequence (the context's
// tool-change gate): the callback value 0 sets it, 1 clears it; at its start
// it lets the look-ahead go on again, which its look-ahead message stopped
// so that nothing is planned past the change before the change happened.
// ctl_end_run clears it.

#include <cstdint>

struct ControlContext;

int32_t ctl_tool_change_gate(void* first, void* second, int32_t message);
bool ctl_tool_change_gate_is_set(const ControlContext* ctx);
void ctl_clear_tool_change_gate(ControlContext* ctx);
