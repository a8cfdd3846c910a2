// Sending queued motion messages to the card and learning from its
// move-buffer identifier which of them are done.
#include "control/backends/nextmove/device/cnm.h"

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/settings_service.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

// Feeds queued moves to the card and finds out which have ended. SendPending picks entries through
// FindNextToSend while bufferSpace_ lasts, and SendMotion hands each to the sender for its kind.
// Most senders load the move and set goPending_; CheckMoveBuffer then issues the Go, reads the
// card's current move id and marks the entries before it completed, for RetireCompleted to remove.
// The scan position is kept as a ring slot because offsets from the oldest entry shift when
// entries retire; a slot outside the filled part restarts the scan at the oldest.
int slot_offset(const QueueRing& ring, int slot) {
    if (slot < 0) return 0;
    const int offset = (slot - ring.read + ring.capacity) % ring.capacity;
    return offset < ring.count ? offset : 0;
}

}  // namespace

// The next unsent motion entry by the queue's rules, or -1. `scan` is the
// ring slot the scan starts at (-1: the oldest) and ends past.
int CNM::FindNextToSend(int& scan) {
    // A move that starts itself must be retired before anything follows it to the card. SendArc
    // sets this flag for arcs that leave axis 0 out, and SendSpindleHome sets it too.
    if (lastSent_ && (lastSent_->flags & NMM_FLAG_OWN_GO)) return -1;
    QueueRing& q = mainQueue_;
    const bool singleBlock = (mode_.load() & NM_MODE_SINGLE_BLOCK) != 0;
    for (int i = slot_offset(q, scan); i < q.count; ++i) {
        NMQueueEntry& e = q.At(i);
        // The slot wraps round the ring: with read 6, i 1 and capacity 8 it becomes 0.
        scan = (q.read + i + 1) % q.capacity;
        if (e.completed) continue;
        if (e.Motion()) {
            if (e.sent) continue;
            // A blocking move is sent from the front of the queue alone, when all entries before
            // it have been retired.
            if (e.message.Blocking() && i != 0) return -1;
            return i;
        }
        // A line mark stops the look-ahead in single block mode alone, so that the pause falls
        // between lines; otherwise moves beyond it may be sent early.
        if (e.type == NMQ_LINE_MARK ? singleBlock : e.BlockingAction()) return -1;
    }
    return -1;
}

void CNM::SendPending() {
    if (pauseStatus_ != 0) return;
    while (bufferSpace_ > 0) {
        int scan = scanIndex_;
        const int i = FindNextToSend(scan);
        // The advanced scan slot is dropped here, so an entry that blocked the scan is looked at
        // again on the next call.
        if (i < 0) return;
        scanIndex_ = scan;
        NMQueueEntry& entry = mainQueue_.At(i);
        // The card blends into the next move only when it is already known.
        const NMMotionMessage* saved = lastSent_;
        lastSent_ = nullptr;
        // The look-ahead works on its own copy of the slot, so scanIndex_ stays just past the
        // entry being sent.
        int ahead = scan;
        const int next = FindNextToSend(ahead);
        lastSent_ = saved;
        const bool blend = next >= 0 && (mainQueue_.At(next).message.flags & NMM_FLAG_BLEND) != 0;
        if (!SendMotion(entry, blend)) return;
    }
}

void CNM::SetupMove(int axis, const NMMotionMessage& m, bool blend) {
    CheckResultIfError(wrapper_.SetMoveBufferID(axis, m.id));
    const bool exact = (m.flags & NMM_FLAG_EXACT) || (mode_.load() & NM_MODE_NO_FEED_OVERRIDE);
    CheckResultIfError(wrapper_.SetParam152(axis, !exact));
    // Rates are divided by 60 for the card, so 1200 is written as 20. Both homing kinds are left
    // out because their senders write their own speeds.
    if (m.rate > 0 && m.kind != NMM_HOMING && m.kind != NMM_SPINDLE_HOME)
        CheckResultIfError(wrapper_.SetFeedrate(axis, m.rate / 60.0));
    CheckResultIfError(wrapper_.SetParam81(axis, blend ? 1 : 0));
}

// On failure the entry stays unsent and no buffer place is taken. The message is passed on by
// reference because some senders record in it what retiring must later undo or what must wait.
bool CNM::SendMotion(NMQueueEntry& entry, bool blend) {
    std::lock_guard card(cardLock_);
    NMMotionMessage& m = entry.message;
    const int a0 = CardAxis(0);
    SetupMove(a0, m, blend);
    bool ok = true;
    switch (m.kind) {
    case NMM_FEED:
    case NMM_RAPID: ok = SendLinear(m); break;
    case NMM_ARC: ok = SendArc(m, a0, blend); break;
    case NMM_HOMING: ok = SendHoming(m); break;
    case NMM_PROBE:
    case NMM_DIGITIZE: ok = SendProbe(m, a0); break;
    case NMM_SPINDLE_HOME: ok = SendSpindleHome(m); break;
    case NMM_SPINDLE_ANGLE: ok = SendSpindleAngle(m, a0); break;
    default: break;
    }
    if (!ok) return false;
    entry.sent = 1;
    --bufferSpace_;
    // This points into the ring, so it is valid until the entry is popped; RetireCompleted clears
    // it then.
    lastSent_ = &m;
    lastSentId_ = m.id;
    return true;
}

