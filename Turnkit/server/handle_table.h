#pragma once
// The 32-bit handles of the server's interface as ids in a per-process table:
// outline curves and point lists the server hands out, and the drawing
// targets (an image standing for a window, or an active painter standing for
// a device context) that callers register. An unknown or freed id finds
// nothing; nothing is ever reached through a number the caller made up.

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "Turnkit/curves/curve.h"

namespace turnkit {

enum class HandleKind { Curve, Points, Image, Painter };

class HandleTable {
public:
    ~HandleTable();

    std::int32_t add_curve(Curve* curve);  // takes ownership
    std::int32_t add_points(std::vector<Vec2> points);
    std::int32_t add_target(HandleKind kind, void* target);  // Image or Painter; not owned

    const Curve* curve(std::int32_t id) const;
    const std::vector<Vec2>* points(std::int32_t id) const;
    // The target of `id` when it is of `kind`, else null.
    void* target(std::int32_t id, HandleKind kind) const;

    // Each is false, and nothing happens, when the id is not of that kind.
    bool free_curve(std::int32_t id);
    bool free_points(std::int32_t id);
    bool release_target(std::int32_t id);

private:
    struct Entry {
        HandleKind kind;
        Curve* curve = nullptr;
        std::vector<Vec2> points;
        void* target = nullptr;
    };
    std::int32_t add(Entry entry);
    const Entry* find(std::int32_t id, HandleKind kind) const;
    bool erase(std::int32_t id, HandleKind kind);

    mutable std::mutex mutex_;
    std::map<std::int32_t, Entry> entries_;
    std::int32_t next_ = 0x100;
};

HandleTable& handles();

}  // namespace turnkit
