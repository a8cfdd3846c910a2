/*
 * Keeps the links, the count and two process-wide totals in step as nodes come and go. Every
 * insertion goes through list_insert_before and every removal through unlink, so a change to the
 * bookkeeping belongs in those two. The totals are atomic, but the lists have no lock, so threads
 * sharing one must synchronise themselves.
 */
#include "control/kernel/core/ptr_list.h"

#include <atomic>
#include <new>

namespace {

std::atomic<int64_t> g_live_heads{0};
std::atomic<int64_t> g_live_nodes{0};

// A node at either end has no neighbour on that side, so the list's own first or last pointer
// takes the change. Removing a sole node sets both to null.
void unlink(PtrList* list, ListNode* node) {
    (node->prev ? node->prev->next : list->first) = node->next;
    (node->next ? node->next->prev : list->last) = node->prev;
    --list->count;
    delete node;
    --g_live_nodes;
}

}  // namespace

PtrList* list_new() {
    auto* list = new (std::nothrow) PtrList{};
    if (list) ++g_live_heads;
    return list;
}

void list_delete(PtrList* list) {
    if (!list) return;
    list_clear(list);
    delete list;
    --g_live_heads;
}

void list_clear(PtrList* list) {
    if (!list) return;
    while (list->first) unlink(list, list->first);
}

ListNode* list_append(PtrList* list, void* data) { return list_insert_before(list, nullptr, data); }

ListNode* list_insert_before(PtrList* list, ListNode* node, void* data) {
    if (!list) return nullptr;
    auto* fresh = new (std::nothrow) ListNode{};
    if (!fresh) return nullptr;
    ++g_live_nodes;
    fresh->data = data;
    if (!node) {
        fresh->prev = list->last;
        (list->last ? list->last->next : list->first) = fresh;
        list->last = fresh;
    } else {
        fresh->next = node;
        fresh->prev = node->prev;
        (node->prev ? node->prev->next : list->first) = fresh;
        node->prev = fresh;
    }
    ++list->count;
    return fresh;
}

void* list_remove_node(PtrList* list, ListNode* node) {
    if (!list || !node) return nullptr;
    // Must be read first, since unlink deletes the node.
    void* data = node->data;
    unlink(list, node);
    return data;
}

void* list_remove_first(PtrList* list) { return list ? list_remove_node(list, list->first) : nullptr; }
void* list_remove_last(PtrList* list) { return list ? list_remove_node(list, list->last) : nullptr; }

// Compares addresses, not contents; with duplicates the one nearest the front is found.
ListNode* list_find(const PtrList* list, const void* data) {
    for (ListNode* n = list_first(list); n; n = n->next)
        if (n->data == data) return n;
    return nullptr;
}

bool list_remove_data(PtrList* list, const void* data) {
    ListNode* node = list_find(list, data);
    if (!node) return false;
    list_remove_node(list, node);
    return true;
}

void list_for_each(const PtrList* list, const std::function<void(void*)>& fn) {
    for (ListNode* n = list_first(list); n;) {
        ListNode* next = n->next;  // the callback may remove the node's data elsewhere
        // The callback may remove the current node, but the saved next one must survive it.
        fn(n->data);
        n = next;
    }
}

int64_t list_live_heads() { return g_live_heads; }
int64_t list_live_nodes() { return g_live_nodes; }
