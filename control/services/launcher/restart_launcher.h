#pragma once
// The restart launcher: starts a program of its own folder once the
// single-instance lock is free, that is after the instance that called it
// has ended.
//
//   Tolvane "<program> [switches]" <lock name>
//
// The program is a file name (".exe" allowed, any case) in the launcher's
// folder, never looked up elsewhere; the switches follow it, blank-separated.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace shell {

struct LaunchRequest {
    std::string program;
    std::vector<std::string> arguments;
    std::string lock_name;
};

// Reads the launcher's arguments (the words after its own name); false with
// a reason when they are not usable.
bool parse_launch_request(const std::vector<std::string>& words, LaunchRequest& request, std::string& problem);

// Waits (up to `wait_ms`) for the lock, then starts the program from
// `folder`. Returns the launcher's exit code: 0 started, 1 not started.
int run_launch_request(const LaunchRequest& request, const std::filesystem::path& folder, uint32_t wait_ms,
                       std::string& problem);

}  // namespace shell
