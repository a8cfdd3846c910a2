#pragma once
// The recorder shared by two threads: the run thread only copies records
// into a 4096-byte memory ring; the player thread's reads move what the ring
// holds into the file whenever they need records not yet there, or when a
// writer waits for room.
//
// The run thread writes a record per move, so a write takes no lock: the
// ring has one writer (the run thread) and its bytes are handed over by two
// counters, the bytes appended (the writer's) and the bytes moved into the
// file (changed only under the file lock). Nor does a write claim the ring
// against a new recording begun on another thread: the new recording lets
// go of what the ring holds by moving the file's counter up to the
// writer's, so that a record being written as it begins either lies wholly
// in the recording before (and is let go) or wholly in the new one.
//
// A writer never waits for ever: when no reader runs, when room has not come
// within a short wait, or when a record is larger than the buffer, it moves
// the ring into the file itself. A failed file write is logged and the
// records are lost; the run goes on.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "control/verify/verify_recorder.h"
#include "platform/sync/event.h"

namespace verify {

class CFileRecorderTS final : public CFileRecorder {
public:
    static constexpr std::size_t kBufferSize = 4096;
    // How long a writer waits for the reader to make room.
    static constexpr uint32_t kRoomWaitMs = 200;

    CFileRecorderTS(PlayerWindow* window, std::string path, bool recording);
    // What the ring still holds goes into the file first.
    ~CFileRecorderTS() override;

    int Start() override;
    int64_t Tell() override;
    int Write(const uint8_t* bytes, std::size_t length) override;
    int ReadAt(int64_t& offset, uint8_t* buffer, std::size_t length) override;
    // The base's records, encoded straight into the ring (these hide the
    // base's own, whose records they write byte for byte): the run thread
    // writes one for every move.
    [[gnu::always_inline]] int RecordFeed(const double values[3], uint8_t mask) {
        return RecordMoveInRing(REC_FEED, values, mask);
    }
    [[gnu::always_inline]] int RecordRapid(const double values[3], uint8_t mask) {
        return RecordMoveInRing(REC_RAPID, values, mask);
    }
    [[gnu::always_inline]] int RecordArc(const double end[3], const double centre[3], uint8_t mask, int plane,
                                         bool ccw) {
        if (!TakeArc(end, centre, mask, plane, ccw) || !Recording()) return 1;
        uint8_t record[kLongestRecord];
        return WriteShort(record, encode_arc_record(record, Current(), centre, mask, plane, ccw));
    }
    // The ring and the stream into the file; 0 when any write of this
    // recording failed (see CFileRecorder::Finish).
    int Finish();

    // Whether a reader (the player thread) runs and so will make room.
    void SetReaderActive(bool active) { readerActive_.store(active); }
    bool RoomEventSet() const { return room_.is_set(); }
    std::size_t Buffered() const;
    // Counts of writers that moved the ring themselves (tests, logs).
    int SelfFlushes() const { return selfFlushes_.load(); }

private:
    [[gnu::always_inline]] int RecordMoveInRing(RecordKind kind, const double values[3], uint8_t mask) {
        if (!TakeMove(kind, values, mask) || !Recording()) return 1;
        uint8_t record[kLongestRecord];
        return WriteShort(record, encode_move_record(record, kind, Current(), mask));
    }
    // A record of `length` bytes at the front of `record`: one copy of
    // fixed size into the ring when it has room for the longest record
    // (the bytes past the record land in free room or in the slack behind
    // the ring, and nobody reads them), else the general write.
    [[gnu::always_inline]] int WriteShort(const uint8_t (&record)[kLongestRecord], std::size_t length) {
        if (!begun_.load(std::memory_order_acquire) || Free() < kLongestRecord) return Write(record, length);
        const uint64_t head = appended_.load(std::memory_order_relaxed);
        const auto at = static_cast<std::size_t>(head % kBufferSize);
        std::memcpy(buffer_.get() + at, record, kLongestRecord);
        if (at + length > kBufferSize)
            std::memcpy(buffer_.get(), record + (kBufferSize - at), at + length - kBufferSize);
        appended_.store(head + length, std::memory_order_release);
        return 1;
    }
    std::size_t Free() const {
        const uint64_t used = appended_.load(std::memory_order_relaxed) - flushed_.load(std::memory_order_acquire);
        return kBufferSize - static_cast<std::size_t>(used);
    }

    // Caller holds the file lock.
    bool FlushLocked();
    bool Flush();
    // Room for `length` more bytes in the ring, waiting for the reader or
    // making it; false when the ring could not be emptied.
    bool MakeRoom(std::size_t length);
    void Append(const uint8_t* bytes, std::size_t length);

    platform::Event room_{true, false};
    std::mutex fileLock_;
    // The ring, with a slack behind it for WriteShort's copies.
    std::unique_ptr<uint8_t[]> buffer_{new uint8_t[kBufferSize + kLongestRecord]};
    std::atomic<uint64_t> appended_{0};  // stored by the writer only
    std::atomic<uint64_t> flushed_{0};   // stored under the file lock only
    std::atomic<bool> begun_{false};     // a recording has begun: writes go somewhere
    std::atomic<bool> readerActive_{false};
    std::atomic<int> selfFlushes_{0};
};

}  // namespace verify
