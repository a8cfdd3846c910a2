#pragma once
// Doubly linked lists of command blocks (first, last, count). A block is in
// at most one list at a time; the list that holds it owns it.

#include <cstdint>

#include "control/kernel/core/command_records.h"

struct BlockList {
    CommandBlock* first = nullptr;
    CommandBlock* last = nullptr;
    uint32_t count = 0;
};

// A zeroed head on the heap (delete it with blist_delete).
BlockList* blist_new();
// Frees every block and the head.
void blist_delete(BlockList* list);
// Forgets the blocks without freeing them (the caller has taken them).
void blist_clear(BlockList* list);
inline CommandBlock* blist_first(const BlockList* list) { return list ? list->first : nullptr; }
inline CommandBlock* blist_last(const BlockList* list) { return list ? list->last : nullptr; }
void blist_push_front(BlockList* list, CommandBlock* block);
void blist_push_back(BlockList* list, CommandBlock* block);
// Unlinks the first block (the caller keeps it) and returns the new first.
CommandBlock* blist_pop_front(BlockList* list);
bool blist_contains(const BlockList* list, const CommandBlock* block);
// Only a member is unlinked; returns whether it was one.
bool blist_remove(BlockList* list, CommandBlock* block);
// Inserts before `before` when it is a member, else appends.
void blist_insert_before(BlockList* list, CommandBlock* before, CommandBlock* block);
// Moves every block of `from` to the end of `to` and empties `from`.
void blist_append_list(BlockList* to, BlockList* from);
// Frees every block through block_free and clears the head.
void blist_free_all(BlockList* list);
// The same pop as blist_pop_front for the run queue's node lists.
QueueNode* blist_pop_head_node(NodeList* list);
