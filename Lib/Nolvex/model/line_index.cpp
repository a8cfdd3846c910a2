/*
 * Builds, saves and loads the table of file offsets that lets a host jump into a long program.
 * SerializeLineIndex scans the program, writes the index file and then hands the table to the
 * LineIndex; DeserializeLineIndex refills it from that file once the stamp matches. Both take the
 * lines per entry from slot 0, which the file does not record, so it must be the same for writing
 * and reading. The cursor set through slot 4 picks the entry that slot 5 reads.
 */
#include "Lib/Nolvex/model/line_index.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <optional>
#include <string>

#include "platform/files/files.h"

namespace nolvex {

namespace {

// fgets takes at most 255 characters into this buffer, so a line of 300 raises the line counter by
// two.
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
        // This comes before the end check below, so a read that only meets the end can still add
        // an entry: with n = 10 and nine newline-ended lines, the tenth read fails and entry 1 is
        // the file's size.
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
    // The write yields an error code that tests true on failure, hence 3 for failure and 0 for
    // success.
    return platform::atomic_write_file(index_path(ncFile), bytes) ? 3 : 0;
}

int64_t word(const std::string& bytes, size_t i) {
    int64_t value = 0;
    // Copied because the string's bytes need not be aligned for an int64_t; the caller keeps i
    // below the number of whole words.
    std::memcpy(&value, bytes.data() + 8 * i, sizeof value);
    return value;
}

void free_entries(LineIndex& index) {
    index.entries.clear();
    index.entries.shrink_to_fit();
    index.entryCount = 0;
}

// The length of the entry table for a host's line count: lines / n + extra;
// none when that does not fit 64 bits.
std::optional<int64_t> table_length(int64_t lines, int64_t n, int64_t extra) {
    int64_t length = 0;
    if (__builtin_add_overflow(lines / n, extra, &length)) return std::nullopt;
    return length;
}

// Room for the entries a table holds, entry 0 (line 1) at offset 0; false
// without the memory.
bool hold_entries(std::vector<int64_t>& entries, int64_t held) {
    try {
        // At least one element, so entry 0 exists even for a zero or negative length.
        entries.assign(static_cast<size_t>(std::max<int64_t>(held, 1)), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

int64_t FileStamp(const char* path, bool creation) {
    struct statx st {};
    if (!path || ::statx(AT_FDCWD, path, 0, STATX_MTIME | STATX_BTIME, &st) != 0) return 0;
    const statx_timestamp t = creation && (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime;
    const time_t seconds = static_cast<time_t>(t.tv_sec);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return 0;
    // tm_year counts from 1900 and tm_mon from 0, hence the additions; nanoseconds are cut to
    // milliseconds, so 250900000 adds 250.
    return (local.tm_year + 1900) + (local.tm_mon + 1) + local.tm_mday + local.tm_hour + local.tm_min + local.tm_sec +
           static_cast<int64_t>(t.tv_nsec / 1000000);
}

int32_t SerializeLineIndex(LineIndex& index, const char* ncFile, uint64_t* progress) {
    // Freed before the checks, so every failure below leaves an empty table rather than one of
    // another program.
    free_entries(index);
    const int64_t n = index.slots[0];
    // A line count below n is refused too: 9 lines at n = 10 divide to 0.
    if (n <= 0 || index.slots[1] / n <= 0) return 2;
    if (!usable_path(ncFile)) return 1;
    std::string bytes;
    const int64_t size = size_of(ncFile);
    put64(bytes, FileStamp(ncFile));
    put64(bytes, size);
    put64(bytes, index.slots[1]);
    put64(bytes, index.slots[2]);
    put64(bytes, 0);
    const std::optional<int64_t> count = table_length(index.slots[1], n, 1);
    // Every line takes a byte at least, and the last read that only meets
    // the end counts too: the program fills no entry past (size + 1) / n.
    std::vector<int64_t> entries;
    // For a size of 99 and n = 10 this holds at most 11 entries, 0 to 10, however large the host's
    // count is.
    if (!count || !hold_entries(entries, std::min(*count, (size + 1) / n + 1))) return 2;
    if (!index_lines(ncFile, n, bytes, &entries, progress, size)) return 1;
    if (const int32_t status = write_index(ncFile, bytes)) return status;
    // Handed over last, once the index file is written.
    index.entries = std::move(entries);
    index.entryCount = *count;
    return 0;
}

int32_t SerializeShortLineIndex(const char* ncFile, int32_t n, int64_t first, int64_t second, uint64_t* progress) {
    if (n <= 0) return 2;
    if (!usable_path(ncFile)) return 1;
    std::string bytes;
    const int64_t size = size_of(ncFile);
    // Four bytes here against eight in the full index, so the offsets start at byte 36 instead of
    // 40.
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
    // From here on a failure leaves the table empty; the return above keeps the old one.
    free_entries(index);
    std::string bytes;
    // Shorter than the header and one offset: no index.
    if (!usable_path(ncFile) || !platform::read_file(index_path(ncFile), bytes) || bytes.size() < 40) return 3;
    const size_t words = bytes.size() / 8;
    // Compared before the slots are overwritten, so an outdated index leaves the host's line count
    // alone.
    if (word(bytes, 0) != FileStamp(ncFile)) return 1;
    index.slots[1] = word(bytes, 2);
    index.slots[2] = word(bytes, 3);
    const std::optional<int64_t> count = table_length(index.slots[1], n, 2);
    if (!count) return 2;
    // Reached when the stored line count is negative enough.
    if (*count <= 0) return 4;
    // The file holds the offsets of entries 1 to words - 5, no more.
    std::vector<int64_t> entries;
    // A file of 64 bytes has 8 words: five of header and three offsets, so 4 entries are held with
    // entry 0.
    if (!hold_entries(entries, std::min(*count, static_cast<int64_t>(words - 4)))) return 2;
    // The size check above keeps this divisor at 12 or more.
    const auto step = static_cast<uint64_t>(word(bytes, 1) * 8 / static_cast<int64_t>(bytes.size() - 28));
    for (size_t i = 1; i + 4 < words && i < entries.size(); ++i) {
        entries[i] = word(bytes, 4 + i);
        if (progress) *progress += step;
    }
    index.entries = std::move(entries);
    index.entryCount = *count;
    return 0;
}

int32_t ReadIndexSlot(const LineIndex& index, int32_t slot, int64_t* out) {
    if (slot >= 0 && slot <= 3) {
        *out = index.slots[slot];
        return 0;
    }
    if (slot != 5) return 1;
    const int64_t at = index.cursor;
    // A cursor outside the table still returns 0 but leaves `*out` unwritten, so the caller should
    // preset it.
    if (at < 1 || at >= index.entryCount) return 0;
    const bool held = at < static_cast<int64_t>(index.entries.size());
    *out = held ? index.entries[static_cast<size_t>(at)] : 0;
    return 0;
}

// Only stores the value: a new slot 0 does not rebuild the table, and the cursor is range-checked
// when slot 5 is read.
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
