/*
 * Collects records in a ring in memory and passes them on in order to the base recorder. Write
 * copies into the ring; ReadAt, Finish, the destructor and a writer short of room empty it under
 * fileLock_. Both counters only grow: their difference is what waits, and each modulo kBufferSize
 * is a place in the ring. One thread cannot take fileLock_ twice, so code that holds it calls
 * FlushLocked, not Flush.
 */
#include "control/verify/file_recorder_ts.h"

#include <algorithm>
#include <cstring>

#include "platform/log/logger.h"

namespace verify {

CFileRecorderTS::CFileRecorderTS(PlayerWindow* window, std::string path, bool recording)
    : CFileRecorder(window, std::move(path), recording) {
    replayOnly_ = true;
}

// Flushes while the ring and the lock still exist; the base's destructor would be too late.
CFileRecorderTS::~CFileRecorderTS() { Flush(); }

// The writer's counter is never reset under it: what the ring holds
// belongs to the recording before and is let go, and the ring goes on from
// where the writer is.
int CFileRecorderTS::Start() {
    std::lock_guard file(fileLock_);
    flushed_.store(appended_.load(std::memory_order_acquire), std::memory_order_release);
    room_.set();
    const int started = CFileRecorder::Start();
    begun_.store(true, std::memory_order_release);
    return started;
}

std::size_t CFileRecorderTS::Buffered() const {
    return static_cast<std::size_t>(appended_.load(std::memory_order_acquire) -
                                    flushed_.load(std::memory_order_acquire));
}

int64_t CFileRecorderTS::Tell() {
    std::lock_guard file(fileLock_);
    const uint64_t waiting = appended_.load(std::memory_order_acquire) - flushed_.load(std::memory_order_relaxed);
    // With 1000 bytes in the file and 24 waiting in the ring, this gives 1024.
    return CFileRecorder::Tell() + static_cast<int64_t>(waiting);
}

bool CFileRecorderTS::FlushLocked() {
    const uint64_t head = appended_.load(std::memory_order_acquire);
    const uint64_t tail = flushed_.load(std::memory_order_relaxed);
    const auto count = static_cast<std::size_t>(head - tail);
    if (count == 0) return true;
    // The ring's bytes from the tail on, in at most two pieces.
    const std::size_t at = static_cast<std::size_t>(tail % kBufferSize);
    // With the tail at 4090 and 20 bytes waiting, 6 come from the ring's end and 14 from its
    // front.
    const std::size_t first = std::min(count, kBufferSize - at);
    bool ok = CFileRecorder::Write(buffer_.get() + at, first) != 0;
    if (ok && count > first) ok = CFileRecorder::Write(buffer_.get(), count - first) != 0;
    if (!ok)
        platform::log_printf(platform::LOG_ERROR, "Verify: %d bytes of records could not be written to %s",
                             static_cast<int>(count), Path().c_str());
    // Moved up even after a failed write: those bytes are dropped so that the writer gets room
    // again.
    flushed_.store(head, std::memory_order_release);
    return ok;
}

bool CFileRecorderTS::Flush() {
    std::lock_guard file(fileLock_);
    return FlushLocked();
}

bool CFileRecorderTS::MakeRoom(std::size_t length) {
    if (readerActive_.load()) {
        // A reset event tells ReadAt that a writer waits, and it then flushes whatever offset it
        // was asked for.
        room_.reset();
        room_.wait(kRoomWaitMs);
        if (length <= Free()) return true;
    }
    selfFlushes_.fetch_add(1);
    const bool flushed = Flush();
    // After a wait that ran out the event is still reset; setting it ends the request to the
    // reader.
    room_.set();
    return flushed;
}

inline void CFileRecorderTS::Append(const uint8_t* bytes, std::size_t length) {
    const uint64_t head = appended_.load(std::memory_order_relaxed);
    const std::size_t at = static_cast<std::size_t>(head % kBufferSize);
    const std::size_t first = std::min(length, kBufferSize - at);
    std::memcpy(buffer_.get() + at, bytes, first);
    if (length > first) std::memcpy(buffer_.get(), bytes + first, length - first);
    // Published after the copy, so a flush that sees the new count also sees the bytes.
    appended_.store(head + length, std::memory_order_release);
}

int CFileRecorderTS::Write(const uint8_t* bytes, std::size_t length) {
    if (!begun_.load(std::memory_order_acquire)) return 0;
    if (length > kBufferSize) {
        std::lock_guard file(fileLock_);
        selfFlushes_.fetch_add(1);
        // The ring goes first, or this record would reach the file ahead of older ones.
        if (FlushLocked() && CFileRecorder::Write(bytes, length)) return 1;
        platform::log_printf(platform::LOG_ERROR, "Verify: a record of %d bytes could not be written to %s",
                             static_cast<int>(length), Path().c_str());
        return 0;
    }
    // A record that fits, the common case, is one copy into the ring.
    if (length > Free() && !MakeRoom(length)) return 0;
    Append(bytes, length);
    return 1;
}

int CFileRecorderTS::Finish() {
    std::lock_guard file(fileLock_);
    const bool flushed = FlushLocked();
    // The base's Finish stands first so that it runs even when the flush failed.
    return CFileRecorder::Finish() && flushed ? 1 : 0;
}

int CFileRecorderTS::ReadAt(int64_t& offset, uint8_t* buffer, std::size_t length) {
    if (!room_.is_set()) {
        Flush();
        room_.set();
    } else {
        // The inner block gives the lock back before Flush takes it again. Reading 40 bytes at
        // 1000 with 1024 in the file needs 1040, so the ring is flushed.
        int64_t inFile = 0;
        {
            std::lock_guard file(fileLock_);
            inFile = CFileRecorder::Tell();
        }
        if (offset + static_cast<int64_t>(length) > inFile) Flush();
    }
    std::lock_guard file(fileLock_);
    return CFileRecorder::ReadAt(offset, buffer, length);
}

}  // namespace verify
