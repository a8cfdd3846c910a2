#pragma once
// The whole-program check run before a program starts: the main program and
// the sub-programs it calls, block by block in the order a run meets them;
// the first error wins.

#include <cstdint>

namespace nolvex::turning {

struct SyntaxCheckResult {
    int32_t line;
    int32_t code;
    char message[256];
    char path[256];
};

// Checks the program at `path` (a 256-byte buffer: it names the file being
// read while the check runs, and the file where it stopped on return) and
// fills `result`; returns the result area. `code` 0 means the program passed.
SyntaxCheckResult* CheckProgramSyntax(char* path, SyntaxCheckResult* result);

// The sub-program call or return a block's M98 or M99 asked for.
int CheckSubProgramStep(char* path);

}  // namespace nolvex::turning
