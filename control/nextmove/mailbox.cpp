// The mailbox: a controller request travels through dual-port word 304 in
// chunks that the card takes one by one, and its reply comes back the same
// way. Every wait watches the card's heartbeat so a stopped card is told
// apart from a slow one.
#include <vector>

#include "control/nextmove/dpr_layout.h"
#include "control/nextmove/nm_base.h"
#include "control/nextmove/wire/c3x_float.h"
#include "control/nextmove/wire/frame.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {
constexpr uint32_t kMailboxWaitMs = 1000;
// Replaces the count in the mailbox's second value once a chunk has been read: the card writes it
// for request chunks, the host for reply chunks.
constexpr uint16_t kChunkTaken = 0xFFFF;
}  // namespace

CNMBase::CNMBase(int32_t class_code, int card_address)
    : CController(class_code, std::make_unique<CNMSync>(card_address)) {
    card_address_ = static_cast<int16_t>(card_address);
}

namespace {

// Notices a card whose heartbeat word stood still for a whole period.
struct HeartbeatWatch {
    CController& card;
    // A reference, so in SendRequestChunks the last beat seen carries over from one chunk's wait
    // to the next.
    uint32_t& heartbeat;
    uint32_t period_ms;
    uint32_t last_check;

    uint16_t check(uint32_t now) {
        // The beat is compared only after a full period, because a healthy card may not have
        // advanced it between two polls a millisecond apart.
        if (now - last_check < period_ms) return kOk;
        uint32_t beat = 0;
        const uint16_t status = card.ReadDpr(kDprHeartbeat, &beat);
        if (status != kOk) return status;
        if (beat == heartbeat) return kHeartbeatStopped;
        heartbeat = beat;
        last_check = now;
        return kOk;
    }
};

}  // namespace

uint16_t CNMBase::WaitAcknowledge(int address, uint32_t timeout_ms) {
    uint32_t heartbeat = 0;
    uint16_t status = ReadDpr(kDprHeartbeat, &heartbeat);
    if (status != kOk) return status;
    const uint32_t start = GetTimeMs();
    HeartbeatWatch watch{*this, heartbeat, 100, start};
    for (;;) {
        uint16_t word = 0;
        status = ReadDprRaw(address, &word, true);
        if (status != kOk) return status;
        // Tested before the time limit, so a word cleared at the last moment still counts as
        // acknowledged.
        if (word == 0) return kOk;
        const uint32_t now = GetTimeMs();
        if (now - start > timeout_ms) return kAckPending;
        if ((status = watch.check(now)) != kOk) return status;
        platform::sleep_ms(1);
    }
}

// Reading the low half of the count is enough: a chunk holds at most M - 2 values, so a real count
// cannot be mistaken for 0xFFFF.
uint16_t CNMBase::WaitChunkTaken(int address, uint32_t& heartbeat) {
    const uint32_t start = GetTimeMs();
    HeartbeatWatch watch{*this, heartbeat, 60, start};
    for (;;) {
        uint16_t word = 0;
        uint16_t status = ReadDprShort(address, &word);
        if (status != kOk) return status;
        if (word == kChunkTaken) return kOk;
        const uint32_t now = GetTimeMs();
        if (now - start > kMailboxWaitMs) return kMailboxNotTaken;
        if ((status = watch.check(now)) != kOk) return status;
        platform::sleep_ms(1);
    }
}

