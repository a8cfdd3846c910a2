#pragma once
// A log sink that appends each entry as one line to a text file.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/log/log_sink.h"

namespace platform {

// Appends `text` to the file at `path`, creating it when absent. The file is
// opened for this one write and closed again, so other programs can read it
// (or move it away) while the program runs. False when it cannot be written.
bool append_to_file(const std::filesystem::path& path, std::string_view text);

class FileLogSink : public LogSink {
public:
    // Names the file at the first entry; the name is then kept for the life of
    // the sink. A daily log passes a function that forms today's file name: a
    // program that runs past midnight stays with the file it started.
    using FileNamer = std::function<std::filesystem::path()>;

    explicit FileLogSink(std::filesystem::path file);
    explicit FileLogSink(FileNamer namer);

    bool write(const LogEntry& entry) override;

    // The file written to, named now if no entry has named it yet.
    std::filesystem::path file();

private:
    std::filesystem::path file_locked();

    std::mutex mutex_;  // one writer at a time per file: lines never interleave
    FileNamer namer_;
    std::optional<std::filesystem::path> file_;
};

}  // namespace platform
