#pragma once
// Runs a shell command and returns what it printed, for the tests of the
// command-line tools.

#include <cstdio>
#include <string>

namespace nolvex::testing {

inline std::string run_program(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    pclose(pipe);
    return output;
}

}  // namespace nolvex::testing
