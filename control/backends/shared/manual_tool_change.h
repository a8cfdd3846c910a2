#pragma once
// The manual tool change of the card back-ends: the gate closed, coolant
// and spindle off, the tool lifted, the operator asked, the spindle and
// coolant back on and the return over the work.

#include <cstdint>

// The generator of CMD_TOOL_CHANGE: one command per call.
int32_t hw_manual_tool_change(void* engine, void* sequence, int32_t message);
