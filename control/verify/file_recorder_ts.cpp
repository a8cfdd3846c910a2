#include "control/verify/file_recorder_ts.h"

#include <cstring>

#include "platform/log/logger.h"

namespace verify {

CFileRecorderTS::CFileRecorderTS(PlayerWindow* window, std::string path, bool recording)
    : CFileRecorder(window, std::move(path), recording) {
    replayOnly_ = true;
}

CFileRecorderTS::~CFileRecorderTS() { Flush(); }

int CFileRecorderTS::Start() {
    std::lock_guard buffer(bufferLock_);
    if (!buffer_) buffer_.reset(new uint8_t[kBufferSize]);
    fill_ = 0;
    room_.set();
    std::lock_guard file(fileLock_);
    return CFileRecorder::Start();
}

std::size_t CFileRecorderTS::Buffered() const {
    std::lock_guard buffer(bufferLock_);
    return fill_;
}

int64_t CFileRecorderTS::Tell() {
    std::lock_guard buffer(bufferLock_);
    std::lock_guard file(fileLock_);
    return CFileRecorder::Tell() + static_cast<int64_t>(fill_);
}

bool CFileRecorderTS::FlushLocked() {
    std::lock_guard file(fileLock_);
    const bool ok = fill_ == 0 || CFileRecorder::Write(buffer_.get(), fill_) != 0;
    if (!ok)
        platform::log_printf(platform::LOG_ERROR, "Verify: %d bytes of records could not be written to %s",
                             static_cast<int>(fill_), Path().c_str());
    fill_ = 0;
    return ok;
}

bool CFileRecorderTS::Flush() {
    std::lock_guard buffer(bufferLock_);
    return buffer_ ? FlushLocked() : true;
}

int CFileRecorderTS::Write(const uint8_t* bytes, std::size_t length) {
    std::unique_lock buffer(bufferLock_);
    if (!buffer_) return 0;
    if (fill_ + length > kBufferSize && length <= kBufferSize && readerActive_.load()) {
        room_.reset();
        buffer.unlock();
        room_.wait(kRoomWaitMs);
        buffer.lock();
    }
    if (fill_ + length > kBufferSize) {
        selfFlushes_.fetch_add(1);
        if (!FlushLocked()) return 0;
        room_.set();
    }
    if (length > kBufferSize) {
        std::lock_guard file(fileLock_);
        if (CFileRecorder::Write(bytes, length)) return 1;
        platform::log_printf(platform::LOG_ERROR, "Verify: a record of %d bytes could not be written to %s",
                             static_cast<int>(length), Path().c_str());
        return 0;
    }
    std::memcpy(buffer_.get() + fill_, bytes, length);
    fill_ += length;
    return 1;
}

int CFileRecorderTS::Finish() {
    std::lock_guard buffer(bufferLock_);
    const bool flushed = !buffer_ || FlushLocked();
    std::lock_guard file(fileLock_);
    return CFileRecorder::Finish() && flushed ? 1 : 0;
}

int CFileRecorderTS::ReadAt(int64_t& offset, uint8_t* buffer, std::size_t length) {
    if (!room_.is_set()) {
        Flush();
        room_.set();
    } else {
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
