#pragma once
// The interpreter nolvexctl decode and check drive: the turning interpreter
// built into the tool, or the one of a broker library (Nolvex_T, Nolvex_M)
// loaded by name and reached through its exports.

#include <functional>
#include <string>

#include "Lib/Nolvex/model/macro_variables.h"
#include "Lib/Nolvex/turning/interp_records.h"

namespace nolvexctl {

struct InterpreterCalls {
    std::function<void()> reset;
    std::function<nolvex::turning::OutputBuffer*()> query;
    std::function<void()> checkStart;
    std::function<void()> finish;
};

// Starts the interpreter of `library` (empty: the built-in one) on the image
// with the tool's macro variables; false with a message on stderr when the
// library or one of its exports is missing.
bool OpenInterpreter(const std::string& library, nolvex::NCSharedMemory& image, nolvex::MacroVariables& variables,
                     bool checking, InterpreterCalls& calls, nolvex::turning::OutputBuffer** buffer);

}  // namespace nolvexctl
