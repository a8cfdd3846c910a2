#pragma once
// The "MapEntry%d" points of a machine's settings ("speed value" pairs): a
// value map from a spindle speed to a device value.

#include <cstdint>
#include <utility>
#include <vector>

using ValueMapPoints = std::vector<std::pair<uint32_t, uint32_t>>;

// Reads "MapEntry0", "MapEntry1", ... of the current settings section up to
// the first missing or empty key, skipping a value that does not give two
// numbers; the points come in speed order, equal speeds in reading order.
ValueMapPoints read_map_entries();
