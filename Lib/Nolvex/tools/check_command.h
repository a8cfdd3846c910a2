#pragma once
// nolvexctl check: the whole-program check a run starts with, on a turning
// program and its sub-programs; prints code, line, path and message.

namespace nolvex {
struct NCSharedMemory;
}

namespace nolvexctl {

// Runs the check on the image's program the way the check request does;
// the result is in the channel's error fields. False when the interpreter
// cannot be started.
bool CheckProgram(nolvex::NCSharedMemory& image);

// argv[0] is "check"; returns 0 when the program passed, 1 when it did not.
int run_check(int argc, char** argv);

}  // namespace nolvexctl
