#pragma once
// The input and output map lines that every hardware back-end reads from
// its settings section ("OutMap0" ... "OutMap49"): a start index, one number
// that is skipped, then up to 50 values for consecutive entries.

#include <cstdint>

inline constexpr int kIoMapEntries = 512;

// Reads the lines "<key>0" .. "<key>49" of the current settings section
// into `entries` (512 of them); entries no line names keep their value.
void load_io_map(const char* key, int32_t entries[kIoMapEntries]);

// One line into the table (the reader above, for one text).
void parse_io_map_line(const char* text, int32_t entries[kIoMapEntries]);
