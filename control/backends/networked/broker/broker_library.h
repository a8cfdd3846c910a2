#pragma once
// The milling broker's exports bound by name, and the guarded calls the
// networked back-end makes through them. A guarded call first asks the
// broker whether the controller is ready (item 0/1): while it is not, a
// write is skipped as a success and a read fails, so that a caller never
// takes an unchanged out value for a value the controller gave.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/dynlib/dynamic_library.h"

namespace networked {

using BrokerNotify = void (*)(int32_t, int32_t, int32_t, int32_t);

// The status of a read refused while the controller is not ready.
inline constexpr int32_t kBrokerNotReady = 0x7F01;
inline constexpr int32_t kBindFailed = static_cast<int32_t>(0x80004005u);  // E_FAIL

// The exports in the order they are bound.
inline constexpr const char* kBrokerExports[20] = {
    "Nolvex_Initialize",  "Nolvex_Reset",        "Nolvex_Open",        "Nolvex_Loaded",         "Nolvex_Close",
    "Nolvex_Finalize",    "Nolvex_Query",        "Nolvex_Execute",     "Nolvex_WriteBoolean",   "Nolvex_WriteByte",
    "Nolvex_WriteString", "Nolvex_WriteInteger", "Nolvex_WriteDouble", "Nolvex_ReadBoolean",    "Nolvex_ReadString",
    "Nolvex_ReadInteger", "Nolvex_ReadByte",     "Nolvex_ReadDouble",  "Nolvex_GetDeviceCount", "Nolvex_Refresh"};

struct ItemAddress {
    int32_t cls = 0, id = 0, sub = 0, index = 0;
};

class BrokerLibrary {
public:
    BrokerLibrary() = default;
    // Ends the broker's session (its communication thread with it) and
    // leaves the library loaded for the rest of the process.
    ~BrokerLibrary();
    BrokerLibrary(const BrokerLibrary&) = delete;
    BrokerLibrary& operator=(const BrokerLibrary&) = delete;

    // Loads "<folder>/Nolvex_M.dll" (the program's library folder when
    // empty) and binds the 20 exports; 0, or the failure logged.
    int32_t Bind(const std::string& file, const std::filesystem::path& folder = {});
    bool IsLoaded() const { return static_cast<bool>(library_); }

    int32_t Initialize(const char* bridge) const;
    int32_t Reset(int32_t address3, int32_t address4) const;
    int32_t Open(BrokerNotify notify) const;
    int32_t Loaded() const;
    // Serves the controller's M, S and T requests and tells changed items.
    int32_t Refresh() const;

    int32_t Query(ItemAddress a);
    int32_t Execute(ItemAddress a);
    int32_t WriteBoolean(ItemAddress a, bool value);
    int32_t WriteByte(ItemAddress a, uint8_t value);
    int32_t WriteInteger(ItemAddress a, int32_t value);
    int32_t WriteDouble(ItemAddress a, double value);
    int32_t WriteString(ItemAddress a, const std::string& value);
    int32_t ReadBoolean(ItemAddress a, uint8_t* value);
    int32_t ReadByte(ItemAddress a, uint8_t* value);
    int32_t ReadInteger(ItemAddress a, int32_t* value);
    int32_t ReadDouble(ItemAddress a, double* value);
    int32_t GetDeviceCount(int32_t cls, int32_t kind);

    // The ready byte the last guarded call read.
    bool Ready() const { return ready_.load() != 0; }

private:
    bool RefreshReady();
    template <typename F>
    int32_t Write(F call) {
        std::lock_guard guard(lock_);
        return RefreshReady() ? call() : 0;
    }
    template <typename F>
    int32_t Read(F call) {
        std::lock_guard guard(lock_);
        return RefreshReady() ? call() : kBrokerNotReady;
    }

    platform::DynamicLibrary library_;
    void* exports_[20] = {};
    // Read by the worker's input pass while any thread's call refreshes it.
    std::atomic<uint8_t> ready_{1};
    // The broker's object model is not safe against calls from several
    // threads at once (the worker's poll, the run thread, the readout).
    mutable std::recursive_mutex lock_;
};

// 0 for a status of 0; else logs "SIEGAPI: <name> returns unknown error
// 0x%08lx" and returns the status.
int32_t report_broker_status(const char* name, int32_t status);

}  // namespace networked
