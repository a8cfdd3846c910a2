#pragma once
// Runs a program as a child process and measures it: wall time and the
// child's peak resident memory.

#include <string>
#include <vector>

struct ChildRun {
    bool started = false;
    int exitStatus = -1;
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time: what the run cost, whatever else ran beside it
    long peakKb = 0;        // maximum resident set size
};

// Runs `program` with `args`. Its error output goes to `errorPath` and its
// output to `outputPath` when they are given, else they are thrown away.
ChildRun run_child(const std::string& program, const std::vector<std::string>& args, const std::string& errorPath = "",
                   const std::string& outputPath = "");
// The first executable of that name on PATH, or "".
std::string find_on_path(const std::string& name);
