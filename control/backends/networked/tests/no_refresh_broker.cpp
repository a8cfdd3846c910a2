// A broker library that lacks one export (Nolvex_Refresh), for the binding
// test: every other export is present and does nothing.
#include <cstdint>

// Gives a loader that looks symbols up by name a set of functions to find, each ignoring its
// arguments and returning 0. C linkage keeps the names unmangled, and default visibility exports
// them even when the library is built with hidden symbols. No state is kept, so the calls may come
// in any order.
#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int32_t Nolvex_Initialize(const char*) { return 0; }
EXPORT int32_t Nolvex_Reset(int32_t, int32_t) { return 0; }
EXPORT int32_t Nolvex_Open(void*) { return 0; }
EXPORT int32_t Nolvex_Loaded() { return 0; }
EXPORT int32_t Nolvex_Close() { return 0; }
EXPORT int32_t Nolvex_Finalize() { return 0; }
EXPORT int32_t Nolvex_Query(int32_t, int32_t, int32_t, int32_t) { return 0; }
EXPORT int32_t Nolvex_Execute(int32_t, int32_t, int32_t, int32_t) { return 0; }
EXPORT int32_t Nolvex_WriteBoolean(int32_t, int32_t, int32_t, int32_t, uint8_t) { return 0; }
EXPORT int32_t Nolvex_WriteByte(int32_t, int32_t, int32_t, int32_t, uint8_t) { return 0; }
EXPORT int32_t Nolvex_WriteString(int32_t, int32_t, int32_t, int32_t, const char*) { return 0; }
EXPORT int32_t Nolvex_WriteInteger(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
EXPORT int32_t Nolvex_WriteDouble(int32_t, int32_t, int32_t, int32_t, double) { return 0; }
// The read functions leave the caller's buffer or variable untouched, so whatever it held before
// the call is still there when 0 comes back.
EXPORT int32_t Nolvex_ReadBoolean(int32_t, int32_t, int32_t, int32_t, uint8_t*) { return 0; }
EXPORT int32_t Nolvex_ReadString(int32_t, int32_t, int32_t, int32_t, uint8_t*, int32_t) { return 0; }
EXPORT int32_t Nolvex_ReadInteger(int32_t, int32_t, int32_t, int32_t, int32_t*) { return 0; }
EXPORT int32_t Nolvex_ReadByte(int32_t, int32_t, int32_t, int32_t, uint8_t*) { return 0; }
EXPORT int32_t Nolvex_ReadDouble(int32_t, int32_t, int32_t, int32_t, double*) { return 0; }
EXPORT int32_t Nolvex_GetDeviceCount(int32_t, int32_t) { return 0; }
