#pragma once
// Lead-screw error tables: "LSAxis<digit>.LEC" in the machine configuration
// folder, one per axis, read into a table and handed to the card.

#include <cstdint>
#include <memory>
#include <string>

namespace nextmove {

class CNM;

struct LeadscrewTable {
    int32_t count = 0;
    double start = 0.0;
    double spacing = 0.0;
    std::unique_ptr<float[]> forward;  // element 0 holds the count, 1 ... count the values
    // Only for a two-directional table: element i holds value i, the last
    // element stays unused (the card takes count values of it).
    std::unique_ptr<float[]> reverse;
    int32_t twoDirectional = 0;

    void Clear();
    // False (and no table) when the arrays cannot be had: a count beyond
    // what the card takes, or no memory.
    bool Allocate(double start_position, int32_t points, double step, bool two_directional);
    bool SetValue(int32_t index, bool reverse_set, double value);
    const float* Values(bool reverse_set) const;
    void Free() { Clear(); }
};

// Result codes of the reader.
enum LeadscrewResult : int {
    LEC_OK = 0,
    LEC_NO_FILE = 2,
    LEC_SHORT = 3,
    LEC_BAD_DATA = 4,
    LEC_BAD_HEADER = 6,
    LEC_NO_POINTS = 7,
    LEC_NO_MEMORY = 8,
};

int nm_read_leadscrew_file(const std::string& path, LeadscrewTable& table);

// Loads the tables of the axes in `mask` from the configuration folder; the
// axes that failed leave the mask. 0 when a message was shown.
int nm_load_leadscrew_tables(CNM& device, uint32_t& mask);

}  // namespace nextmove
