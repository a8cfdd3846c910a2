/*
 * Names the target of a punched program and copies program files whole through memory.
 */
#include "control/emulation/core/emul_program_copy.h"

#include <filesystem>

#include "platform/files/files.h"

namespace emul {

std::string punch_destination(const std::string& chosen) {
    // "A.nc" is kept, while "A.TXT" becomes "A.TXT.NC", as the old extension is not replaced.
    const std::string extension = std::filesystem::path(chosen).extension().string();
    return platform::equals_nocase(extension, ".NC") ? chosen : chosen + ".NC";
}

bool copy_program_file(const std::string& from, const std::string& to) {
    std::string bytes;
    if (!platform::read_file(from, bytes)) return false;
    return !platform::atomic_write_file(to, bytes);
}

}  // namespace emul
