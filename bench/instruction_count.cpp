/*
 * Runs a program under callgrind as a child process and takes the instruction total from the text
 * report in the scratch file.
 */
#include "bench/instruction_count.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "bench/child_run.h"

namespace {

// callgrind ends its report with "==PID== Collected : N".
long long collected_from(const std::string& report) {
    std::ifstream in(report);
    std::string line;
    long long count = -1;
    while (std::getline(in, line)) {
        const auto at = line.find("Collected : ");
        // The last match wins: "==12== Collected : 4500" gives 4500, and no match leaves -1.
        if (at != std::string::npos) count = std::atoll(line.c_str() + at + std::strlen("Collected : "));
    }
    return count;
}

}  // namespace

bool can_count_instructions() { return !find_on_path("valgrind").empty(); }

long long count_instructions(const std::string& program, const std::vector<std::string>& args,
                             const std::string& scratch) {
    const std::string valgrind = find_on_path("valgrind");
    if (valgrind.empty()) return -1;
    // Valgrind's options must precede the program, as whatever follows it becomes the program's
    // own arguments.
    std::vector<std::string> all = {"--tool=callgrind", "--callgrind-out-file=/dev/null", program};
    all.insert(all.end(), args.begin(), args.end());
    const ChildRun run = run_child(valgrind, all, scratch);
    // Valgrind passes on the program's exit status, so a failed run's count is dropped.
    const long long count = run.started && run.exitStatus == 0 ? collected_from(scratch) : -1;
    std::remove(scratch.c_str());
    return count;
}
