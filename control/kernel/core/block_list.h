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
// Inline, as the few operations below are: every line's blocks pass
// through several lists on their way to execution.
inline void blist_push_front(BlockList* list, CommandBlock* block) {
    if (!list || !block) return;
    block->prev = nullptr;
    block->next = list->first;
    (list->first ? list->first->prev : list->last) = block;
    list->first = block;
    ++list->count;
}
inline void blist_push_back(BlockList* list, CommandBlock* block) {
    if (!list || !block) return;
    block->next = nullptr;
    block->prev = list->last;
    (list->last ? list->last->next : list->first) = block;
    list->last = block;
    ++list->count;
}
// Unlinks a member.
inline void blist_unlink(BlockList* list, CommandBlock* block) {
    (block->prev ? block->prev->next : list->first) = block->next;
    (block->next ? block->next->prev : list->last) = block->prev;
    block->next = block->prev = nullptr;
    --list->count;
}
// Unlinks the first block (the caller keeps it) and returns the new first.
CommandBlock* blist_pop_front(BlockList* list);
inline bool blist_contains(const BlockList* list, const CommandBlock* block) {
    if (!list || !block) return false;
    // The ends first: a block is mostly taken from the front or the back.
    if (list->first == block || list->last == block) return true;
    for (const CommandBlock* b = list->first; b; b = b->next)
        if (b == block) return true;
    return false;
}
// Only a member is unlinked; returns whether it was one.
inline bool blist_remove(BlockList* list, CommandBlock* block) {
    if (!blist_contains(list, block)) return false;
    blist_unlink(list, block);
    return true;
}
// Inserts before `before` when it is a member, else appends.
void blist_insert_before(BlockList* list, CommandBlock* before, CommandBlock* block);
// Moves every block of `from` to the end of `to` and empties `from`.
void blist_append_list(BlockList* to, BlockList* from);
// Frees every block through block_free and clears the head.
void blist_free_all(BlockList* list);
// The same pop as blist_pop_front for the run queue's node lists.
QueueNode* blist_pop_head_node(NodeList* list);
