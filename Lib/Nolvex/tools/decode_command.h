#pragma once
// nolvexctl decode: runs a turning program through the interpreter the way
// the channel streams it and prints one trace line per output record.

#include <string>

#include "Lib/Nolvex/model/macro_variables.h"
#include "Lib/Nolvex/tools/session_options.h"
#include "Lib/Nolvex/turning/interp_records.h"

namespace nolvexctl {

// Starts the interpreter on the image with the tool's macro variables (work
// offsets through the image); `checking` sends them to the check buffer.
void StartInterpreter(nolvex::NCSharedMemory& image, nolvex::MacroVariables& variables,
                      nolvex::turning::OutputBuffer** buffer, bool checking);

// The options `decode` and `check` share (--gsystem, --tformat,
// --subprograms, --work-offset, --messages, --library, --simultaneous-axes,
// --check-lines): Yes when argv[i] is one of them with its value, which it
// stores in the image (`i` then stands on the value); Bad when the value is
// no fitting number.
Taken parse_image_option(int& i, int argc, char** argv, nolvex::NCSharedMemory& image);

// The broker library --library named (empty: the built-in interpreter).
const std::string& LibraryOption();

// argv[0] is "decode"; returns the exit status.
int run_decode(int argc, char** argv);

}  // namespace nolvexctl
