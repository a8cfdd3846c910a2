/*
 * Reads tips line by line from a C stream whose own position is the only record of progress. Open
 * and Seek place the stream, ReadNextTip advances it past the next tip, and Tell gives the offset
 * to store for later. The free functions derive the tips file's name from the language file and a
 * time text by which a replaced file can be recognised.
 */
#include "control/panels/small_windows/tips_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <filesystem>

namespace {

bool skipped(const std::string& line) {
    // An empty string counts as a blank line; it can occur when a line begins with a zero byte.
    const char first = line.empty() ? '\n' : line.front();
    return first == ' ' || first == '\t' || first == '\n' || first == '\r' || first == ';';
}

}  // namespace

TipsReader::~TipsReader() { Close(); }

bool TipsReader::Open(const std::string& path) {
    // The old file is closed first, so after a failed open the reader is closed and not still on
    // the previous file.
    Close();
    file_ = std::fopen(path.c_str(), "r");
    return file_ != nullptr;
}

void TipsReader::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool TipsReader::Seek(long offset) {
    if (!file_ || offset < 0) return false;
    // fseek accepts positions past the end, so the size is measured first. An offset equal to the
    // size is allowed; the next read then wraps to the start.
    if (std::fseek(file_, 0, SEEK_END) != 0) return false;
    const long size = std::ftell(file_);
    if (offset > size) return false;
    return std::fseek(file_, offset, SEEK_SET) == 0;
}

long TipsReader::Tell() const { return file_ ? std::ftell(file_) : 0; }

TipsReader::Result TipsReader::ReadNextTip(std::string& tip) {
    tip.clear();
    if (!file_) return Result::ReadFailed;
    // One more than the limit, for the terminating zero that fgets writes.
    char buffer[kMaxTipChars + 1];
    // One restart at most: a file without a tip line is read through once
    // (and a little more from where it started), then given up.
    bool restarted = false;
    for (;;) {
        if (!std::fgets(buffer, sizeof buffer, file_)) {
            // Starting at the end of a file with tips, the first fgets fails, the stream is
            // rewound and the first tip is returned. Only a second failure means that a full pass
            // found none.
            if (restarted) return Result::NoTip;
            restarted = true;
            // fseek resets the end-of-file state but not a read error, so both are cleared here.
            std::clearerr(file_);
            if (std::fseek(file_, 0, SEEK_SET) != 0) return Result::ReadFailed;
            continue;
        }
        std::string line(buffer);
        // Read as text: a Windows line end counts as one line feed.
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) line.replace(line.size() - 2, 2, "\n");
        if (skipped(line)) continue;
        tip = std::move(line);
        return Result::Tip;
    }
}

std::string tips_file_name(const std::string& languageFilePath) {
    // The extension includes its dot: "MIVO.ENG" gives ".ENG" and so "TIPS.ENG".
    const std::string extension = std::filesystem::path(languageFilePath).extension().string();
    return "TIPS" + (languageFilePath.empty() || extension.empty() ? std::string(".TXT") : extension);
}

std::string ctime_text(std::time_t time) {
    char buffer[32] = {};
    std::tm parts{};
    localtime_r(&time, &parts);
    // The fixed English form of ctime, whatever the locale.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // With a four-digit year the text has 24 characters and fits the buffer. tm_mon counts from 0
    // and tm_year from 1900.
    std::snprintf(buffer, sizeof buffer, "%s %s %2d %02d:%02d:%02d %d", kDays[parts.tm_wday % 7],
                  kMonths[parts.tm_mon % 12], parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  parts.tm_year + 1900);
    std::string text(buffer);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

std::string tips_file_time_text(const std::string& path) {
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0) return {};
    // A file system without birth times leaves the mask bit clear; a birth time of 0 is treated as
    // absent too, and the modification time is used.
    const bool hasBirth = (info.stx_mask & STATX_BTIME) != 0 && info.stx_btime.tv_sec != 0;
    // The text has a resolution of one second and follows the local time zone, so a change of zone
    // also makes it differ from a stored one.
    return ctime_text(static_cast<std::time_t>(hasBirth ? info.stx_btime.tv_sec : info.stx_mtime.tv_sec));
}
