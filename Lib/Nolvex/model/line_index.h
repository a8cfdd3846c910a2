#pragma once
// The line index a host keeps beside an NC program ("<program>.idx"): the
// program's stamp and size, two host values, and the file offset after
// every N lines, so a long program can be shown from any line at once.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nolvex {

// The broker's index slots: 0 lines per entry (N), 1 the line count the
// host expects, 2 a host value kept in the file, 3 a host value kept in
// memory; the entry cursor and the entry table.
//
// The table is as long as the host's line count asks (`entryCount`), but
// only the entries the program or its index file can fill are held: a
// damaged count must not take the memory of a table nobody fills. The
// entries past the held ones read as 0.
struct LineIndex {
    int64_t slots[4] = {10, 0, 0, 0};
    int64_t cursor = 0;
    int64_t entryCount = 0;
    std::vector<int64_t> entries;
};

// Paths longer than this leave no room for ".idx" in the host's buffers.
constexpr size_t kMaxProgramPath = 243;

// The sum of the local date and time fields of the file's last write (the
// creation time for the short variant, or the last write where the file
// system keeps none); 0 when the file cannot be read.
int64_t FileStamp(const char* path, bool creation = false);

int32_t SerializeLineIndex(LineIndex& index, const char* ncFile, uint64_t* progress);
int32_t SerializeShortLineIndex(const char* ncFile, int32_t n, int64_t first, int64_t second, uint64_t* progress);
int32_t DeserializeLineIndex(LineIndex& index, const char* ncFile, uint64_t* progress);
int32_t ReadIndexSlot(const LineIndex& index, int32_t slot, int64_t* out);
int32_t WriteIndexSlot(LineIndex& index, int32_t slot, int64_t value);

}  // namespace nolvex
