#pragma once
// Runs a program as a child process and measures it: wall time and the
// child's peak resident memory.

#include <string>
#include <vector>

struct ChildRun {
    bool started = false;
    int exitStatus = -1;
    double seconds = 0;
    long peakKb = 0;  // maximum resident set size
};

// Runs `program` with `args`, its output thrown away; its error output
// goes to `errorPath` when one is given.
ChildRun run_child(const std::string& program, const std::vector<std::string>& args, const std::string& errorPath = "");
// The first executable of that name on PATH, or "".
std::string find_on_path(const std::string& name);
