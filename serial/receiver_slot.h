#pragma once
// The one registered receiver, shared by the reader thread (which forwards
// chunks) and the exports (which register and clear it). Once Set returns,
// the previous receiver is never called again.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "serial/serial_receiver.h"

namespace koser {

class ReceiverSlot {
public:
    // Registers `receiver` (nullptr clears); waits for a call into the old one
    // to end, detaching it first so it does not wait for its thread.
    void Set(SerialReceiver* receiver);
    SerialReceiver* Get() const;
    // The receiver's answer, 0 when none is registered or it is no longer valid.
    long Forward(unsigned long kind, const std::uint8_t* data, std::size_t count);

private:
    mutable std::mutex lock_;
    std::condition_variable idle_;
    SerialReceiver* receiver_ = nullptr;
    int calls_ = 0;
};

}  // namespace koser
