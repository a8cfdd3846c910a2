#pragma once
// The bridge library's exports bound by name, for the programs and tests
// that load it (the broker binds the first eight the same way).

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/dynlib/dynamic_library.h"

namespace pontiro {

struct PontiroExports {
    int32_t (*open)(uint8_t* connected);                                       // Pontiro_Proc1
    void (*close)();                                                           // Pontiro_Proc2
    int32_t (*connect)();                                                      // Pontiro_Proc3
    uint8_t (*write)(int32_t group, int32_t number, int32_t value);            // Pontiro_Proc4
    uint8_t (*read)(int32_t group, int32_t number, int32_t* value);            // Pontiro_Proc5
    int8_t (*pack)(const uint8_t* ring, int32_t producer, int32_t* consumer);  // Pontiro_Proc6
    void (*exchange)(uint8_t* status);                                         // Pontiro_Proc7
    uint8_t (*header)(const uint8_t* bytes);                                   // Pontiro_Proc8
    int32_t (*special)();                                                      // Pontiro_Proc9
    int32_t (*sendChunk)();                                                    // Pontiro_Proc10
    int32_t (*loadImage)(const char* path, uint32_t* trailingWord);            // Pontiro_Proc11
    uint8_t (*identity)(uint32_t* id, uint16_t* word2, uint16_t* word3);       // Pontiro_Proc12
    int32_t (*ping)();                                                         // Pontiro_Proc13
};

// Throws platform::MissingEntryPoint when one of them is absent.
inline PontiroExports bind_pontiro_exports(const platform::DynamicLibrary& library) {
    PontiroExports e{};
    auto bind = [&](auto& slot, int number) {
        slot = library.symbol<std::remove_reference_t<decltype(slot)>>("Pontiro_Proc" + std::to_string(number));
    };
    bind(e.open, 1);
    bind(e.close, 2);
    bind(e.connect, 3);
    bind(e.write, 4);
    bind(e.read, 5);
    bind(e.pack, 6);
    bind(e.exchange, 7);
    bind(e.header, 8);
    bind(e.special, 9);
    bind(e.sendChunk, 10);
    bind(e.loadImage, 11);
    bind(e.identity, 12);
    bind(e.ping, 13);
    return e;
}

}  // namespace pontiro
