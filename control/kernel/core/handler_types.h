#pragma once
// The function types through which the kernel's tables call handlers,
// transforms and interpreter actions. They stand apart from the records
// that hold them, so that a caller can name a handler without seeing the
// machine record or the queue.

#include <cstdint>

struct BlockList;
struct CommandBlock;
struct ExecEngine;
struct InterpreterContext;

// Called with (engine, block) for HM_LOOKAHEAD, (null, block) for HM_DISCARD
// and (context, node) for every other message. Returns 1 for messages it
// does not act on; for HM_POLL nonzero means finished.
using CommandHandler = int32_t (*)(void* first, void* second, int32_t message);

// Returns the block unchanged, a replacement (the given block then freed or
// taken over), or null when the block is consumed.
using TransformHandler = CommandBlock* (*)(ExecEngine* engine, CommandBlock* block);

// The interpreter calls an action once per phase of a block for every action
// code its words select: 0 to be called again next phase, 2049 when done,
// otherwise an interpreter error code.
using ActionFunction = int32_t (*)(int32_t phase, InterpreterContext* interp, BlockList* output);