bool CNM::SendLinear(const NMMotionMessage& m) {
    const int count = motionAxes_ < 4 ? 3 : 4;
    int32_t axes[4];
    double targets[4];
    for (int i = 0; i < count; ++i) {
        axes[i] = CardAxis(i);
        targets[i] = m.field[i].f * CardSign(axes[i]);
    }
    if (CheckResultIfError(wrapper_.MoveVector(count, axes, targets)) != 0) return false;
    // The start is left to CheckMoveBuffer, so several moves can be loaded before one Go.
    goPending_ = 1;
    return true;
}

bool CNM::SendArc(NMMotionMessage& m, int a0, bool blend) {
    const int first = m.field[0].b[0];
    const int f = CardAxis(first), s = CardAxis(m.field[0].b[1]);
    const double c1 = m.field[1].f * CardSign(f), c2 = m.field[2].f * CardSign(s);
    // Mirroring one of the two axes reverses the turning sense: with opposite signs a sweep of 90
    // becomes -90. With both mirrored it stays 90.
    const double sweep = (CardSign(f) != CardSign(s)) ? -m.field[3].f : m.field[3].f;
    int32_t status = 0;
    if (first == 2) {
        // The axes are handed over in swapped order, so the centre values swap too and the sweep
        // changes sign to describe the same arc.
        status = wrapper_.MoveArc(s, f, c2, c1, -sweep);
    } else if (first == 1) {
        // An arc that leaves axis 0 out is started at once on its own axis,
        // which blends into the move after it as axis 0 would.
        SetupMove(f, m, blend);
        status = wrapper_.MoveArc(f, s, c1, c2, sweep);
        if (status == 0) {
            // Moves already loaded on axis 0 are released before the arc, as clearing goPending_
            // below would otherwise leave them without a start.
            if (goPending_) CheckResultIfError(wrapper_.Go(a0));
            CheckResultIfError(wrapper_.Go(f));
            goPending_ = 0;
            m.flags |= NMM_FLAG_OWN_GO;
            return true;
        }
    } else {
        status = wrapper_.MoveArc(f, s, c1, c2, sweep);
    }
    if (CheckResultIfError(status) != 0) return false;
    goPending_ = 1;
    return true;
}

bool CNM::SendHoming(NMMotionMessage& m) {
    const int logical = m.field[0].b[0];
    const int axis = CardAxis(logical);
    const double feedIn = m.field[3].f, feedOut = m.field[4].f;
    CheckResultIfError(wrapper_.SetParam191(axis, feedIn / 60.0));
    // Parameter 186 takes a ratio of the two feeds: 600 in and 100 out give 6. A zero second feed
    // gives 1.0 instead of a division by zero.
    CheckResultIfError(wrapper_.SetParam186(axis, feedOut != 0 ? feedIn / feedOut : 1.0));
    const bool negative = m.field[1].i != 0;
    HoldAxisForHoming(logical, negative ? 2 : 1, true);
    m.field[2].i = 1;
    // An inverted card axis swaps the direction, so negative on an inverted axis is treated as
    // positive on a plain one.
    const bool f = negative != (config_.invert[axis] != 0);
    int mode = 2 * !f;
    // With option 0x40 clear, 1 is added if the axis has a mapped input and 4 if not. Negative,
    // not inverted and mapped gives 0 + 1 = 1; positive and unmapped gives 2 + 4 = 6.
    if (!(options_ & 0x40)) mode += 3 * (config_.inMap[100 + logical] == 0) + 1;
    return CheckResultIfError(wrapper_.SetParam184(axis, mode)) == 0;
}

bool CNM::SendProbe(const NMMotionMessage& m, int a0) {
    const int probeAxis = CardAxis(2);
    // The capture flag is cleared before the latch is armed: cleared after,
    // it could wipe out a capture made in between.
    CheckResultIfError(ClearSharedValue1());
    CheckResultIfError(wrapper_.SetLatchInput(probeAxis, config_.inMap[118] - 1));
    CheckResultIfError(wrapper_.SetLatchMode(probeAxis, 3));
    if (m.kind == NMM_DIGITIZE) {
        int32_t levels = 0;
        // Map entries count inputs from 1, the card from 0. Entry 5 flips bit 4, turning levels
        // 0x03 into 0x13; an unmapped entry of 0 must not reach the shift.
        if (wrapper_.GetActiveInputLevels(&levels) == 0 && config_.inMap[118] > 0)
            CheckResultIfError(wrapper_.SetActiveInputLevels(levels ^ (1 << (config_.inMap[118] - 1))));
    }
    CheckResultIfError(wrapper_.SetFeedrate(a0, m.rate / 60.0));
    const int32_t axes[2] = {a0, probeAxis};
    const double targets[2] = {m.field[0].f * CardSign(a0), m.field[1].f * CardSign(probeAxis)};
    if (CheckResultIfError(wrapper_.MoveVector(2, axes, targets)) != 0) return false;
    // The probe move is started at once and does not go through goPending_.
    return CheckResultIfError(wrapper_.Go(a0)) == 0;
}

