#pragma once
// READ and PUNCH exchange programs with *.NC files by plain copy: the
// destination is written through a temporary file and a rename, so a
// failed copy leaves the old file whole.

#include <string>

namespace emul {

// The file PUNCH writes for a chosen path: ".NC" appended unless the
// extension is NC in any letter case.
std::string punch_destination(const std::string& chosen);
// Copies `from` over `to`; false when either side failed.
bool copy_program_file(const std::string& from, const std::string& to);

}  // namespace emul
