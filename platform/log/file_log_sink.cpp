/*
 * Appends formatted log lines to a file that is opened and closed again for each entry. The sink's
 * mutex covers both choosing the path and appending, so lines from several threads do not mix.
 */
#include "platform/log/file_log_sink.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/log/log_line.h"

namespace platform {
namespace {

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        // write may take only part of the text, so the loop drops what was written and continues
        // with the rest.
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

bool append_to_file(const std::filesystem::path& path, std::string_view text) {
    // O_APPEND: each write lands at the end even when another process appends too.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    const bool written = write_all(fd, text);
    // close comes first in the condition so the descriptor is released even after a failed write.
    return ::close(fd) == 0 && written;
}

FileLogSink::FileLogSink(std::filesystem::path file) : file_(std::move(file)) {}

FileLogSink::FileLogSink(FileNamer namer) : namer_(std::move(namer)) {}

bool FileLogSink::write(const LogEntry& entry) {
    const std::string line = format_log_line(entry);
    std::lock_guard lock(mutex_);
    return append_to_file(file_locked(), line);
}

std::filesystem::path FileLogSink::file() {
    std::lock_guard lock(mutex_);
    return file_locked();
}

// The caller must hold mutex_. The namer runs at most once successfully, and its path is kept from
// then on, even an empty one.
std::filesystem::path FileLogSink::file_locked() {
    if (!file_) {
        file_ = namer_ ? namer_() : std::filesystem::path{};
    }
    return *file_;
}

}  // namespace platform
