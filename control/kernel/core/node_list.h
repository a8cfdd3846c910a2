#pragma once
// Linking queue nodes into the context's node lists (first, last, count).

#include "control/kernel/core/queue_node.h"

inline void node_list_push_back(NodeList& list, QueueNode* node) {
    node->next = nullptr;
    node->prev = list.last;
    if (list.last)
        list.last->next = node;
    else
        list.first = node;
    list.last = node;
    ++list.count;
}

inline void node_list_push_front(NodeList& list, QueueNode* node) {
    node->prev = nullptr;
    node->next = list.first;
    if (list.first)
        list.first->prev = node;
    else
        list.last = node;
    list.first = node;
    ++list.count;
}

// Unlinks and returns the first node, or null.
inline QueueNode* node_list_pop_front(NodeList& list) {
    QueueNode* node = list.first;
    if (!node) return nullptr;
    list.first = node->next;
    if (list.first)
        list.first->prev = nullptr;
    else
        list.last = nullptr;
    --list.count;
    node->next = node->prev = nullptr;
    return node;
}
