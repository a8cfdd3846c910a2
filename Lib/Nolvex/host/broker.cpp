/*
 * Holds the process's one broker and its way to the firmware text, the registers and the bridge
 * library. Register calls pass the present connection state to the bridge.
 */
#include "Lib/Nolvex/model/broker.h"

#include <dlfcn.h>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/stream/channel_link.h"

namespace nolvex {

Broker& broker() {
    static Broker instance;
    return instance;
}

std::string_view Broker::firmware() const { return image ? text_of(image->firmwareVersion) : std::string_view(); }

bool Broker::read_register(int32_t bank, int32_t number, int32_t& value) {
    return bridge.read(bank, number, &value, connected());
}

bool Broker::write_register(int32_t bank, int32_t number, int32_t value) {
    return bridge.write(bank, number, value, connected());
}

SymbolLookup Broker::bridge_lookup() const {
    if (bridgeLibrary) {
        // The lookup keeps a pointer into this broker, so it must not outlive the broker; a
        // library loaded here goes before a host's handle.
        const platform::DynamicLibrary* library = &bridgeLibrary;
        return [library](const std::string& name) { return library->find_symbol<void*>(name); };
    }
    void* handle = bridgeHandle;
    // A handle the host loaded itself: looked up in that library only.
    return [handle](const std::string& name) { return handle ? dlsym(handle, name.c_str()) : nullptr; };
}

}  // namespace nolvex
