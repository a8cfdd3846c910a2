/*
 * Looks up the broker's exports in a loaded library and gathers them as typed function pointers,
 * so that a program can call the broker without linking to it. One function fills the whole table
 * or throws, so a caller does not receive a partly bound one.
 */
#pragma once
// The broker's exports bound by name, for the programs and tests that load
// the library the way a host does.

#include <cstdint>

#include "platform/dynlib/dynamic_library.h"

namespace nolvex {

// These are bare addresses that do not keep the library loaded: the DynamicLibrary must outlive
// every call made through them.
struct NolvexExports {
    int32_t (*initialize)(const char* bridgeFile);
    int32_t (*initializeWithHandle)(void* bridgeHandle);
    int32_t (*reset)(int32_t address3, int32_t address4);
    int32_t (*open)(void (*notify)(int32_t, int32_t, int32_t, int32_t));
    int32_t (*loaded)();
    int32_t (*close)();
    int32_t (*finalize)();
    int32_t (*deviceCount)(int32_t cls, int32_t kind);
    int32_t (*version)();
    int32_t (*request)(int32_t op, uint8_t cls, uint8_t id, uint8_t sub, uint8_t index, void* data);
    uint8_t (*loadProc)(void* module, const char* name, void** out);
    int32_t (*refresh)();
};

// Throws platform::MissingEntryPoint when one of them is absent.
inline NolvexExports bind_nolvex_exports(const platform::DynamicLibrary& library) {
    NolvexExports e{};
    // The type comes from the field, but nothing compares it with the export itself. A changed
    // signature in exports.cpp must be repeated in the struct, or the call passes its arguments
    // wrongly without a compile error.
    e.initialize = library.symbol<decltype(e.initialize)>("Nolvex_Initialize");
    e.initializeWithHandle = library.symbol<decltype(e.initializeWithHandle)>("Nolvex_InitializeII");
    e.reset = library.symbol<decltype(e.reset)>("Nolvex_Reset");
    e.open = library.symbol<decltype(e.open)>("Nolvex_Open");
    e.loaded = library.symbol<decltype(e.loaded)>("Nolvex_Loaded");
    e.close = library.symbol<decltype(e.close)>("Nolvex_Close");
    e.finalize = library.symbol<decltype(e.finalize)>("Nolvex_Finalize");
    e.deviceCount = library.symbol<decltype(e.deviceCount)>("Nolvex_GetDeviceCount");
    e.version = library.symbol<decltype(e.version)>("Nolvex_GetCurrentVersion");
    e.request = library.symbol<decltype(e.request)>("NCServerRequest");
    e.loadProc = library.symbol<decltype(e.loadProc)>("DI500_LoadProc");
    e.refresh = library.symbol<decltype(e.refresh)>("Nolvex_Refresh");
    return e;
}

}  // namespace nolvex
