#pragma once
// The card's driver as this program reaches it: a device opened by name, one
// device-control call at a time (code, input bytes, output bytes), closed.
// The device is a Unix-domain socket in the user's runtime folder; each call
// is one framed exchange.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "control/nextmove/wire/frame.h"

namespace nextmove {

class DevicePort {
public:
    DevicePort() = default;
    ~DevicePort();
    DevicePort(const DevicePort&) = delete;
    DevicePort& operator=(const DevicePort&) = delete;

    bool open(const std::string& device_name);
    void close();
    bool is_open() const;

    // False when the call could not be made or answered (the driver's
    // device-control call failing).
    bool control(uint32_t code, const Bytes& input, Bytes& output);

    // An event channel: after a call registered it, the device sends a
    // frame for each event. Waits for the next one; false once the channel
    // is closed. interrupt() wakes a waiter for good.
    bool wait_event(Bytes& event);
    void interrupt();

    // How many calls reached the device since it was opened.
    uint64_t calls() const { return calls_; }

private:
    mutable std::mutex mutex_;
    int fd_ = -1;
    std::atomic<uint64_t> calls_{0};  // counted under the lock, read from any thread
};

}  // namespace nextmove
