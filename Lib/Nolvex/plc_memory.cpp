#include "Lib/Nolvex/plc_memory.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "Lib/Nolvex/shared_field.h"
#include "platform/time/clock.h"

namespace nolvex {

namespace {

constexpr uint32_t kScanPeriodMs = 10;

// A block with the thread that scans it. The memory is handed out by address,
// so the owner is found again through a table.
struct PlcUnit {
    PlcMemory memory{};
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    std::thread thread;
};

std::mutex units_mutex;
std::map<PlcMemory*, std::unique_ptr<PlcUnit>>& units() {
    static std::map<PlcMemory*, std::unique_ptr<PlcUnit>> table;
    return table;
}

// One turn every 10 ms until the block is closed. The program itself, its
// loading and the exchange with the controller join this loop with the PLC.
void scan(PlcUnit& unit) {
    while (!unit.stop.load())
        platform::sleep_ms(kScanPeriodMs);
    unit.running.store(false);
}

}  // namespace

PlcMemory* create_plc() {
    std::unique_ptr<PlcUnit> unit(new (std::nothrow) PlcUnit);
    if (!unit)
        return nullptr;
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
        if (found == units().end())
            return;
        unit = std::move(found->second);
        units().erase(found);
    }
    unit->stop.store(true);
    while (unit->running.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    unit->thread.join();
}

int start_plc(PlcMemory* plc) {
    if (!plc || load_shared(plc->state) == 0)
        return 0;
    store_shared(plc->runFlag, 1);
    store_shared(plc->data.scanCounter, 0);
    return 1;
}

int stop_plc(PlcMemory* plc) {
    if (!plc || load_shared(plc->state) == 0)
        return 0;
    store_shared(plc->runFlag, 0);
    return 1;
}

}  // namespace nolvex
