#include "Lib/Nolvex/model/line_index.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/files/files.h"

namespace nolvex {

namespace {

constexpr int kLineChunk = 256;  // a longer line counts as several

bool usable_path(const char* path) { return path && std::strlen(path) <= kMaxProgramPath; }

std::string index_path(const char* ncFile) { return std::string(ncFile) + ".idx"; }

void put64(std::string& out, int64_t value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); }

// Writes the index header and the offset after every n lines; fills
// `entries` where it has room. False when the program cannot be opened.
bool index_lines(const char* ncFile, int64_t n, std::string& out, std::vector<int64_t>* entries, uint64_t* progress,
                 int64_t size) {
    std::FILE* file = std::fopen(ncFile, "r");
    if (!file) return false;
    char line[kLineChunk];
    int64_t counter = 1;
    for (;;) {
        const bool read = std::fgets(line, sizeof line, file) != nullptr;
        if (counter % n == 0) {
            const int64_t offset = std::ftell(file);
            put64(out, offset);
            const int64_t entry = counter / n;
            if (entries && entry < static_cast<int64_t>(entries->size()))
                (*entries)[static_cast<size_t>(entry)] = offset;
            if (progress) *progress = static_cast<uint64_t>(size + offset / 2);
        }
        ++counter;
        if (!read || std::feof(file)) break;
    }
    std::fclose(file);
    return true;
}

int64_t size_of(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

int32_t write_index(const char* ncFile, const std::string& bytes) {
    return platform::atomic_write_file(index_path(ncFile), bytes) ? 3 : 0;
}

}  // namespace

int64_t FileStamp(const char* path, bool creation) {
    struct statx st {};
    if (!path || ::statx(AT_FDCWD, path, 0, STATX_MTIME | STATX_BTIME, &st) != 0) return 0;
    const statx_timestamp t = creation && (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime;
    const time_t seconds = static_cast<time_t>(t.tv_sec);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return 0;
    return (local.tm_year + 1900) + (local.tm_mon + 1) + local.tm_mday + local.tm_hour + local.tm_min + local.tm_sec +
           static_cast<int64_t>(t.tv_nsec / 1000000);
}

int32_t SerializeLineIndex(LineIndex& index, const char* ncFile, uint64_t* progress) {
    index.entries.clear();
    const int64_t n = index.slots[0];
    if (n <= 0 || index.slots[1] / n <= 0) return 2;
    if (!usable_path(ncFile)) return 1;
    std::string bytes;
    const int64_t size = size_of(ncFile);
    put64(bytes, FileStamp(ncFile));
    put64(bytes, size);
    put64(bytes, index.slots[1]);
    put64(bytes, index.slots[2]);
    put64(bytes, 0);
    std::vector<int64_t> entries(static_cast<size_t>(index.slots[1] / n + 1), 0);
    if (!index_lines(ncFile, n, bytes, &entries, progress, size)) return 1;
    if (const int32_t status = write_index(ncFile, bytes)) return status;
    index.entries = std::move(entries);
    return 0;
}

int32_t SerializeShortLineIndex(const char* ncFile, int32_t n, int64_t first, int64_t second, uint64_t* progress) {
    if (n <= 0) return 2;
    if (!usable_path(ncFile)) return 1;
    std::string bytes;
    const int64_t size = size_of(ncFile);
    const auto stamp = static_cast<uint32_t>(FileStamp(ncFile, true));
    bytes.append(reinterpret_cast<const char*>(&stamp), sizeof stamp);
    put64(bytes, size);
    put64(bytes, first);
    put64(bytes, second);
    put64(bytes, 0);
    if (!index_lines(ncFile, n, bytes, nullptr, progress, size)) return 1;
    return write_index(ncFile, bytes);
}

int32_t DeserializeLineIndex(LineIndex& index, const char* ncFile, uint64_t* progress) {
    const int64_t n = index.slots[0];
    if (n <= 0) return 2;
    index.entries.clear();
    std::string bytes;
    // Shorter than the header and one offset: no index.
    if (!usable_path(ncFile) || !platform::read_file(index_path(ncFile), bytes) || bytes.size() < 40) return 3;
    std::vector<int64_t> e(bytes.size() / 8);
    std::memcpy(e.data(), bytes.data(), e.size() * 8);
    if (e[0] != FileStamp(ncFile)) return 1;
    index.slots[1] = e[2];
    index.slots[2] = e[3];
    const int64_t count = e[2] / n + 2;
    if (count <= 0) return 4;
    index.entries.assign(static_cast<size_t>(count), 0);
    const auto step = static_cast<uint64_t>(e[1] * 8 / static_cast<int64_t>(bytes.size() - 28));
    for (size_t i = 1; i + 4 < e.size() && i < index.entries.size(); ++i) {
        index.entries[i] = e[4 + i];
        if (progress) *progress += step;
    }
    return 0;
}

int32_t ReadIndexSlot(const LineIndex& index, int32_t slot, int64_t* out) {
    if (slot >= 0 && slot <= 3) {
        *out = index.slots[slot];
        return 0;
    }
    if (slot != 5) return 1;
    const int64_t at = index.cursor;
    if (!index.entries.empty() && at >= 1 && at < static_cast<int64_t>(index.entries.size()))
        *out = index.entries[static_cast<size_t>(at)];
    return 0;
}

int32_t WriteIndexSlot(LineIndex& index, int32_t slot, int64_t value) {
    if (slot >= 0 && slot <= 3)
        index.slots[slot] = value;
    else if (slot == 4)
        index.cursor = value;
    else
        return 1;
    return 0;
}

}  // namespace nolvex
