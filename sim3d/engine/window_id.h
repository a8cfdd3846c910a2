#pragma once
// Windows cross the automation interface in 32-bit fields; the window layer
// hands out these ids from its registry of live widgets. 0 names no window.

#include <cstdint>

namespace ko3d {

using WindowId = std::uint32_t;

}  // namespace ko3d
