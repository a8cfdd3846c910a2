#pragma once
// What the broker keeps outside the controller: the extended work offsets
// in "Files/G54P", the permanent macro variables #500-#999 as one file each
// in "Files/MacroVars", and the macro-variable map the interpreter reads and
// writes through.

#include <cstdint>
#include <filesystem>

namespace nolvex {

struct Broker;

// Row 0 is the work shift, rows 1-48 G54.1 P1-P48; axes 0-4 are stored.
// The whole table is then saved to G54P: 0, or 4100 when it could not be
// (the table keeps the value).
int32_t SaveWorkOffsets(Broker& broker, int row, int axis, double value);

// 0, or 7 when a controller register read fails with the link down.
int32_t ReadMacroVariable(Broker& broker, int n, double& value);
// 0, the object model's status for variables that name items, or 4100 when
// a permanent variable's file could not be written (the value holds for the
// session).
int32_t WriteMacroVariable(Broker& broker, int n, double value);

std::filesystem::path macro_variable_file(const Broker& broker, int n);

}  // namespace nolvex