bool CNM::SendSpindleHome(NMMotionMessage& m) {
    const int axis = spindleCardAxis_;
    if (!spindle_ || axis < 0) return false;
    const double speed = spindle_->HomeSpeed();
    const double divisor = spindle_->HomeRatioDivisor();
    CheckResultIfError(wrapper_.SetParam191(axis, speed / 60.0));
    CheckResultIfError(wrapper_.SetParam186(axis, divisor != 0 ? speed / divisor : 1.0));
    const int n = m.field[0].i & 0xFFFF;
    // Mode 6 is used without an input; a nonzero n selects a mapped home input and mode 2.
    int mode = 6;
    if (n != 0) {
        CheckResultIfError(wrapper_.SetHomeInput(axis, config_.inMap[n & 511] - 1));
        mode = 2;
    }
    m.flags |= NMM_FLAG_OWN_GO;
    return CheckResultIfError(wrapper_.SetParam184(axis, mode)) == 0;
}

bool CNM::SendSpindleAngle(const NMMotionMessage& m, int a0) {
    const int axis = spindleCardAxis_;
    if (!spindle_ || axis < 0) return false;
    // The card takes the spindle target in turns: 90 degrees is 0.25. With an index offset of 0.1
    // and a home offset of 0.05 the target becomes 0.20.
    double target = m.field[1].f * CardSign(axis) / 360.0;
    if (spindle_->Flags() & 1) target -= spindle_->IndexOffset();
    target += spindle_->HomeOffset();
    const int32_t axes[2] = {a0, axis};
    const double targets[2] = {m.field[0].f * CardSign(a0), target};
    if (CheckResultIfError(wrapper_.MoveVector(2, axes, targets)) != 0) return false;
    goPending_ = 1;
    return true;
}

void CNM::NoteCardAnswer(bool answered) {
    const uint64_t now = platform::now_ms();
    if (answered) linkLost_ = false;
    // A first call without an answer also sets the time, so the silence is measured from there and
    // not from zero.
    if (answered || lastAnswerMs_ == 0) {
        lastAnswerMs_ = now;
        return;
    }
    if (linkLost_ || now - lastAnswerMs_ < kCardSilenceMs) return;
    // Without the card no move it holds can be followed to its end: the run
    // must stop rather than wait on it for ever.
    linkLost_ = true;
    platform::log_message(platform::LOG_ERROR, "The NextMove card stopped answering");
    faults_ |= NM_FAULT_LINK;
}

void CNM::CheckMoveBuffer() {
    std::lock_guard card(cardLock_);
    const int a0 = CardAxis(0);
    // During a feed hold the pending start is kept and issued on a later call after the hold ends.
    if (goPending_ && !inFeedHold_) {
        CheckResultIfError(wrapper_.Go(a0));
        goPending_ = 0;
    }
    int32_t id = 0;
    const bool answered = CheckResultIfError(wrapper_.GetMoveBufferID(a0, &id)) == 0;
    NoteCardAnswer(answered);
    if (!answered) return;
    if (bufferSpace_ >= moveBufferSize_ || !lastSent_) return;
    int32_t done = -1;
    const NMMotionMessage& last = *lastSent_;
    int32_t idle = 0;
    if (id != 0) {
        // The id names the move the card is on: 7 means that everything up to 6 is done. An id of
        // 0 is ambiguous, so the kind of the last move decides how its end is confirmed.
        done = id - 1;
    } else if (last.kind == NMM_HOMING) {
        if (wrapper_.GetIdle(CardAxis(last.field[0].b[0]), &idle) == 0 && idle) done = last.id;
    } else if (last.kind == NMM_SPINDLE_HOME) {
        if (wrapper_.GetIdle(spindleCardAxis_, &idle) == 0 && idle) done = last.id;
    } else if (last.kind == NMM_ARC && last.field[0].b[0] == 1) {
        const int f = CardAxis(1);
        int32_t own = 0;
        // Such an arc runs in the buffer of axis 1, so that axis's id is read: 9 gives 8 done, and
        // 0 means the arc itself has ended.
        if (wrapper_.GetMoveBufferID(f, &own) == 0) done = own != 0 ? own - 1 : last.id;
    } else {
        int32_t state = 0;
        if (wrapper_.GetParam275(a0, &state) == 0 && (state & 0x8)) {
            done = last.id;
            platform::log_message(platform::LOG_DEBUG, "MoveID == 0 with moves buffered -- assumed all complete");
        }
    }
    if (done < 0) return;
    for (int i = 0; i < mainQueue_.count; ++i) {
        NMQueueEntry& e = mainQueue_.At(i);
        if (!e.Motion() || e.completed) continue;
        // The loop relies on ids rising through the queue. With 5, 6 and 7 sent and 6 done, it
        // marks 5 and 6 and stops at 7.
        if (!e.sent || e.message.id > done) break;
        e.completed = 1;
    }
}

}  // namespace nextmove
