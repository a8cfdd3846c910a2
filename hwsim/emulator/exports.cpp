// The simulation-mode bridge library "Pontiro_Emluator": the broker's eight
// bridge procedures over one process-wide loopback bridge, and the controls
// tests and tools use on it. Variants for tests are built from this file with
// every procedure name behind one leading underscore
// (PONTIRO_EMLUATOR_UNDERSCORED) or one procedure left out
// (PONTIRO_EMLUATOR_WITHOUT = its number).
#include <cstring>

#include "hwsim/emulator/broker_edition.h"
#include "hwsim/emulator/loopback_bridge.h"
#include "platform/time/clock.h"

namespace {

// Made at the first call, which the broker that loaded this library makes.
hwsim::LoopbackBridge& bridge() {
    static hwsim::LoopbackBridge instance(hwsim::milling_broker_loaded() ? hwsim::LoopbackBridge::Machine::Mill
                                                                         : hwsim::LoopbackBridge::Machine::Lathe);
    return instance;
}

}  // namespace

#define EMLUATOR_EXPORT extern "C" __attribute__((visibility("default")))

#ifdef PONTIRO_EMLUATOR_UNDERSCORED
#define PROC(n) _Pontiro_Proc##n
#else
#define PROC(n) Pontiro_Proc##n
#endif

#ifndef PONTIRO_EMLUATOR_WITHOUT
#define PONTIRO_EMLUATOR_WITHOUT 0
#endif

#if PONTIRO_EMLUATOR_WITHOUT != 1
EMLUATOR_EXPORT int32_t PROC(1)(uint8_t* connected) { return bridge().open(connected); }
#endif
#if PONTIRO_EMLUATOR_WITHOUT != 2
EMLUATOR_EXPORT void PROC(2)() { bridge().close(); }
#endif
#if PONTIRO_EMLUATOR_WITHOUT != 3
EMLUATOR_EXPORT int32_t PROC(3)() {
    bridge().connect();
    return 0;
}
#endif
#if PONTIRO_EMLUATOR_WITHOUT != 4
EMLUATOR_EXPORT uint8_t PROC(4)(int32_t bank, int32_t number, int32_t value) {
    return bridge().write_register(bank, number, value) ? 1 : 0;
}
#endif
#if PONTIRO_EMLUATOR_WITHOUT != 5
EMLUATOR_EXPORT uint8_t PROC(5)(int32_t bank, int32_t number, int32_t* value) {
    return bridge().read_register(bank, number, value) ? 1 : 0;
}
#endif
#if PONTIRO_EMLUATOR_WITHOUT != 6
EMLUATOR_EXPORT int8_t PROC(6)(const uint8_t* ring, int32_t end, int32_t* readIndex) {
    return bridge().pack(ring, end, readIndex);
}
#endif
#if PONTIRO_EMLUATOR_WITHOUT != 7
EMLUATOR_EXPORT void PROC(7)(uint8_t* status) { bridge().exchange(status); }
#endif
#if PONTIRO_EMLUATOR_WITHOUT != 8
EMLUATOR_EXPORT uint8_t PROC(8)(const uint8_t* header) {
    bridge().set_header(header);
    return 1;
}
#endif

// Test controls.
EMLUATOR_EXPORT void PontiroEmluator_Restart() { bridge().restart(); }
EMLUATOR_EXPORT void PontiroEmluator_RefuseSockets(int32_t error) { bridge().refuse_sockets(error); }
EMLUATOR_EXPORT void PontiroEmluator_GoSilent(int32_t silent) { bridge().go_silent(silent != 0); }
EMLUATOR_EXPORT void PontiroEmluator_Record(int32_t on) { bridge().record(on != 0); }
EMLUATOR_EXPORT int32_t PontiroEmluator_TrafficCount() { return static_cast<int32_t>(bridge().traffic().size()); }
EMLUATOR_EXPORT int32_t PontiroEmluator_TrafficEntry(int32_t i, char* kind, int32_t* bank, int32_t* number,
                                                     int32_t* value, uint8_t* done) {
    const auto traffic = bridge().traffic();
    if (i < 0 || static_cast<size_t>(i) >= traffic.size()) return 0;
    const hwsim::RegisterAccess& a = traffic[static_cast<size_t>(i)];
    *kind = a.kind;
    *bank = a.bank;
    *number = a.number;
    *value = a.value;
    *done = a.done ? 1 : 0;
    return 1;
}
EMLUATOR_EXPORT void PontiroEmluator_SetRegister(int32_t bank, int32_t number, int32_t value) {
    bridge().model().write_register(static_cast<uint16_t>(bank), static_cast<uint16_t>(number), value);
}
// The library keeps its own program clock: a test that moves time itself
// hands its clock over (nullptr gives the real one back).
EMLUATOR_EXPORT void PontiroEmluator_UseClock(platform::Clock* clock) { platform::set_clock(clock); }
// The blocks the controller took, in order: how many, and the 80 bytes of
// block i (0 past the end).
EMLUATOR_EXPORT int32_t PontiroEmluator_AcceptedCount() {
    return static_cast<int32_t>(bridge().model().accepted_blocks().size());
}
EMLUATOR_EXPORT int32_t PontiroEmluator_AcceptedBlock(int32_t i, uint8_t* out) {
    const auto blocks = bridge().model().accepted_blocks();
    if (!out || i < 0 || static_cast<size_t>(i) >= blocks.size()) return 0;
    std::memcpy(out, blocks[static_cast<size_t>(i)].data(), 80);
    return 1;
}
EMLUATOR_EXPORT void PontiroEmluator_SetEmergencyStop(int32_t on) { bridge().model().set_emergency_stop(on != 0); }
EMLUATOR_EXPORT void PontiroEmluator_SetAxisBits(uint32_t bits) { bridge().model().set_axis_bits(bits); }
EMLUATOR_EXPORT int32_t PontiroEmluator_GetRegister(int32_t bank, int32_t number) {
    return bridge().model().read_register(static_cast<uint16_t>(bank), static_cast<uint16_t>(number));
}
