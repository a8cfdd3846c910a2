/*
 * Holds the registered receiver and counts the calls running in it. Forward calls the receiver
 * outside the lock, so a slow one does not block Get. Set swaps the pointer first, then detaches
 * the old receiver and waits for the count to reach zero.
 */
#include "serial/receiver_slot.h"

namespace koser {

void ReceiverSlot::Set(SerialReceiver* receiver) {
    std::unique_lock guard(lock_);
    SerialReceiver* old = receiver_;
    receiver_ = receiver;
    if (old == receiver) return;
    if (receiver != nullptr) receiver->Attach();
    if (old == nullptr) return;
    old->Detach();
    // The wait gives up lock_, which Forward needs to count its call down.
    idle_.wait(guard, [this] { return calls_ == 0; });
}

SerialReceiver* ReceiverSlot::Get() const {
    std::lock_guard guard(lock_);
    return receiver_;
}

long ReceiverSlot::Forward(unsigned long kind, const std::uint8_t* data, std::size_t count) {
    SerialReceiver* receiver = nullptr;
    {
        std::lock_guard guard(lock_);
        if (receiver_ == nullptr || !receiver_->IsValid()) return 0;
        receiver = receiver_;
        // Counted under the same lock as the check, so a later Set sees this call and waits.
        ++calls_;
    }
    const long answer = receiver->Receive(kind, data, count);
    std::lock_guard guard(lock_);
    if (--calls_ == 0) idle_.notify_all();
    return answer;
}

}  // namespace koser
