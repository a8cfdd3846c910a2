#pragma once
// The shipped sample mill. By full path where the build gives the data
// folder: the compiler cache makes __FILE__ relative to the build folder,
// and the tests run in another.

#include <filesystem>

inline std::filesystem::path sample_mill_folder() {
#ifdef MIVO_DATA_DIR
    return std::filesystem::path(MIVO_DATA_DIR) / "+SimMill3/#SIM0001";
#else
    return std::filesystem::path(__FILE__).parent_path() / "../../../data/+SimMill3/#SIM0001";
#endif
}
