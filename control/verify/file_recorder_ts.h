#pragma once
// The recorder shared by two threads: the run thread only copies records
// into a 4096-byte memory buffer; the player thread's reads move the buffer
// into the file whenever they need records not yet there, or when a writer
// waits for room. The buffer lock is always taken before the file lock.
//
// A writer never waits for ever: when no reader runs, when room has not come
// within a short wait, or when a record is larger than the buffer, it moves
// the buffer into the file itself. A failed file write is logged and the
// record is lost; the run goes on.

#include <atomic>
#include <memory>
#include <mutex>

#include "control/verify/verify_recorder.h"
#include "platform/sync/event.h"

namespace verify {

class CFileRecorderTS : public CFileRecorder {
public:
    static constexpr std::size_t kBufferSize = 4096;
    // How long a writer waits for the reader to make room.
    static constexpr uint32_t kRoomWaitMs = 200;

    CFileRecorderTS(PlayerWindow* window, std::string path, bool recording);
    // What the buffer still holds goes into the file first.
    ~CFileRecorderTS() override;

    int Start() override;
    int64_t Tell() override;
    int Write(const uint8_t* bytes, std::size_t length) override;
    int ReadAt(int64_t& offset, uint8_t* buffer, std::size_t length) override;
    // The buffer and the stream into the file; 0 when any write of this
    // recording failed (see CFileRecorder::Finish).
    int Finish();

    // Whether a reader (the player thread) runs and so will make room.
    void SetReaderActive(bool active) { readerActive_.store(active); }
    bool RoomEventSet() const { return room_.is_set(); }
    std::size_t Buffered() const;
    // Counts of writers that moved the buffer themselves (tests, logs).
    int SelfFlushes() const { return selfFlushes_.load(); }

private:
    // Caller holds the buffer lock.
    bool FlushLocked();
    bool Flush();

    platform::Event room_{true, false};
    mutable std::mutex bufferLock_;
    std::mutex fileLock_;
    std::unique_ptr<uint8_t[]> buffer_;
    std::size_t fill_ = 0;
    std::atomic<bool> readerActive_{false};
    std::atomic<int> selfFlushes_{0};
};

}  // namespace verify