// The mailbox is M values of W words. The first chunk follows five header values and one offset
// for each extra table; later chunks keep only the first two values and start at the third. With M
// = 16, one table and 30 values in total, the chunks are 10, 14 and 6.
uint16_t CNMBase::SendRequestChunks(const ControllerRequest& r, uint32_t total) {
    const int W = GetWordsPerValue();
    const int M = GetMailboxWords();
    const int box = kDprMailbox;
    // The values in order: transmit data as they are, extra tables as DSP reals.
    std::vector<uint32_t> values(r.transmit, r.transmit + r.transmit_length / 4);
    for (int i = 0; i < r.extra_count; ++i) {
        for (int v = 0; v < r.extra_words[i]; ++v) values.push_back(ieee_to_c3x(r.extra[i][v]));
    }
    uint32_t chunk = std::min<uint32_t>(total, static_cast<uint32_t>(M - r.extra_count - 5));
    uint16_t status = WriteDpr(box, widen(static_cast<int16_t>(r.code)));
    if (status == kOk) status = WriteDpr(box + W, chunk);
    if (status == kOk) status = WriteDpr(box + 2 * W, total);
    if (status == kOk) status = WriteDpr(box + 3 * W, r.receive_length / 4u);
    if (status == kOk) status = WriteDpr(box + 4 * W, r.extra_count);
    // Offsets count values from the start of the data: after 8 transmit bytes the first table
    // starts at 2, and if it has 3 values the next starts at 5.
    uint32_t offset = r.transmit_length / 4u;
    for (int i = 0; status == kOk && i < r.extra_count; ++i) {
        status = WriteDpr(box + (5 + i) * W, offset);
        offset += r.extra_words[i];
    }
    // Set to nonzero before the request is posted, so that the zero TransactMailbox waits for can
    // only come from the card's answer.
    if (status == kOk) status = WriteDprRaw(kDprAck, 0xFFFF, true);
    if (status != kOk) return status;
    uint32_t heartbeat = 0;
    status = ReadDpr(kDprHeartbeat, &heartbeat);
    if (status != kOk) return status;
    int at = box + (5 + r.extra_count) * W;
    size_t next = 0;
    bool posted = false;
    while (chunk != 0) {
        for (uint32_t i = 0; i < chunk && status == kOk; ++i) {
            status = WriteDpr(at + static_cast<int>(i) * W, values[next++]);
        }
        // Written after the data, since a count in place of 0xFFFF tells the card that the next
        // chunk is ready.
        if (status == kOk) status = WriteDpr(box + W, chunk);
        // The command word is posted once, when the header and first chunk are complete; posted
        // earlier, the card could read a half-filled mailbox.
        if (status == kOk && !posted) {
            posted = true;
            status = PostCommandWord(kMailboxRequest);
        }
        if (status != kOk) return status;
        const uint32_t left = static_cast<uint32_t>(values.size() - next);
        chunk = std::min<uint32_t>(left, static_cast<uint32_t>(M - 2));
        at = box + 2 * W;
        status = WaitChunkTaken(box + W, heartbeat);
        if (status != kOk) return status;
    }
    // A request without values skips the loop; its header already carries a count of 0.
    if (!posted) return PostCommandWord(kMailboxRequest);
    // A zero count ends the transfer.
    return WriteDpr(box + W, 0);
}

uint16_t CNMBase::ReceiveReply(const ControllerRequest& r) {
    const int W = GetWordsPerValue();
    const int box = kDprMailbox;
    const uint32_t capacity = r.receive_length / 4u;
    uint32_t received = 0;
    uint32_t chunk = 0;
    uint16_t status = ReadDpr(box + W, &chunk);
    while (status == kOk && chunk != 0) {
        // Checked before any value is stored, so the caller's buffer is not overrun: with room for
        // 4 and 3 received, a chunk of 2 is refused.
        if (received + chunk > capacity) return kMailboxReplySize;
        for (uint32_t i = 0; i < chunk && status == kOk; ++i) {
            status = ReadDpr(box + (2 + static_cast<int>(i)) * W, &r.receive[received++]);
        }
        if (status == kOk) status = WriteDpr(box + W, kChunkTaken);
        const uint32_t start = GetTimeMs();
        // The card replaces the taken mark with the next count, or with 0 after the last chunk,
        // which ends the outer loop.
        while (status == kOk) {
            status = ReadDpr(box + W, &chunk);
            if (status != kOk || chunk != kChunkTaken) break;
            if (GetTimeMs() - start > kMailboxWaitMs) return kMailboxReplyLate;
            platform::sleep_ms(1);
        }
    }
    if (status != kOk) return status;
    status = WaitAcknowledge(GetCommandAddress(), kMailboxWaitMs);
    if (status != kOk) return status;
    // A reply shorter than the caller asked for is an error too, though the values received are
    // already in the buffer.
    return received == capacity ? kOk : kMailboxReplySize;
}

uint16_t CNMBase::TransactMailbox(const ControllerRequest& r) {
    if ((r.receive_length && !r.receive) || (r.transmit_length && !r.transmit)) return kNullBuffer;
    uint32_t total = r.transmit_length / 4u;
    for (int i = 0; i < r.extra_count; ++i) total += r.extra_words[i];
    // Taken before the first mailbox write and kept through the reply, as requests share the one
    // mailbox.
    CommandLockScope lock(sync());
    uint16_t status = SendRequestChunks(r, total);
    if (status != kOk) return status;
    status = WaitAcknowledge(kDprAck, kMailboxWaitMs);
    if (status != kOk) return status;
    uint16_t reply = 0;
    status = ReadDprShort(kDprMailbox, &reply);
    if (status != kOk) return status;
    // The first mailbox value, which held the request code, now holds the card's status. On an
    // error no data is read, but the command word is given time to clear before the next request;
    // the card's status is returned whatever that wait gives.
    if (reply != 0) {
        WaitAcknowledge(GetCommandAddress(), kMailboxWaitMs);
        return reply;
    }
    return ReceiveReply(r);
}

}  // namespace nextmove
