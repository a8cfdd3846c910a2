/*
 * Moves blocks between lists by relinking their own next and prev pointers, without allocating or
 * copying. Pointers and count change together, and freeing a list hands its blocks to block_free.
 */
#include "control/kernel/core/block_list.h"

#include <new>

BlockList* blist_new() { return new (std::nothrow) BlockList{}; }

void blist_delete(BlockList* list) {
    blist_free_all(list);
    delete list;
}

void blist_clear(BlockList* list) {
    if (list) *list = BlockList{};
}

CommandBlock* blist_pop_front(BlockList* list) {
    if (!list || !list->first) return nullptr;
    // Unlinking advances first, so the return value is the successor; the caller must have fetched
    // the popped block beforehand.
    blist_unlink(list, list->first);
    return list->first;
}

void blist_insert_before(BlockList* list, CommandBlock* before, CommandBlock* block) {
    if (!list || !block) return;
    if (!blist_contains(list, before)) {
        blist_push_back(list, block);
        return;
    }
    block->next = before;
    block->prev = before->prev;
    (before->prev ? before->prev->next : list->first) = block;
    before->prev = block;
    ++list->count;
}

void blist_append_list(BlockList* to, BlockList* from) {
    // Joining a list to itself would make a ring.
    if (!to || !from || to == from || !from->first) return;
    from->first->prev = to->last;
    (to->last ? to->last->next : to->first) = from->first;
    to->last = from->last;
    to->count += from->count;
    *from = BlockList{};
}

void blist_free_all(BlockList* list) {
    if (!list) return;
    // The head is emptied first, since block_free may run a block's own callback. Next is read
    // before the slot returns to the pool.
    CommandBlock* b = list->first;
    *list = BlockList{};
    while (b) {
        CommandBlock* next = b->next;
        block_free(b);
        b = next;
    }
}

QueueNode* blist_pop_head_node(NodeList* list) {
    if (!list || !list->first) return nullptr;
    QueueNode* head = list->first;
    list->first = head->next;
    (list->first ? list->first->prev : list->last) = nullptr;
    head->next = head->prev = nullptr;
    --list->count;
    return list->first;
}
