#pragma once
// The whole-program check run before a program starts.

#include <cstdint>

namespace nolvex::turning {

struct SyntaxCheckResult {
    int32_t line;
    int32_t code;
    char message[256];
    char path[256];
};

// Checks the program at `path` with its sub-programs and fills `result`;
// returns the result area. Every program passes until the checker is built.
SyntaxCheckResult* CheckProgramSyntax(const char* path, SyntaxCheckResult* result);

}  // namespace nolvex::turning
