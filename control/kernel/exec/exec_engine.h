#pragma once
// The execution engine: the one record that owns the interpreter's inputs
// (code tables, parse and interpreter contexts), the five block lists of the
// look-ahead, the handler and transform tables in force during a run, and
// the pool of queue nodes in which blocks wait, are sent and are executed.
//
// Every command type is executed by its CommandHandler, called with the
// HandlerMsg messages at fixed points of a block's life (queue_node.h). The
// engine, the pools and every list are used by the run thread during a run
// and by the user-interface thread only while no run is active: no lock.

#include <cstdint>
#include <memory>
#include <string>

#include "control/kernel/core/block_list.h"
#include "control/kernel/parse/code_table.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/interp/limit_checks.h"
#include "control/kernel/core/ptr_list.h"
#include "control/kernel/core/queue_node.h"

struct ControlContext;
struct ParseContext;
struct InterpreterContext;

enum EngineFlags : uint32_t {
    ENGINE_INTERPRET_DONE = 0x01,      // the INTERPRET stage delivered its last block
    ENGINE_COMP_DONE = 0x02,           // the Cutter Comp output stage delivered its last block
    ENGINE_END_OF_INPUT = 0x08,        // no further program line is read
    ENGINE_QUEUE_CLOSED = 0x10,        // no further block leaves the PENDING buffer
    ENGINE_SKIPPING = 0x20,            // a run from a line has not reached its start line
    ENGINE_COMP_HOLDS_BARRIER = 0x40,  // the block that raised the barrier waits in the compensation
};

constexpr int kEngineTypeMaskBytes = 10;  // bit n: command type n (n below 80)

struct ExecEngine {
    ControlContext* ctx = nullptr;
    std::unique_ptr<CodeTable> codeTable;
    ParseContext* parse = nullptr;                // owned by the interpreter context
    InterpreterContext* interp = nullptr;         // owned
    PtrList* errors = nullptr;                    // ErrorRecord*, owned: the parser's records of a line
    BlockList parseList;                          // PARSE buffer
    BlockList compHoldList;                       // non-motion blocks held back while compensating
    BlockList compList;                           // Cutter Comp buffer
    BlockList interpretList;                      // INTERPRET buffer
    BlockList pendingList;                        // PENDING buffer
    CommandHandler* handlers = nullptr;           // in force (the context's table)
    uint32_t flags = 0;                           // EngineFlags
    uint8_t typeMask[kEngineTypeMaskBytes] = {};  // the back-end's motion types
    TransformHandler* transforms = nullptr;       // in force (the context's table)
    std::unique_ptr<CodeTable> customCodeTable;
    std::string commentChars;  // of both tables; the context points at it
    // The program line being read and parsed; its storage serves every line.
    std::string lineText;
    LimitBox axisLimits{};  // soft limits of each axis, copied at run preparation

    // Positioning before the start line of a run from a line.
    bool positioning = false;
    Point4 positionTarget{};
    // The stall breaker has given its warning in the current shortage.
    bool stallWarned = false;
    // The end or error block that could not be made for want of free
    // blocks: it is made as soon as a block is free, so that the run still
    // ends with it (type 0: none).
    uint32_t deferredType = 0;
    int32_t deferredCode = 0;
    // The move a generator made in its current call that may be taken
    // without a block when the call ends (type 0: none).
    uint32_t heldMoveType = 0;
    LineMoveData heldMove{};
};

// --- the engine ----------------------------------------------------------------------
// Controller initialisation: loads the code table named by the context,
// creates the parse and interpreter contexts and links engine and context.
// 1 on success, 0 on failure.
int exec_create(ControlContext* ctx);
// Frees the code tables, the interpreter and every block the engine holds.
void exec_destroy(ControlContext* ctx);
ExecEngine* exec_get_engine();
// Frees the blocks of every list of the engine (parse to pending).
void exec_free_lists(ExecEngine* engine);
// True while any list of the engine still holds a block.
bool exec_holds_blocks(const ExecEngine* engine);
// 0, or the loader's InterpError (1025 when the file cannot be opened).
int32_t exec_load_custom_codes(ExecEngine* engine, const char* fileName);
// Run preparation (and the end of every run): tables in force, interpreter
// state from the context, empty lists.
void exec_load_interp_settings(ExecEngine* engine);
// Clears the type mask and sets the bit of every type of a -1-terminated
// list (entries of 80 and above set nothing).
void exec_set_backend_types(ExecEngine* engine, const int32_t* types);
int exec_backend_type(const ExecEngine* engine, const CommandBlock* block);

// Label table and call stack sizes ([FlowCtl] MaxSubs, MaxSubDepth): 20 by
// default, at least 5.
void exec_set_max_subs(int n);
int exec_max_subs();
void exec_set_max_sub_depth(int n);
int exec_max_sub_depth();

// --- handlers and transforms -------------------------------------------------------------
// A heap copy (new[], 74 entries) of the default handler table, or null.
CommandHandler* handler_table_copy();
// Lets a later part of the kernel fill its entry of the default table
// (program flow, chaining, input jumps, sounds).
void handler_set_default(uint32_t type, CommandHandler handler);
// The handler in force for a type; null above 73 or without handler.
// Inline: asked for every block at every stage.
inline CommandHandler exec_get_handler(const ExecEngine* engine, uint32_t type) {
    if (!engine || !engine->handlers || type > CMD_HIGHEST) return nullptr;
    return engine->handlers[type];
}
// The default table's handler for the block's type (the second argument is
// the block for HM_LOOKAHEAD and HM_DISCARD, else the node); 1 without one.
int32_t handler_default(void* first, void* second, int32_t message);
// Calls `handler` as handler_default calls the default it finds: not for a
// message without its block. For callers that took the default beforehand.
int32_t handler_call_for_block(CommandHandler handler, void* first, void* second, int32_t message);
// Returns 1 for every message.
int32_t nop_ok(void* first, void* second, int32_t message);
// Declares the node messages (handler_message_bit of HM_QUEUED, HM_SEND,
// HM_START, HM_POLL, HM_STOP, HM_FREE) that `handler` answers with 1 and
// nothing else, so that a node that takes it skips those calls; 0 withdraws
// a declaration. Only while no run is active. nop_ok ignores all of them,
// handler_line all but HM_START.
void handler_declare_ignored(CommandHandler handler, uint8_t messages);
// The node messages the handler was declared to ignore (0 for most).
uint8_t handler_ignored_messages(CommandHandler handler);
// The transform in force applied to the block, or the block itself.
CommandBlock* exec_apply_transform(ExecEngine* engine, CommandBlock* block);

// --- queue nodes -----------------------------------------------------------------------------
// Also sizes the command-block pool. Only before the pools exist.
void node_pool_set_size(int n);
int node_pool_size();
// Once per controller: the nodes, each with the back-end's per-node
// storage; 1 when the pool exists.
int node_pool_create(ControlContext* ctx);
void node_pool_destroy(ControlContext* ctx);
void node_pool_release();
// A cleared node, or null when every node is busy.
QueueNode* node_alloc();
// Frees the node's block and returns the node to the pool.
void node_free(QueueNode* node);
int node_pool_free_count();
// HM_FREE to the node's handler, then back to the pool.
void node_release(ControlContext* ctx, QueueNode* node);
// Releases every node of the list and empties it.
void node_list_free_all(ControlContext* ctx, NodeList* list);
// Empties the pending and sent lists, frees the current node and zeroes the
// queue counters.
void exec_clear_queues(ControlContext* ctx);
