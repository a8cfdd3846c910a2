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

void blist_push_front(BlockList* list, CommandBlock* block) {
    if (!list || !block) return;
    block->prev = nullptr;
    block->next = list->first;
    (list->first ? list->first->prev : list->last) = block;
    list->first = block;
    ++list->count;
}

void blist_push_back(BlockList* list, CommandBlock* block) {
    if (!list || !block) return;
    block->next = nullptr;
    block->prev = list->last;
    (list->last ? list->last->next : list->first) = block;
    list->last = block;
    ++list->count;
}

namespace {

void unlink(BlockList* list, CommandBlock* block) {
    (block->prev ? block->prev->next : list->first) = block->next;
    (block->next ? block->next->prev : list->last) = block->prev;
    block->next = block->prev = nullptr;
    --list->count;
}

}  // namespace

CommandBlock* blist_pop_front(BlockList* list) {
    if (!list || !list->first) return nullptr;
    unlink(list, list->first);
    return list->first;
}

bool blist_contains(const BlockList* list, const CommandBlock* block) {
    if (!list || !block) return false;
    // The ends first: a block is mostly taken from the front or the back.
    if (list->first == block || list->last == block) return true;
    for (const CommandBlock* b = list->first; b; b = b->next)
        if (b == block) return true;
    return false;
}

bool blist_remove(BlockList* list, CommandBlock* block) {
    if (!blist_contains(list, block)) return false;
    unlink(list, block);
    return true;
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
    if (!to || !from || to == from || !from->first) return;
    from->first->prev = to->last;
    (to->last ? to->last->next : to->first) = from->first;
    to->last = from->last;
    to->count += from->count;
    *from = BlockList{};
}

void blist_free_all(BlockList* list) {
    if (!list) return;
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
