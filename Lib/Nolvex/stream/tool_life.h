#pragma once
// A tool's life: the limit its life mode chooses (the channel's default for
// mode 0) and the matching used count.

#include <cstdint>

#include "Lib/Nolvex/image/nc_shared_memory.h"

namespace nolvex {

struct ToolLife {
    int32_t limit = 0;
    int32_t used = 0;
    int32_t remaining() const { return limit - used; }
};

inline ToolLife life_of(const NCSharedMemory& m, const NCToolRecord& t) {
    int mode = t.lifeMode;
    if (mode == 0) mode = m.channels[0].defaultLifeMode == 0 ? 1 : (m.channels[0].defaultLifeMode == 1 ? 2 : 0);
    if (mode == 1) return {t.lifeLimit1, t.lifeUsed1};
    if (mode == 2) return {t.lifeLimit2, t.lifeUsed2};
    return {};
}

// Worn: a positive limit and no life left.
inline bool worn_out(const ToolLife& life) { return life.limit > 0 && life.remaining() <= 0; }

}  // namespace nolvex
