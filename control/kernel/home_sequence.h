#pragma once
// The reference-point return: a reference block is replaced by a sequence
// that takes the axes to their reference positions in the configured order,
// one command at a time, optionally sets the position there, and reports
// the result. The same sequence sets the reference point (homing) or
// checks it.

#include <cstdint>

struct ExecEngine;
struct CommandBlock;

// A sequence block (kind 4) for the reference block; null when no memory.
CommandBlock* home_seq_transform(ExecEngine* engine, CommandBlock* block);
// The generator: at most one command per call. With no engine it frees
// the reference block and its state.
int32_t home_seq_step(ExecEngine* engine, CommandBlock* sequence);
// The callback that ends the sequence (argument -1 setting, 0 checking).
int32_t home_seq_end(void* first, void* second, int32_t message);
// Puts the transform into the default transform table.
void home_sequence_install();
