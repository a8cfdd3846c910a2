/*
 * Serves single lines of a text file by number without holding the whole file in memory. Opening
 * scans the file once, counting lines and noting the byte offset where every 1024th line starts.
 * Fetching a line jumps to the checkpoint at or before it and skips forward, while fetching lines
 * in order just reads on. All reading after the scan goes through one shared buffer, and a cursor
 * of line number and offset must stay in step with it, so calls must not overlap.
 */
#include "control/kernel/ts_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace {

// A jump skips at most 1023 lines, at the cost of one stored offset per 1024 lines.
constexpr int32_t kCheckpointStride = 1024;
constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

std::unique_ptr<CTSFile> CTSFile::Open(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open \"" + path + "\": " + std::strerror(errno);
        return nullptr;
    }
    // From here the object owns the descriptor, so a failed Index closes it through the
    // destructor.
    std::unique_ptr<CTSFile> server(new CTSFile(fd));
    server->buffer_.resize(kBufferSize);
    if (!server->Index()) {
        error = "cannot read \"" + path + "\": " + std::strerror(errno);
        return nullptr;
    }
    return server;
}

CTSFile::~CTSFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Counts line breaks plus one: an empty file has one line, and "a\nb\n" has three, the last one
// empty.
bool CTSFile::Index() {
    checkpoints_.assign(1, 0);
    int32_t lines = 1;
    for (int64_t offset = 0;;) {
        const ssize_t got = ::pread(fd_, buffer_.data(), buffer_.size(), offset);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        const char* begin = buffer_.data();
        const char* end = begin + got;
        for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))); ++p) {
            if (lines % kCheckpointStride == 0) checkpoints_.push_back(offset + (p - begin) + 1);
            ++lines;
        }
        offset += got;
    }
    lineCount_ = lines;
    // The buffer was filled here without setting bufferOffset_, so it is marked empty to make Fill
    // read afresh.
    bufferLength_ = 0;
    return true;
}

// Makes the byte at `offset` available in the buffer, reading only if it is not there yet. False
// means end of file or a read error.
bool CTSFile::Fill(int64_t offset) {
    if (offset >= bufferOffset_ && offset < bufferOffset_ + bufferLength_) return true;
    ssize_t got;
    do got = ::pread(fd_, buffer_.data(), buffer_.size(), offset);
    while (got < 0 && errno == EINTR);
    bufferOffset_ = offset;
    bufferLength_ = got > 0 ? got : 0;
    return bufferLength_ > 0;
}

// Returns the full length of the line without its "\n", even when less was copied. A full or null
// buffer does not stop the scan, so the cursor still lands on the next line.
int64_t CTSFile::ReadLine(char* buffer, int32_t size, int32_t& copied, bool& ended) {
    copied = 0;
    ended = false;
    int64_t length = 0;
    while (Fill(nextOffset_)) {
        const char* from = buffer_.data() + (nextOffset_ - bufferOffset_);
        const auto available = static_cast<std::size_t>(bufferOffset_ + bufferLength_ - nextOffset_);
        const char* end = static_cast<const char*>(std::memchr(from, '\n', available));
        const std::size_t piece = end ? static_cast<std::size_t>(end - from) : available;
        if (buffer && copied < size) {
            const std::size_t take = std::min(piece, static_cast<std::size_t>(size - copied));
            std::memcpy(buffer + copied, from, take);
            copied += static_cast<int32_t>(take);
        }
        length += static_cast<int64_t>(piece);
        nextOffset_ += static_cast<int64_t>(piece);
        if (end) {
            ++nextOffset_;  // past the line end
            ended = true;
            break;
        }
    }
    return length;
}

int32_t CTSFile::LineIndex(int32_t line) { return line >= 0 && line < lineCount_ ? 0 : -1; }

void CTSFile::SeekLine(int32_t line) {
    if (line == nextLine_) return;
    nextLine_ = line - line % kCheckpointStride;
    nextOffset_ = checkpoints_[static_cast<std::size_t>(nextLine_ / kCheckpointStride)];
    int32_t copied = 0;
    bool ended = false;
    for (; nextLine_ < line; ++nextLine_) ReadLine(nullptr, 0, copied, ended);
}

bool CTSFile::RangeHoldsAny(int64_t from, int64_t to, const char* chars) {
    for (int64_t offset = from; offset < to;) {
        // A failed read counts as a hit, so the caller never reports an unread stretch as free of
        // the characters.
        if (!Fill(offset)) return true;
        const char* text = buffer_.data() + (offset - bufferOffset_);
        const auto length = static_cast<std::size_t>(std::min(to, bufferOffset_ + bufferLength_) - offset);
        for (const char* c = chars; *c; ++c)
            if (std::memchr(text, *c, length)) return true;
        offset += static_cast<int64_t>(length);
    }
    return false;
}

int32_t CTSFile::LinesWithoutAny(int32_t line, const char* chars) {
    if (line < 0 || line >= lineCount_ || line % kCheckpointStride != 0 || !chars) return 0;
    int32_t lines = 0;
    for (auto stretch = static_cast<std::size_t>(line / kCheckpointStride); stretch + 1 < checkpoints_.size(); ++stretch) {
        if (RangeHoldsAny(checkpoints_[stretch], checkpoints_[stretch + 1], chars)) break;
        lines += kCheckpointStride;
    }
    return lines;
}

// The result is a byte count without a terminating zero. An empty line and a bad argument both
// give 0.
int32_t CTSFile::GetLine(int32_t line, char* buffer, int32_t size) {
    if (line < 0 || line >= lineCount_ || !buffer || size <= 0) return 0;
    SeekLine(line);
    int32_t copied = 0;
    bool ended = false;
    const int64_t length = ReadLine(buffer, size, copied, ended);
    // A "\r" before the "\n" is part of the line break.
    if (ended && copied == length && copied > 0 && buffer[copied - 1] == '\r') --copied;
    // ReadLine moved only the offset; the line number must follow, or the next call would start
    // from the wrong place.
    ++nextLine_;
    return copied;
}
