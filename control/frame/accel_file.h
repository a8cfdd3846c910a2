#pragma once
// The operator's extra keyboard accelerators, "AccelTbl.dat" in the data
// folder: one "%d=%d %d" per line (command id, accelerator flags, key).

#include <string>
#include <vector>

// The accelerator flags of the file's second number.
enum AccelFlags : unsigned {
    ACCEL_VIRTKEY = 0x01,  // the key is a virtual-key code, else a character
    ACCEL_SHIFT = 0x04,
    ACCEL_CONTROL = 0x08,
    ACCEL_ALT = 0x10,
};

struct AccelEntry {
    unsigned command = 0;
    unsigned flags = 0;
    unsigned key = 0;
    bool operator==(const AccelEntry&) const = default;
};

inline constexpr const char* kAccelFileName = "AccelTbl.dat";

// The entries of the text: empty lines, lines beginning with ";", lines
// without three numbers and entries with command or key 0 are skipped.
std::vector<AccelEntry> parse_accel_text(const std::string& text);
// The entries of the file; none when it cannot be read.
std::vector<AccelEntry> read_accel_file(const std::string& path);
