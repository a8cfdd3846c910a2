// The library's exports, bound by name by the broker and by tools. All of
// them work on one process-wide bridge, created with the machine's settings
// at the first call.
#include "Lib/Pontiro/bridge.h"

namespace {

// Initialisation of a local static is thread-safe in C++: if two threads make the first call
// together, one constructs the bridge and the other waits.
pontiro::Bridge& bridge() {
    static pontiro::Bridge instance;
    return instance;
}

}  // namespace

// C linkage keeps the names unmangled, which lookup by name relies on; the attribute exports them
// even if the build hides symbols by default.
#define PONTIRO_EXPORT extern "C" __attribute__((visibility("default")))

PONTIRO_EXPORT int32_t Pontiro_Proc1(uint8_t* connected) { return bridge().open(connected); }
PONTIRO_EXPORT void Pontiro_Proc2() { bridge().close(); }
// The 0 does not tell whether the controller answered, since connect() returns nothing.
PONTIRO_EXPORT int32_t Pontiro_Proc3() {
    bridge().connect();
    return 0;
}
// The casts keep the bits, so a negative number turns into a large unsigned one: -1 becomes
// 0xFFFFFFFF, which matches no local setting.
PONTIRO_EXPORT uint8_t Pontiro_Proc4(int32_t group, int32_t number, int32_t value) {
    return bridge().write_register(static_cast<uint32_t>(group), static_cast<uint32_t>(number), value) ? 1 : 0;
}
PONTIRO_EXPORT uint8_t Pontiro_Proc5(int32_t group, int32_t number, int32_t* value) {
    return bridge().read_register(static_cast<uint32_t>(group), static_cast<uint32_t>(number), value) ? 1 : 0;
}
PONTIRO_EXPORT int8_t Pontiro_Proc6(const uint8_t* ring, int32_t producer, int32_t* consumer) {
    return bridge().pack(ring, producer, consumer);
}
PONTIRO_EXPORT void Pontiro_Proc7(uint8_t* status) { bridge().exchange(status); }
PONTIRO_EXPORT uint8_t Pontiro_Proc8(const uint8_t* header) { return bridge().set_header(header); }
PONTIRO_EXPORT int32_t Pontiro_Proc9() { return bridge().special_command(); }
// Returns the payload bytes acknowledged so far; once the whole image has been sent, a further
// call returns 0.
PONTIRO_EXPORT int32_t Pontiro_Proc10() { return bridge().send_chunk(); }
PONTIRO_EXPORT int32_t Pontiro_Proc11(const char* path, uint32_t* trailingWord) {
    return bridge().load_image(path, trailingWord);
}
PONTIRO_EXPORT uint8_t Pontiro_Proc12(uint32_t* id, uint16_t* word2, uint16_t* word3) {
    return bridge().read_identity(id, word2, word3);
}
PONTIRO_EXPORT int32_t Pontiro_Proc13() {
    bridge().ping();
    return 0;
}
