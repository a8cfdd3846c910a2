#pragma once
// The per-type transforms that the look-ahead applies to a block before it is
// queued, and the default table of them (one entry per command type).

#include <cstdint>

#include "control/kernel/core/command_records.h"

struct InterpreterContext;
struct BlockList;

// What the default transforms need of the execution engine. The engine
// installs it when it is created; tests install their own.
struct TransformEngineAccess {
    InterpreterContext* (*interpreter)(ExecEngine* engine) = nullptr;
    // The INTERPRET buffer, at whose front a replaced machine move is put.
    BlockList* (*interpretedList)(ExecEngine* engine) = nullptr;
    // The handler in force for a type.
    CommandHandler (*handler)(ExecEngine* engine, uint32_t type) = nullptr;
};
void transform_set_engine_access(const TransformEngineAccess& access);

// A heap copy (new[]) of the default table; release it with transform_table_free.
TransformHandler* transform_table_copy();
void transform_table_free(TransformHandler* table);
// The entry of a table for a type; null above 73 or without a table.
TransformHandler transform_get(const TransformHandler* table, uint32_t type);
// Lets a later part of the kernel fill its entry of the default table
// (arcs, the reference return, canned cycles).
void transform_set_default(uint32_t type, TransformHandler transform);

CommandBlock* transform_output_spindle(ExecEngine* engine, CommandBlock* block);
CommandBlock* transform_skip_move(ExecEngine* engine, CommandBlock* block);
CommandBlock* transform_machine_move(ExecEngine* engine, CommandBlock* block);
CommandBlock* transform_aux_move(ExecEngine* engine, CommandBlock* block);
CommandBlock* transform_spindle_lock(ExecEngine* engine, CommandBlock* block);
// Frees the block and yields nothing (for types a back-end ignores).
CommandBlock* transform_discard(ExecEngine* engine, CommandBlock* block);
// The generator of the spindle-lock sequence: spindle off (when turning),
// wait for the spindle, spindle mode 1.
int32_t spindle_lock_step(ExecEngine* engine, CommandBlock* sequence);
