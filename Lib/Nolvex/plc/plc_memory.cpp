#include "Lib/Nolvex/image/plc_memory.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/plc/plc_logic.h"
#include "Lib/Nolvex/plc/plc_operands.h"
#include "platform/time/clock.h"

namespace nolvex {

namespace {

constexpr uint32_t kScanPeriodMs = 10;
enum PlcState : int32_t { kEmpty = 0, kOpened = 1, kReady = 2, kRunning = 3, kStopped = 4 };

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// A block with the thread that scans it. The memory is handed out by address,
// so the owner is found again through a table. The lock orders the host's
// load, start and stop against the scan thread's turns.
struct PlcUnit {
    PlcMemory memory{};
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    std::thread thread;

    std::mutex lock;
    bool executing = false;
    plc::PlcLogic logic;
    // The load the scan thread completes: the open file, the run flag it
    // starts with and the data image it brings.
    OpenFile file;
    int32_t stagingRunFlag = 0;
    std::unique_ptr<PlcDataImage> initial;
};

std::mutex units_mutex;
std::map<PlcMemory*, std::unique_ptr<PlcUnit>>& units() {
    static std::map<PlcMemory*, std::unique_ptr<PlcUnit>> table;
    return table;
}

PlcUnit* unit_of(PlcMemory* plc) {
    std::lock_guard guard(units_mutex);
    auto found = units().find(plc);
    return found == units().end() ? nullptr : found->second.get();
}

void copy_bytes(uint8_t* to, const uint8_t* from, size_t size) {
    for (size_t i = 0; i < size; ++i) plc::store_byte(to[i], from[i]);
}

void clear_bytes(uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) plc::store_byte(bytes[i], 0);
}

// Reads the words, brings in the data image and fills the tables; the
// program runs from the next turn when it was started meanwhile.
void complete_load(PlcUnit& u) {
    PlcMemory& m = u.memory;
    if (u.initial)
        copy_bytes(reinterpret_cast<uint8_t*>(&m.data), reinterpret_cast<const uint8_t*>(u.initial.get()),
                   sizeof(PlcDataImage));
    std::vector<uint32_t> words(kPlcMaxWords, 0);
    size_t count = 0;
    if (u.file) {
        std::rewind(u.file.get());
        count = std::fread(words.data(), 4, kPlcMaxWords, u.file.get());
        u.file.reset();
    }
    std::memcpy(m.words, words.data(), sizeof m.words);
    for (int i = 0; i < kPlcTableEntries; ++i) {
        m.conversionTable[i] = static_cast<uint16_t>(i);
        m.byteTable[i] = static_cast<uint8_t>(i);
    }
    store_shared(m.wordCount, count);
    store_shared(m.runFlag, u.stagingRunFlag);
    store_shared(m.state, kReady);
}

void stop_executing(PlcUnit& u) {
    PlcMemory& m = u.memory;
    u.executing = false;
    // Cleared before the state says "stopped", so whoever sees the stop also
    // sees outputs, commands and markers already off.
    clear_bytes(m.data.outputs, sizeof m.data.outputs);
    clear_bytes(m.data.commands, sizeof m.data.commands);
    clear_bytes(m.data.markers, sizeof m.data.markers);
    int32_t running = kRunning;
    std::atomic_ref<int32_t>(m.state).compare_exchange_strong(running, kStopped);
}

std::atomic<PlcPassHook> pass_hook{nullptr};

// The run state for this pass; true when the program runs.
bool settle_run_state(PlcUnit& u) {
    PlcMemory& m = u.memory;
    const int32_t run = load_shared(m.runFlag);
    if (run == 1 && !u.executing) {
        plc::take_tables(m, u.logic);
        u.executing = true;
        store_shared(m.state, kRunning);
    }
    if (run == 0) {
        if (u.executing)
            stop_executing(u);
        else if (load_shared(m.state) == kOpened)
            complete_load(u);
        return false;
    }
    return u.executing;
}

void turn(PlcUnit& u) {
    std::lock_guard guard(u.lock);
    PlcMemory& m = u.memory;
    const bool execute = settle_run_state(u);
    if (PlcPassHook hook = pass_hook.load()) hook(m);
    if (!execute) return;
    store_shared(m.data.scanCounter, load_shared(m.data.scanCounter) + 1);
    plc::update_timers(m, u.logic, platform::tick_count());
    plc::execute_program(m, u.logic);
}

// One turn every 10 ms until the block is closed.
void scan(PlcUnit& unit) {
    while (!unit.stop.load()) {
        turn(unit);
        platform::sleep_ms(kScanPeriodMs);
    }
    unit.running.store(false);
}

}  // namespace

PlcMemory* create_plc() {
    std::unique_ptr<PlcUnit> unit(new (std::nothrow) PlcUnit);
    if (!unit) return nullptr;
    PlcUnit& u = *unit;
    u.running.store(true);
    u.thread = std::thread([&u] { scan(u); });
    std::lock_guard lock(units_mutex);
    PlcMemory* memory = &u.memory;
    units()[memory] = std::move(unit);
    return memory;
}

void close_plc(PlcMemory* plc) {
    std::unique_ptr<PlcUnit> unit;
    {
        std::lock_guard lock(units_mutex);
        auto found = units().find(plc);
        if (found == units().end()) return;
        unit = std::move(found->second);
        units().erase(found);
    }
    unit->stop.store(true);
    while (unit->running.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    unit->thread.join();
}

int load_plc_program(PlcMemory* plc, const char* path, const PlcDataImage& initial) {
    PlcUnit* u = unit_of(plc);
    if (!u) return -1;
    std::lock_guard guard(u->lock);
    u->stagingRunFlag = 0;
    u->file.reset();
    store_shared(plc->runFlag, 0);
    store_shared(plc->state, kEmpty);
    OpenFile file(path ? std::fopen(path, "rb") : nullptr);
    if (!file) return -1;
    std::fseek(file.get(), 0, SEEK_END);
    if (std::ftell(file.get()) < 4) return 0;
    u->file = std::move(file);
    u->initial = std::make_unique<PlcDataImage>(initial);
    store_shared(plc->state, kOpened);
    return 1;
}

namespace {

// Before the load completes the switch is kept for it; afterwards it is the
// block's run flag.
int switch_plc(PlcMemory* plc, int32_t on) {
    if (!plc || load_shared(plc->state) == kEmpty) return 0;
    PlcUnit* u = unit_of(plc);
    std::unique_lock<std::mutex> guard;
    if (u) guard = std::unique_lock(u->lock);
    if (u && load_shared(plc->state) == kOpened)
        u->stagingRunFlag = on;
    else
        store_shared(plc->runFlag, on);
    return 1;
}

}  // namespace

int start_plc(PlcMemory* plc) {
    const int result = switch_plc(plc, 1);
    if (result) store_shared(plc->data.scanCounter, 0);
    return result;
}

int stop_plc(PlcMemory* plc) { return switch_plc(plc, 0); }

void set_plc_pass_hook(PlcPassHook hook) { pass_hook.store(hook); }

}  // namespace nolvex
