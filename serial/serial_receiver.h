#pragma once
// What the serial link hands received bytes to: the place of the window a
// host registers. The link asks whether it is still valid before each
// chunk and calls it synchronously; the receiver answers on its own thread
// while the link's reader waits.

#include <cstddef>
#include <cstdint>

namespace koser {

// The kind of data the link forwards: bytes received on the port.
inline constexpr unsigned long kReceivedBytes = 1;

class SerialReceiver {
public:
    virtual ~SerialReceiver() = default;
    // False once the receiver is gone (its window closed): nothing is sent.
    virtual bool IsValid() const = 0;
    // Delivers `count` bytes, valid only during the call; the receiver's answer.
    virtual long Receive(unsigned long kind, const std::uint8_t* data, std::size_t count) = 0;
    // The link registers this receiver.
    virtual void Attach() {}
    // The link drops it: a Receive still waiting for the receiver's thread may
    // return without delivering, so the link can let go at once.
    virtual void Detach() {}
};

}  // namespace koser
