/*
 * Keeps one process-wide copy of the current end point and of the last target behind a single
 * mutex. The run thread sets and clears it as commands pass, and readers take copies, so they
 * never hold a pointer into a node.
 */
#include "control/kernel/queue_target.h"

#include <atomic>
#include <mutex>

#include "control/kernel/command_records.h"

namespace {

struct Target {
    std::mutex lock;
    bool present = false;
    // A copy of `present` that the run thread, its only writer, reads
    // without the lock: a node without an end point clears no target twice.
    std::atomic<bool> presentCopy{false};
    uint8_t mask = 0;
    Point4 values{};
    Point4 last{};
};

Target& target() {
    static Target t;
    return t;
}

}  // namespace

// Must be called while the node and its block still exist, since the end point is copied from them
// here.
void queue_target_set(const QueueNode* node) {
    const AxisPoint* end = node && node->block ? block_end_point(node->block) : nullptr;
    Target& t = target();
    if (!end && !t.presentCopy.load(std::memory_order_relaxed)) return;
    std::lock_guard guard(t.lock);
    t.present = end != nullptr;
    t.presentCopy.store(t.present, std::memory_order_relaxed);
    // The old mask and values stay in place; `present` being false keeps the readers from using
    // them.
    if (!end) return;
    t.mask = end->mask;
    t.values = end->v;
}

void queue_target_clear() {
    Target& t = target();
    if (!t.presentCopy.load(std::memory_order_relaxed)) return;
    std::lock_guard guard(t.lock);
    t.present = false;
    t.presentCopy.store(false, std::memory_order_relaxed);
}

bool queue_target_get(double out[4], uint8_t& mask) {
    Target& t = target();
    std::lock_guard guard(t.lock);
    if (!t.present) return false;
    for (int i = 0; i < 4; ++i) out[i] = t.values[i];
    mask = t.mask;
    return true;
}

void queue_target_set_last(const double values[4]) {
    Target& t = target();
    std::lock_guard guard(t.lock);
    for (int i = 0; i < 4; ++i) t.last[i] = values[i];
}

void queue_target_get_any(double out[4]) {
    Target& t = target();
    std::lock_guard guard(t.lock);
    // The choice and the copy happen under one lock, so the four values come from one target and
    // are never a mix of two.
    const Point4& from = t.present ? t.values : t.last;
    for (int i = 0; i < 4; ++i) out[i] = from[i];
}
