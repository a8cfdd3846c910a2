#pragma once
// Naming helpers of the shell: file names out of paths, and the index by
// which the 3D machine view picks the model of the active machine.

#include <array>
#include <functional>
#include <string>
#include <string_view>

// The part of `path` after its last separator ('\' or '/'): the whole text
// without one, empty when the path ends in one.
std::string copy_file_name(std::string_view path);
// The same into `out`, which must have room for the path (as callers with
// fixed buffers use it).
void copy_file_name(const char* path, char* out);

// The 3D machine type codes in model-index order. The 3D machine view and
// the set-up dialogs choose their models by these positions.
inline constexpr std::array<std::string_view, 12> kMachineModelCodes = {"VDR",    "DIDO",    "VEMMO",   "PELLWICK",
                                                                        "ROUTER", "PELLION", "TRAINER", "TURNMILL",
                                                                        "ORVALO", "SVDR",    "OSTREL",  "VETTRA"};

// The index of a 3D machine type code (upper-cased, then compared exactly);
// -1 when it is none of them.
int machine_model_index(std::string_view machineType);

// The active machine's 3D machine type code ([Model] 3DMachineType), asked
// at each use; start-up installs it once the machine is chosen.
void set_machine_type_source(std::function<std::string()> source);
// machine_model_index of the active machine; -1 without one.
int get_machine_model_index();
