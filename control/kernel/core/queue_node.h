#pragma once
// The handler protocol shared by the execution engine, the back-ends and the
// handlers: the messages, the handler and transform function types, and the
// queue node in which a command block waits, is sent and is executed.

#include <cstdint>

struct CommandBlock;
struct ExecEngine;

enum HandlerMsg : int32_t {
    HM_START = 1,
    HM_POLL = 2,
    HM_STOP = 3,
    HM_QUEUED = 4,
    HM_SEND = 5,
    HM_LOOKAHEAD = 6,
    HM_DISCARD = 7,
    HM_FREE = 8,
};

// Called with (engine, block) for HM_LOOKAHEAD, (null, block) for HM_DISCARD
// and (context, node) for every other message. Returns 1 for messages it
// does not act on; for HM_POLL nonzero means finished.
using CommandHandler = int32_t (*)(void* first, void* second, int32_t message);

// Returns the block unchanged, a replacement (the given block then freed or
// taken over), or null when the block is consumed.
using TransformHandler = CommandBlock* (*)(ExecEngine* engine, CommandBlock* block);

// Handler and transform tables have one entry per command type 0..73.
constexpr int COMMAND_TYPE_COUNT = 74;

enum NodeFlags : uint32_t {
    NODE_COUNTS_MOTION = 0x1,
    NODE_DRAIN_BEFORE = 0x4,
    NODE_DRAIN_AFTER = 0x20,
};

struct QueueNode {
    QueueNode* next = nullptr;
    QueueNode* prev = nullptr;
    CommandBlock* block = nullptr;  // owned; null for a hold node
    uint32_t flags = 0;
    CommandHandler handler = nullptr;
    uint8_t result = 0;  // a StopCode; nonzero stops the run at this node
    // The back-end's per-node storage (ops_node_storage_alloc/free). A
    // pointer, since a 32-bit word cannot hold one on a 64-bit system.
    void* backendStorage = nullptr;
    uint32_t handlerWork[4] = {};  // the node's handler's own state
};

// A doubly linked list of queue nodes (first, last, count).
struct NodeList {
    QueueNode* first = nullptr;
    QueueNode* last = nullptr;
    uint32_t count = 0;
};
