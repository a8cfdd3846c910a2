#pragma once
// The reference-point return: a reference block is replaced by a sequence
// that takes the axes to their reference positions in the configured order,
// one command at a time, optionally sets the position there, and reports
// the result. The same sequence sets the reference point (homing) or
// checks it.

#include <cstdint>
#include <new>

#include "control/kernel/core/command_records.h"

struct ExecEngine;

// What every reference-return sequence starts from, the kernel's and a
// back-end's own: the reference block it owns, the axes to take, setting or
// checking, and how far into the homing order it looks (the interpreter's
// axis count).
struct HomingStart {
    CommandBlock* block = nullptr;  // the reference block, owned
    uint8_t mask = 0;
    bool set = false;  // setting (homing), else checking
    int orderEnd = 0;
};

// The start of a sequence for `block`.
HomingStart homing_start(ExecEngine* engine, CommandBlock* block);

// A sequence block (kind 4) that runs `generator` on a new `State` (which
// derives from HomingStart) for `block`. Null when there is no memory; the
// reference block is freed then.
template <typename State>
CommandBlock* homing_sequence_new(ExecEngine* engine, CommandBlock* block, SequenceGenerator generator) {
    auto* state = new (std::nothrow) State();
    CommandBlock* sequence = state ? block_new_sequence(4, state, generator) : nullptr;
    if (!sequence) {
        delete state;
        block_free(block);
        return nullptr;
    }
    static_cast<HomingStart&>(*state) = homing_start(engine, block);
    return sequence;
}

// Frees the sequence's state and the reference block it owns (a generator
// called without an engine).
template <typename State>
void homing_sequence_free(CommandBlock* sequence) {
    auto* state = static_cast<State*>(sequence->sequence.state);
    if (state) block_free(state->block);
    delete state;
    sequence->sequence.state = nullptr;
}

// A sequence block (kind 4) for the reference block; null when no memory.
CommandBlock* home_seq_transform(ExecEngine* engine, CommandBlock* block);
// The generator: at most one command per call. With no engine it frees
// the reference block and its state.
int32_t home_seq_step(ExecEngine* engine, CommandBlock* sequence);
// The callback that ends the sequence (argument -1 setting, 0 checking).
int32_t home_seq_end(void* first, void* second, int32_t message);
// Puts the transform into the default transform table.
void home_sequence_install();
