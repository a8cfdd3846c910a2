/*
 * Serves the lines of a file by number from one buffer, which holds either the whole text or a
 * moving window of it. Opening tries the whole read first and falls back to a counting pass; both
 * fill the same line count and checkpoint table. Line reads then go through one cursor, the pair
 * nextLine_ and nextOffset_, which must move together: seeking places it and each read leaves it
 * at the start of the following line. Since reads move the cursor and may refill the buffer, one
 * object cannot serve two threads at once.
 */
#include "control/kernel/parse/ts_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace {

// Sets both the longest walk after a jump and the unit in which LinesWithoutAny skips. A text of
// 1,024,000 lines needs 1000 checkpoints of 8 bytes.
constexpr int32_t kCheckpointStride = 1024;
constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

std::unique_ptr<CTSFile> CTSFile::Open(const std::string& path, std::string& error, int64_t wholeFileLimit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open \"" + path + "\": " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<CTSFile> server(new CTSFile(fd));
    // errno carries the reason out of ReadWhole: zero after a false return means "read it in
    // pieces", anything else is a real failure and ends the opening.
    errno = 0;
    if (!server->ReadWhole(wholeFileLimit) && (errno != 0 || !server->IndexInPieces())) {
        error = "cannot read \"" + path + "\": " + std::strerror(errno);
        return nullptr;
    }
    return server;
}

CTSFile::~CTSFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool CTSFile::ReadWhole(int64_t limit) {
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > limit) {
        errno = 0;  // not a failure: the file is read in pieces
        return false;
    }
    // One byte more than the file's size shows a file that grew meanwhile.
    const int64_t capacity = static_cast<int64_t>(info.st_size) + 1;
    // The text stays in a local buffer until the read is complete, so a fall back to reading in
    // pieces finds the members untouched.
    std::unique_ptr<char[]> text(new char[static_cast<std::size_t>(capacity)]);
    int64_t length = 0;
    for (ssize_t got = 1; got != 0;) {
        // A file of 10 bytes gets a capacity of 11: after 10 bytes one byte of room is left, so a
        // return of 0 really means the end of the file and not a request for nothing.
        got = ::pread(fd_, text.get() + length, static_cast<std::size_t>(capacity - length), length);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        length += got;
        if (length == capacity) {  // grown meanwhile: read in pieces
            errno = 0;
            return false;
        }
    }
    errno = 0;
    buffer_ = std::move(text);
    bufferCapacity_ = capacity;
    bufferLength_ = length;
    whole_ = true;
    checkpoints_.assign(1, 0);
    lineCount_ = 1;
    CountLines(buffer_.get(), buffer_.get() + length, 0);
    ::close(fd_);
    // Keeps the destructor from closing the descriptor again. With whole_ set, Fill never reads
    // from it.
    fd_ = -1;
    return true;
}

void CTSFile::CountLines(const char* begin, const char* end, int64_t offset) {
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
         ++p) {
        if (lineCount_ % kCheckpointStride == 0) checkpoints_.push_back(offset + (p - begin) + 1);
        ++lineCount_;
    }
}

bool CTSFile::IndexInPieces() {
    buffer_.reset(new char[kBufferSize]);
    bufferCapacity_ = static_cast<int64_t>(kBufferSize);
    checkpoints_.assign(1, 0);
    lineCount_ = 1;
    for (int64_t offset = 0;;) {
        const ssize_t got = ::pread(fd_, buffer_.get(), kBufferSize, offset);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        CountLines(buffer_.get(), buffer_.get() + got, offset);
        offset += got;
    }
    // The buffer still belongs to the counting pass and bufferOffset_ was not kept up with it, so
    // it is marked empty and the first Fill reads afresh.
    bufferLength_ = 0;
    return true;
}

// A refill starts exactly at `offset`, not at a block boundary, so the caller finds its byte first
// in the buffer. A failed read leaves the buffer empty and looks like the end of the file to
// ReadLine.
bool CTSFile::Fill(int64_t offset) {
    if (offset >= bufferOffset_ && offset < bufferOffset_ + bufferLength_) return true;
    if (whole_) return false;  // past the end of the text
    ssize_t got;
    do got = ::pread(fd_, buffer_.get(), static_cast<std::size_t>(bufferCapacity_), offset);
    while (got < 0 && errno == EINTR);
    bufferOffset_ = offset;
    bufferLength_ = got > 0 ? got : 0;
    return bufferLength_ > 0;
}

// The length counts the whole line without its "\n", even past `size`, so a caller can tell a cut
// line by comparing it with `copied`. A line that crosses the end of the buffer is put together
// over several turns of the loop. `ended` stays false for a last line without a line end.
int64_t CTSFile::ReadLine(char* buffer, int32_t size, int32_t& copied, bool& ended) {
    copied = 0;
    ended = false;
    int64_t length = 0;
    while (Fill(nextOffset_)) {
        const char* from = buffer_.get() + (nextOffset_ - bufferOffset_);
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
        // An unreadable range counts as a hit, so its lines are not reported as skippable.
        if (!Fill(offset)) return true;
        const char* text = buffer_.get() + (offset - bufferOffset_);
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
    for (auto stretch = static_cast<std::size_t>(line / kCheckpointStride); stretch + 1 < checkpoints_.size();
         ++stretch) {
        if (RangeHoldsAny(checkpoints_[stretch], checkpoints_[stretch + 1], chars)) break;
        lines += kCheckpointStride;
    }
    return lines;
}

// Returns the number of characters and writes no terminating zero. With "G1\r\n" a size of 3
// copies the "\r" and drops it again, a size of 2 never copies it; both give 2.
int32_t CTSFile::GetLine(int32_t line, char* buffer, int32_t size) {
    if (line < 0 || line >= lineCount_ || !buffer || size <= 0) return 0;
    SeekLine(line);
    int32_t copied = 0;
    bool ended = false;
    const int64_t length = ReadLine(buffer, size, copied, ended);
    // A "\r" before the "\n" is part of the line break.
    if (ended && copied == length && copied > 0 && buffer[copied - 1] == '\r') --copied;
    ++nextLine_;
    return copied;
}

// False sends the caller to another way of reading; true with an empty view covers empty lines and
// lines that do not exist. The view points into the buffer, which is not refilled once the file is
// held whole, so it lasts as long as this object.
bool CTSFile::ViewLine(int32_t line, int32_t size, std::string_view& text) {
    if (!whole_) return false;
    text = {};
    if (line < 0 || line >= lineCount_ || size <= 0) return true;
    SeekLine(line);
    // bufferOffset_ is 0 for a file held whole, so the file offset is also the index into the
    // buffer.
    const char* from = buffer_.get() + nextOffset_;
    const auto available = static_cast<std::size_t>(bufferLength_ - nextOffset_);
    const char* end = static_cast<const char*>(std::memchr(from, '\n', available));
    std::size_t length = end ? static_cast<std::size_t>(end - from) : available;
    nextOffset_ += static_cast<int64_t>(length) + (end ? 1 : 0);
    ++nextLine_;
    // As GetLine: a "\r" before the "\n" is part of the line break when the
    // whole line fits.
    if (end && length > 0 && length <= static_cast<std::size_t>(size) && from[length - 1] == '\r') --length;
    text = std::string_view(from, std::min(length, static_cast<std::size_t>(size)));
    return true;
}
