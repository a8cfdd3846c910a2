#pragma once
// A counted doubly linked list of data pointers. The list owns its nodes,
// never the data they point to.

#include <cstdint>
#include <functional>

struct ListNode {
    ListNode* prev = nullptr;
    ListNode* next = nullptr;
    void* data = nullptr;
};

struct PtrList {
    ListNode* first = nullptr;
    ListNode* last = nullptr;
    uint32_t count = 0;
};

PtrList* list_new();
void list_delete(PtrList* list);
void list_clear(PtrList* list);
inline ListNode* list_first(const PtrList* list) { return list ? list->first : nullptr; }
inline void* list_node_data(const ListNode* node) { return node ? node->data : nullptr; }
inline void* list_first_data(const PtrList* list) { return list_node_data(list_first(list)); }
// Returns the new node, or null when memory runs out.
ListNode* list_append(PtrList* list, void* data);
// Inserts before `node`; a null node appends.
ListNode* list_insert_before(PtrList* list, ListNode* node, void* data);
// Each returns the data of the removed node (null for an empty list).
void* list_remove_first(PtrList* list);
void* list_remove_last(PtrList* list);
void* list_remove_node(PtrList* list, ListNode* node);
ListNode* list_find(const PtrList* list, const void* data);
bool list_remove_data(PtrList* list, const void* data);
void list_for_each(const PtrList* list, const std::function<void(void*)>& fn);

// Live heads and nodes, for leak diagnostics.
int64_t list_live_heads();
int64_t list_live_nodes();
