#pragma once
// nolvexctl check: the whole-program check a run starts with, on a turning
// program and its sub-programs; prints code, line, path and message.

namespace nolvexctl {

// argv[0] is "check"; returns 0 when the program passed, 1 when it did not.
int run_check(int argc, char** argv);

}  // namespace nolvexctl
