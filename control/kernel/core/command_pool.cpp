// The process-wide pool of command blocks: one fixed array searched from a
// rotating start index, so that allocation needs no heap and a freed slot is
// the next one taken. No lock: blocks are made and freed on the run thread,
// and by the user-interface thread only while no run is active.

#include <cstring>
#include <memory>
#include <new>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/interp_errors.h"

namespace {

constexpr uint32_t kDefaultPoolSize = 512;

struct Pool {
    uint32_t size = kDefaultPoolSize;
    std::unique_ptr<CommandBlock[]> blocks;
    std::unique_ptr<uint8_t[]> busy;
    uint32_t freeCount = 0;
    uint32_t start = 0;
    // Slots freed since they were last searched, newest last: the next
    // allocation takes the newest without a search, so that a pool kept
    // nearly full by a long run does not scan its busy slots.
    std::unique_ptr<uint32_t[]> freed;
    uint32_t freedCount = 0;
};

Pool g_pool;

bool pool_create() {
    if (g_pool.blocks) return true;
    g_pool.blocks.reset(new (std::nothrow) CommandBlock[g_pool.size]);
    g_pool.busy.reset(new (std::nothrow) uint8_t[g_pool.size]);
    g_pool.freed.reset(new (std::nothrow) uint32_t[g_pool.size]);
    if (!g_pool.blocks || !g_pool.busy || !g_pool.freed) {
        g_pool.blocks.reset();
        g_pool.busy.reset();
        g_pool.freed.reset();
        return false;
    }
    g_pool.freedCount = 0;
    std::memset(static_cast<void*>(g_pool.blocks.get()), 0, sizeof(CommandBlock) * g_pool.size);
    std::memset(g_pool.busy.get(), 0, g_pool.size);
    g_pool.freeCount = g_pool.size;
    g_pool.start = 0;
    return true;
}

// The slot of a block, or -1 when the address is not one of the pool's blocks.
int64_t slot_of(const CommandBlock* block) {
    if (!g_pool.blocks || !block) return -1;
    const CommandBlock* base = g_pool.blocks.get();
    if (block < base || block >= base + g_pool.size) return -1;
    return block - base;
}

// What a block owns is released before its slot is.
void release_owned(CommandBlock* block) {
    switch (block->type) {
    case CMD_SEQUENCE:
        if (block->sequence.generator) block->sequence.generator(nullptr, block);
        break;
    case CMD_CALLBACK:
        if (block->callback.function) block->callback.function(nullptr, block, HM_DISCARD);
        break;
    case CMD_ERROR:
        block_free(block->error.chained);
        block->error.chained = nullptr;
        break;
    case CMD_SKIP_MOVE:
        block_free(block->skip.feedMove);
        block->skip.feedMove = nullptr;
        break;
    case CMD_ERROR_LIST:
        delete block->errorList.record;
        block->errorList.record = nullptr;
        break;
    default: break;
    }
}

}  // namespace

CommandBlock* block_alloc(uint32_t type) {
    if (!pool_create() || g_pool.freeCount == 0) return nullptr;
    while (g_pool.freedCount) {
        const uint32_t slot = g_pool.freed[--g_pool.freedCount];
        if (!g_pool.busy[slot]) {
            g_pool.start = slot;
            break;
        }
    }
    // The next slot wraps by a comparison: a division per block costs more
    // than the rest of the search.
    uint32_t slot = g_pool.start;
    for (uint32_t tried = 0; tried < g_pool.size; ++tried, slot = slot + 1 < g_pool.size ? slot + 1 : 0) {
        if (g_pool.busy[slot]) continue;
        g_pool.busy[slot] = 1;
        g_pool.start = slot + 1 < g_pool.size ? slot + 1 : 0;
        --g_pool.freeCount;
        CommandBlock* block = &g_pool.blocks[slot];
        std::memset(static_cast<void*>(block), 0, sizeof(CommandBlock));
        block->type = type;
        return block;
    }
    return nullptr;
}

void block_free(CommandBlock* block) {
    const int64_t slot = slot_of(block);
    if (slot < 0 || !g_pool.busy[slot]) return;
    release_owned(block);
    g_pool.busy[slot] = 0;
    ++g_pool.freeCount;
    g_pool.start = static_cast<uint32_t>(slot);
    if (g_pool.freedCount < g_pool.size) g_pool.freed[g_pool.freedCount++] = static_cast<uint32_t>(slot);
}

void pool_set_size(uint32_t n) {
    if (g_pool.blocks || n == 0) return;  // the size is fixed once blocks exist
    g_pool.size = n;
}

uint32_t pool_size() { return g_pool.size; }

uint32_t pool_free_count() { return g_pool.blocks ? g_pool.freeCount : g_pool.size; }

void pool_release() {
    g_pool.blocks.reset();
    g_pool.busy.reset();
    g_pool.freed.reset();
    g_pool.freedCount = 0;
    g_pool.freeCount = 0;
    g_pool.start = 0;
}
