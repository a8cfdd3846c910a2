/*
 * Opens and closes the link's two UDP sockets and reports the result through a byte owned by the
 * caller. close does nothing unless open ran before, even if that open failed.
 */
#include "Lib/Pontiro/bridge.h"

#include "Lib/Pontiro/firmware_link.h"
#include "platform/time/clock.h"

namespace pontiro {

// keyChain_ keeps a reference into settings_, so settings_ must stay declared before it and the
// moved-from parameter must not be used.
Bridge::Bridge(BridgeSettings settings)
    : settings_(std::move(settings)), keyChain_(settings_.constants), firmware_(std::make_unique<Firmware>()) {}

Bridge::~Bridge() = default;

void Bridge::set_connected(uint8_t value) {
    if (uint8_t* flag = connected_.load()) std::atomic_ref<uint8_t>(*flag).store(value);
}

uint8_t Bridge::connected() const {
    uint8_t* flag = connected_.load();
    return flag ? std::atomic_ref<uint8_t>(*flag).load() : 0;
}

int32_t Bridge::open(uint8_t* connected) {
    uint8_t* none = nullptr;
    // The first non-null pointer is kept for good; a later open with another byte still updates
    // the first.
    connected_.compare_exchange_strong(none, connected);
    socketsStarted_ = true;
    const uint8_t a = link_.a.load(), b = link_.b.load();
    commandPort_ = command_port(a, b);
    dataPort_ = data_port(a, b);
    int error = commandSocket_.open({settings_.bindAddress, commandPort_});
    if (error == 0)
        error = dataSocket_.open({settings_.bindAddress, dataPort_});
    else
        dataSocket_.close();
    set_connected(error == 0 ? 1 : 0);
    return error;
}

void Bridge::close() {
    if (!socketsStarted_) return;
    commandSocket_.shutdown_both();
    dataSocket_.shutdown_both();
    platform::sleep_ms(kCloseWaitMs);
    commandSocket_.close();
    dataSocket_.close();
    socketsStarted_ = false;
}

}  // namespace pontiro
