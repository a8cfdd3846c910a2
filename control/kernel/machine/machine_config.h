#pragma once
// Reading the machine's description into the context at start-up, and
// writing back what the operator changes at shut-down.

struct ControlContext;

// 1, or 0 when the machine has no axes (reading then stops after the main
// section's keys).
int load_machine_config(ControlContext* ctx);
// Writes positions, limits, offsets, feeds and run settings to the
// overrides file (layer A). Always 1.
int save_machine_config(ControlContext* ctx);

constexpr int MACHINE_CONFIG_VERSION = 103;
constexpr int TOOL_OFFSET_REGISTERS = 200;
