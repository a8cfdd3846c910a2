#pragma once
// The handler protocol shared by the execution engine, the back-ends and the
// handlers: the messages, the handler and transform function types, and the
// queue node in which a command block waits, is sent and is executed.

#include <cstdint>

#include "control/kernel/core/handler_types.h"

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

// Handler and transform tables have one entry per command type 0..73.
constexpr int COMMAND_TYPE_COUNT = 74;

// One bit for each message from HM_START (bit 0) to HM_FREE (bit 7).
constexpr uint8_t handler_message_bit(int32_t message) { return static_cast<uint8_t>(1u << (message - 1)); }

// A handler that stands in front of a type's handler for some messages only
// (a recording watches the start and the stop of a move): the kernel sends
// it those messages and every other one straight to the handler in force,
// so that a watcher costs nothing on the messages it does not take. The
// hook calls the handler in force itself where it wants it.
struct MessageHook {
    CommandHandler hook = nullptr;
    uint8_t messages = 0;  // handler_message_bit of each message it takes
};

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
    // The messages its type's hook took when the node was made (the hook
    // itself is looked up only for those).
    uint8_t hookMessages = 0;
    // The messages its handler ignores (handler_declare_ignored) and its
    // hook does not take: answered 1 without a call.
    uint8_t ignoredMessages = 0;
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
