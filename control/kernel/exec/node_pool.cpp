// The pool of queue nodes: a fixed array searched from a rotating start
// index, like the block pool, so that queuing a command needs no heap. Each
// node carries the back-end's per-node storage for its whole life.
#include <cstring>
#include <memory>
#include <new>

#include "control/kernel/core/control_context.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/node_send.h"
#include "control/kernel/machine/queue_target.h"

namespace {

constexpr int kDefaultNodeCount = 512;

// A non-null `nodes` is what marks the pool as existing. `busy` has one byte per node, and
// `freeCount` equals the number of its zero bytes.
struct NodePool {
    int size = kDefaultNodeCount;
    std::unique_ptr<QueueNode[]> nodes;
    std::unique_ptr<uint8_t[]> busy;
    int freeCount = 0;
    int start = 0;
};

NodePool g_node_pool;

// Gives -1 for null, for a pool that does not exist and for a pointer outside the array, which
// node_free then ignores.
int slot_of(const QueueNode* node) {
    if (!g_node_pool.nodes || !node) return -1;
    const QueueNode* base = g_node_pool.nodes.get();
    if (node < base || node >= base + g_node_pool.size) return -1;
    return static_cast<int>(node - base);
}

// Must run while the array still exists. The storage pointers are cleared even when the back-end
// has no free operation.
void free_storage(ControlContext* ctx, int count) {
    const bool slot = ctx && ctx->ops && ctx->ops->ops_node_storage_free;
    for (int i = 0; i < count; ++i) {
        if (slot) ctx->ops->ops_node_storage_free(ctx, &g_node_pool.nodes[i]);
        g_node_pool.nodes[i].backendStorage = nullptr;
    }
}

// Keeps `size`, so that a later node_pool_create makes a pool of the same size.
void reset_pool() {
    g_node_pool.nodes.reset();
    g_node_pool.busy.reset();
    g_node_pool.freeCount = 0;
    g_node_pool.start = 0;
}

}  // namespace

// Ignored once the array exists, because every loop and the range test in slot_of rely on `size`
// matching it.
void node_pool_set_size(int n) {
    if (g_node_pool.nodes || n <= 0) return;
    g_node_pool.size = n;
    pool_set_size(static_cast<uint32_t>(n));
}

int node_pool_size() { return g_node_pool.size; }

// A repeated call succeeds without touching the pool. A failed one leaves no pool behind, so it
// can be tried again.
int node_pool_create(ControlContext* ctx) {
    if (g_node_pool.nodes) return 1;
    g_node_pool.nodes.reset(new (std::nothrow) QueueNode[g_node_pool.size]);
    if (!g_node_pool.nodes) return 0;
    if (ctx && ctx->ops && ctx->ops->ops_node_storage_alloc) {
        for (int i = 0; i < g_node_pool.size; ++i) {
            if (ctx->ops->ops_node_storage_alloc(ctx, &g_node_pool.nodes[i])) continue;
            // The count includes the node whose allocation failed: a failure at index 3 hands
            // nodes 0 to 3 to the back-end's free operation.
            free_storage(ctx, i + 1);
            reset_pool();
            return 0;
        }
    }
    g_node_pool.busy.reset(new (std::nothrow) uint8_t[g_node_pool.size]);
    if (!g_node_pool.busy) {
        free_storage(ctx, g_node_pool.size);
        reset_pool();
        return 0;
    }
    // The array comes from new without initial values, so the bytes must be zeroed before the
    // first search.
    std::memset(g_node_pool.busy.get(), 0, static_cast<std::size_t>(g_node_pool.size));
    g_node_pool.freeCount = g_node_pool.size;
    g_node_pool.start = 0;
    return 1;
}

void node_pool_destroy(ControlContext* ctx) {
    if (!g_node_pool.nodes) return;
    // No list of the context may point into the freed nodes.
    exec_clear_queues(ctx);
    free_storage(ctx, g_node_pool.size);
    reset_pool();
}

// Sends no HM_FREE and leaves both the back-end's storage and the context's lists alone;
// node_pool_destroy does the full sequence.
void node_pool_release() { reset_pool(); }

QueueNode* node_alloc() {
    if (!g_node_pool.nodes || g_node_pool.freeCount == 0) return nullptr;
    // Wrapped by a comparison, as the block pool does, not by a division.
    int slot = g_node_pool.start;
    // One full round at most: with size 4 and start 3 the slots tried are 3, 0, 1, 2.
    for (int tried = 0; tried < g_node_pool.size; ++tried, slot = slot + 1 < g_node_pool.size ? slot + 1 : 0) {
        if (g_node_pool.busy[slot]) continue;
        g_node_pool.busy[slot] = 1;
        --g_node_pool.freeCount;
        g_node_pool.start = slot + 1 < g_node_pool.size ? slot + 1 : 0;
        QueueNode* node = &g_node_pool.nodes[slot];
        // A reused node keeps only its storage: flags or handler words of its
        // last command must not leak into the next one.
        void* storage = node->backendStorage;
        *node = QueueNode{};
        node->backendStorage = storage;
        return node;
    }
    return nullptr;
}

// Does not unlink the node from a list, so the caller must have detached it. Freeing a node twice
// has no effect the second time.
void node_free(QueueNode* node) {
    const int slot = slot_of(node);
    if (slot < 0 || !g_node_pool.busy[slot]) return;
    block_free(node->block);
    node->block = nullptr;
    node->next = node->prev = nullptr;
    ++g_node_pool.freeCount;
    // The next search starts at this slot and finds it at once.
    g_node_pool.start = slot;
    g_node_pool.busy[slot] = 0;
}

int node_pool_free_count() { return g_node_pool.nodes ? g_node_pool.freeCount : g_node_pool.size; }

void node_release(ControlContext* ctx, QueueNode* node) {
    if (!node) return;
    // Must come before node_free: the handler may still need the block, and node_send reads its
    // type to find a hook.
    node_send(ctx, node, HM_FREE, 1);
    node_free(node);
}

void node_list_free_all(ControlContext* ctx, NodeList* list) {
    if (!list) return;
    QueueNode* node = list->first;
    *list = NodeList{};
    while (node) {
        // Read first, because releasing the node clears its links.
        QueueNode* next = node->next;
        node_release(ctx, node);
        node = next;
    }
}

void exec_clear_queues(ControlContext* ctx) {
    if (!ctx) return;
    node_list_free_all(ctx, &ctx->pending);
    node_list_free_all(ctx, &ctx->sent);
    QueueNode* current = ctx->current;
    queue_target_clear();
    // Detached before its release, so that a handler called with HM_FREE does not find it as the
    // current node.
    ctx->current = nullptr;
    node_release(ctx, current);
    ctx->lastQueued = nullptr;
    ctx->movesSent = 0;
    ctx->nodesSent = 0;
}
