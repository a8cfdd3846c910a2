#pragma once
// The command line of ncrun.

#include <optional>
#include <string>
#include <vector>

struct NcrunOptions {
    std::string configFolder;  // empty: the sample mill
    bool estimate = false;
    bool trace = false;
    bool moves = false;       // with the trace: every move as it starts
    std::string recordFile;   // empty: no verification recording
    bool controller = false;  // run on the simulated machine instead of verifying
    double speed = 1.0;       // how much faster than real time a run on hardware passes
    std::string program;
};

// The options, or nothing with the reason in `error`.
std::optional<NcrunOptions> parse_ncrun_options(const std::vector<std::string>& args, std::string& error);
const char* ncrun_usage();
