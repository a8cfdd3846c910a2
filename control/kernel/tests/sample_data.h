#pragma once
// The shipped sample mill. By full path where the build gives the data
// folder, else from the top of the tree that CTest names for every test
// (MIVO_SOURCE_DIR): __FILE__ is relative to the build folder under the
// compiler cache, and the tests run in another.

#include <cstdlib>
#include <filesystem>

inline std::filesystem::path sample_mill_folder() {
#ifdef MIVO_DATA_DIR
    return std::filesystem::path(MIVO_DATA_DIR) / "+SimMill3/#SIM0001";
#else
    if (const char* top = std::getenv("MIVO_SOURCE_DIR"); top && *top)
        return std::filesystem::path(top) / "data/+SimMill3/#SIM0001";
    return std::filesystem::path(__FILE__).parent_path() / "../../../data/+SimMill3/#SIM0001";
#endif
}
