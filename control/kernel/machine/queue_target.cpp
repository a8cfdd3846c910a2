/*
 * Holds one shared record of the command under way, its end point, axis mask and feed, copied out
 * of the queue node so that readers never touch the node itself. The run thread sets and clears
 * the record; readers copy it out under the same lock. Two atomic copies of the flags let the
 * writer skip the lock when the record is already empty.
 */
#include "control/kernel/machine/queue_target.h"

#include <atomic>
#include <mutex>

#include "control/kernel/core/command_records.h"

namespace {

struct Target {
    std::mutex lock;
    bool present = false;
    // A copy of `present` that the run thread, its only writer, reads
    // without the lock: a node without an end point clears no target twice.
    std::atomic<bool> presentCopy{false};
    // Mask and values count only while `present` is true; clearing leaves the old ones in place.
    uint8_t mask = 0;
    Point4 values{};
    NodeFeed feed;
    // A copy of `feed.running`, as `presentCopy` is of `present`.
    std::atomic<bool> runningCopy{false};
};

// A missing node or block gives the default feed, not running. A rapid is not asked for a
// programmed feed, so its hasFeed stays false.
NodeFeed feed_of(const QueueNode* node) {
    NodeFeed f;
    const CommandBlock* block = node ? node->block : nullptr;
    if (!block) return f;
    f.running = true;
    f.rapid = block->type == CMD_RAPID;
    if (!f.rapid) f.hasFeed = block_feed(block, f.feed);
    return f;
}

Target& target() {
    static Target t;
    return t;
}

}  // namespace

void queue_target_set(const QueueNode* node) {
    const AxisPoint* end = node && node->block ? block_end_point(node->block) : nullptr;
    const NodeFeed feed = feed_of(node);
    Target& t = target();
    // Relaxed order is enough here because the run thread reads back its own stores; the data
    // itself passes under the lock.
    if (!end && !feed.running && !t.presentCopy.load(std::memory_order_relaxed) &&
        !t.runningCopy.load(std::memory_order_relaxed))
        return;
    std::lock_guard guard(t.lock);
    t.feed = feed;
    t.runningCopy.store(feed.running, std::memory_order_relaxed);
    t.present = end != nullptr;
    t.presentCopy.store(t.present, std::memory_order_relaxed);
    if (!end) return;
    t.mask = end->mask;
    t.values = end->v;
}

namespace {

void clear_locked(Target& t) {
    t.present = false;
    t.presentCopy.store(false, std::memory_order_relaxed);
    t.feed = NodeFeed{};
    t.runningCopy.store(false, std::memory_order_relaxed);
}

}  // namespace

void queue_target_clear() {
    Target& t = target();
    if (!t.presentCopy.load(std::memory_order_relaxed) && !t.runningCopy.load(std::memory_order_relaxed)) return;
    std::lock_guard guard(t.lock);
    clear_locked(t);
}

NodeFeed queue_node_feed() {
    Target& t = target();
    std::lock_guard guard(t.lock);
    return t.feed;
}

// On false, `out` and `mask` are left untouched.
bool queue_target_get(double out[4], uint8_t& mask) {
    Target& t = target();
    std::lock_guard guard(t.lock);
    if (!t.present) return false;
    for (int i = 0; i < 4; ++i) out[i] = t.values[i];
    mask = t.mask;
    return true;
}
