#pragma once
// The number formats of the renderers' keys, and the run form in which the
// input and output maps are written.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mivocfg {

// "%g", in the "C" locale; exponents have at least two digits ("1e-05").
std::string g_text(double value);
// "0x%I64x": lower-case hexadecimal without leading zeros ("0x0").
std::string hex64_text(std::uint64_t value);

struct MapRun {
    std::string key;    // prefix and run number: "InMap0"
    std::string value;  // "96 3 5 0 7": first entry, length, the entries
};

// The non-zero stretches of a 512-entry map. A run ends after its last
// non-zero entry once four zeros follow it, or at the end of the map (zeros
// before the end included). Entries from -2147483648 to -6 are written as
// " 0x%08x", the others as " %ld".
std::vector<MapRun> map_runs(const std::array<std::int32_t, 512>& map, std::string_view prefix);

}  // namespace mivocfg
