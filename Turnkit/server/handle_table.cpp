/*
 * Maps integer ids to curves, point lists and drawing targets, checking the kind as well as the id
 * on each lookup. One mutex guards the map and the id counter. The table owns its curves and point
 * lists but only borrows its targets.
 */
#include "Turnkit/server/handle_table.h"

#include <limits>

namespace turnkit {

// Frees the curves still held; targets stay with their owners.
HandleTable::~HandleTable() {
    for (auto& [id, entry] : entries_) curve_free(entry.curve);
}

std::int32_t HandleTable::add(Entry entry) {
    std::lock_guard lock(mutex_);
    // Ids are never reused, so a stale id cannot reach a newer object.
    if (next_ == std::numeric_limits<std::int32_t>::max()) return 0;
    // Ids start at 0x100, which leaves 0 free to mean failure.
    const std::int32_t id = next_++;
    entries_.emplace(id, std::move(entry));
    return id;
}

std::int32_t HandleTable::add_curve(Curve* curve) {
    if (!curve) return 0;
    const std::int32_t id = add({HandleKind::Curve, curve, {}, nullptr});
    // Ownership passed in with the call, so a curve that got no id is freed here.
    if (id == 0) curve_free(curve);
    return id;
}

std::int32_t HandleTable::add_points(std::vector<Vec2> points) {
    return add({HandleKind::Points, nullptr, std::move(points), nullptr});
}

std::int32_t HandleTable::add_target(HandleKind kind, void* target) {
    if (!target || (kind != HandleKind::Image && kind != HandleKind::Painter)) return 0;
    return add({kind, nullptr, {}, target});
}

// Callers must already hold mutex_.
const HandleTable::Entry* HandleTable::find(std::int32_t id, HandleKind kind) const {
    const auto it = entries_.find(id);
    return it != entries_.end() && it->second.kind == kind ? &it->second : nullptr;
}

const Curve* HandleTable::curve(std::int32_t id) const {
    std::lock_guard lock(mutex_);
    const Entry* entry = find(id, HandleKind::Curve);
    return entry ? entry->curve : nullptr;
}

// The pointer outlasts the lock: adding entries to a map does not move it, but freeing this id
// ends it.
const std::vector<Vec2>* HandleTable::points(std::int32_t id) const {
    std::lock_guard lock(mutex_);
    const Entry* entry = find(id, HandleKind::Points);
    return entry ? &entry->points : nullptr;
}

void* HandleTable::target(std::int32_t id, HandleKind kind) const {
    std::lock_guard lock(mutex_);
    const Entry* entry = find(id, kind);
    return entry ? entry->target : nullptr;
}

bool HandleTable::erase(std::int32_t id, HandleKind kind) {
    Curve* curve = nullptr;
    {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(id);
        if (it == entries_.end() || it->second.kind != kind) return false;
        curve = it->second.curve;
        entries_.erase(it);
    }
    // Freed after the lock is released, so other lookups need not wait.
    curve_free(curve);
    return true;
}

bool HandleTable::free_curve(std::int32_t id) { return erase(id, HandleKind::Curve); }
bool HandleTable::free_points(std::int32_t id) { return erase(id, HandleKind::Points); }

bool HandleTable::release_target(std::int32_t id) {
    // The caller gives no kind, so both target kinds are tried; an id has just one.
    return erase(id, HandleKind::Image) || erase(id, HandleKind::Painter);
}

HandleTable& handles() {
    static HandleTable table;
    return table;
}

}  // namespace turnkit
