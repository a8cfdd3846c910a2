/*
 * Walks the shared objects loaded in the process and compares each file name, without its folder,
 * to the milling broker's library name.
 */
#include "hwsim/emulator/broker_edition.h"

#include <link.h>

#include <filesystem>
#include <string>

#include "platform/dynlib/library_name.h"

namespace hwsim {

namespace {

int matches_milling_broker(struct dl_phdr_info* info, size_t, void* wanted) {
    // The main program is listed with an empty name.
    if (!info->dlpi_name || !*info->dlpi_name) return 0;
    return std::filesystem::path(info->dlpi_name).filename() == *static_cast<const std::string*>(wanted) ? 1 : 0;
}

}  // namespace

bool milling_broker_loaded() {
    std::string file = platform::library_file_name("Nolvex_M.dll");
    return dl_iterate_phdr(matches_milling_broker, &file) != 0;
}

}  // namespace hwsim
