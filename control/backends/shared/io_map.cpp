/*
 * Fills a map table from numbered settings lines, each parsed with one cursor that moves from
 * number to number. Lines are applied in key order, so a later line overwrites entries that an
 * earlier one gave.
 */
#include "control/backends/shared/io_map.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "control/kernel/core/settings_service.h"

namespace {

constexpr int kLines = 50;
constexpr int kValuesPerLine = 50;

// One number with base detection (decimal, 0x hexadecimal, 0 octal);
// false when the text holds none.
bool next_number(const char*& cursor, unsigned long& value) {
    char* end = nullptr;
    value = std::strtoul(cursor, &end, 0);
    if (end == cursor) return false;
    cursor = end;
    return true;
}

}  // namespace

void parse_io_map_line(const char* text, int32_t entries[kIoMapEntries]) {
    const char* cursor = text;
    unsigned long start = 0, skipped = 0;
    // The second number is not used but must be there: "16 0 5 6" puts 5 in entry 16 and 6 in
    // entry 17.
    if (!next_number(cursor, start) || !next_number(cursor, skipped)) return;
    for (int i = 0; i < kValuesPerLine; ++i) {
        unsigned long value = 0;
        if (!next_number(cursor, value)) return;
        const unsigned long index = start + static_cast<unsigned long>(i);
        // Checked for each value: a line starting at 510 fills 510 and 511 and drops the rest.
        if (index < static_cast<unsigned long>(kIoMapEntries)) entries[index] = static_cast<int32_t>(value);
    }
}

void load_io_map(const char* key, int32_t entries[kIoMapEntries]) {
    for (int n = 0; n < kLines; ++n) {
        char name[64];
        std::snprintf(name, sizeof(name), "%s%d", key, n);
        const std::string line = app_settings().GetSettingString(name, "");
        if (!line.empty()) parse_io_map_line(line.c_str(), entries);
    }
}
