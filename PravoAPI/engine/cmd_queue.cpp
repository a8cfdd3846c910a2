/*
 * Keeps the engine's pending commands in a ring and works out which axes govern a move. head_ is
 * the slot the next append takes and tail_ the slot removed last, so the queue is empty when tail_
 * + 1 meets head_ and full when head_ meets tail_. One slot thus stays unused: a ring of 50 holds
 * 49 commands. DetermineMasterAxis has to run before DetermineThrottleAxis, which starts from its
 * choice.
 */
#include "PravoAPI/engine/cmd_queue.h"

#include <cstring>
#include <new>

#include "PravoAPI/engine/pv_trace.h"

namespace pravo {

namespace {}

void Profile::Reset() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

void Profile::Init(const std::int32_t* targetSteps, std::uint32_t axes, std::uint32_t mode, CPVFloat feed) {
    std::memcpy(TargetSteps, targetSteps, sizeof TargetSteps);
    Axes = axes;
    Mode = mode;
    Feed = feed;
    TargetFeed = feed;
}

void Profile::DetermineMasterAxis() {
    // A threading move names its master in bits 16 to 18: mode 131076 is type 4 with axis 2.
    if ((Mode & MOTION_MODE_TYPE_MASK) == MOTION_MODE_THREAD) {
        MasterAxis = (Mode >> 16) & 7;
        PV_ASSERT(CCmdQueue::kModule, (Axes >> MasterAxis) & 1);
        return;
    }
    MasterAxis = 0;
    std::int32_t most = 0;
    for (unsigned i = 0; i < 8; ++i) {
        // The strict comparison gives a tie to the lowest axis.
        if (((Axes >> i) & 1) && AbsSteps[i] > most) {
            most = AbsSteps[i];
            MasterAxis = i;
        }
    }
#if PRAVO_KERNEL_BUILD  // the driver's build reports its choice
    CPVTrace::Trace(TRACE_DEBUG, "MasterAxis = %d", static_cast<int>(MasterAxis));
#endif
}

void Profile::DetermineThrottleAxis(const CPVFloat* accel, const CPVFloat* baseFeed) {
    ThrottleAxis = MasterAxis;
    CPVFloat best;
    for (unsigned i = 0; i < 8; ++i) {
        if (!((Axes >> i) & 1)) continue;
        // The axis that needs the largest share of its acceleration limits the move: ratios 1 and
        // 0.5 with accelerations 100 and 25 give 0.01 and 0.02, so the second axis wins.
        const CPVFloat q = Ratio[i] / accel[i];
        if (q > best) {
            best = q;
            ThrottleAxis = i;
        }
    }
#if PRAVO_KERNEL_BUILD
    CPVTrace::Trace(TRACE_DEBUG, "ThrottleAxis = %d", static_cast<int>(ThrottleAxis));
#endif
    DecelSteps = 0;
    CPVFloat base("99999");
    for (unsigned i = 0; i < 8; ++i) {
        if (!((Axes >> i) & 1)) continue;
        const CPVFloat b = baseFeed[i] / Ratio[i];
        if (b < base) base = b;
    }
    BaseFeed = base;
}

std::int32_t CCmdQueue::CreateBuffer(unsigned n) {
    PV_ASSERT(kModule, !buffer_ && n != 0);
    // PV_ASSERT reports and carries on, so the refusal needs its own test.
    if (buffer_ || n == 0) return 0;
    buffer_.reset(new (std::nothrow) BUFCMD[n]);
    if (!buffer_) return 0;
    for (unsigned i = 0; i < n; ++i) buffer_[i].type = 0;
    size_ = n;
    ClearBuffer();
    return 1;
}

void CCmdQueue::DeleteBuffer() {
    buffer_.reset();
    size_ = 0;
}

bool CCmdQueue::has_storage() {
    PV_ASSERT(kModule, buffer_ != nullptr);
    return buffer_ != nullptr;
}

BUFCMD* CCmdQueue::GetNextCommand() {
    if (!has_storage() || head_ == tail_) return nullptr;
    BUFCMD* slot = &buffer_[head_];
    std::memset(static_cast<void*>(slot), 0, sizeof *slot);
    head_ = (head_ + 1) % size_;
    return slot;
}

// The removed record stays readable until the next removal or clear, as an append cannot take the
// slot at tail_.
BUFCMD* CCmdQueue::RemoveNextCommand() {
    if (!has_storage() || (tail_ + 1) % size_ == head_) return nullptr;
    tail_ = (tail_ + 1) % size_;
    return &buffer_[tail_];
}

BUFCMD* CCmdQueue::PeekNextCommand() {
    if (!has_storage() || (tail_ + 1) % size_ == head_) return nullptr;
    return &buffer_[(tail_ + 1) % size_];
}

void CCmdQueue::ClearBuffer() {
    head_ = 1 % (size_ ? size_ : 1);
    tail_ = 0;
}

unsigned CCmdQueue::GetFirstPos() {
    if (!has_storage() || (tail_ + 1) % size_ == head_) return kNoPos;
    return (tail_ + 1) % size_;
}

BUFCMD* CCmdQueue::GetNext(unsigned& pos) {
    if (!has_storage()) return nullptr;
    PV_ASSERT(kModule, pos != kNoPos && pos != head_);
    if (pos == kNoPos || pos >= size_ || pos == head_) return nullptr;
    BUFCMD* record = &buffer_[pos];
    const unsigned next = (pos + 1) % size_;
    // Reaching head_ ends the walk: the caller's position becomes kNoPos along with the last
    // record.
    pos = next == head_ ? kNoPos : next;
    return record;
}

}  // namespace pravo
